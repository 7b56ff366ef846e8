// Benchmarks of a full map redraw in the software rasteriser, terrain and political: on a world
// with a troop and a building on every third field, and on the lived-in world of 200,000
// Objekte (the goal there: under 1 ms).
#include <benchmark/benchmark.h>

#include "platform/headless/headless.h"
#include "platform/screen.h"
#include "screen/hexmap.h"
#include "support/lived_in_world.h"
#include "world/objekt.h"
#include "world/spielfeld.h"

namespace sl {
namespace {

// The world this benchmark builds and works on.
World world;

Objekt& Child(Objekt& feld, std::string_view id, std::int16_t typ, std::uint8_t owner) {
  Objekt* o = AllocateObjekt();
  InitObjekt(*o);
  AddId(world.pool, *o, id);
  o->Typ = typ;
  o->Besitz = owner;
  o->x = feld.x;
  o->y = feld.y;
  o->parent = &feld;
  AddChild(feld, *o);
  return *o;
}

// A lived-in world: every terrain, owners on most land, a troop and a building on every
// third field.
void BuildWorld() {
  static bool built = false;
  if (built) return;
  built = true;
  KeepTextLog(false);  // the headless backend would keep every letter drawn
  ResetWorld(world);
  for (int x = 1; x <= kColumns; ++x) {
    for (int y = 1; y <= kRows; ++y) {
      Objekt& feld = *world.Master.at(x, y);
      feld.Typ = static_cast<std::int16_t>((x * 7 + y * 3) % 16);
      feld.Besitz = static_cast<std::uint8_t>((x + y) % 9);
      if ((x + y) % 3 == 0) {
        Child(feld, "Truppe", static_cast<std::int16_t>(1 + (x % 13)), feld.Besitz);
        Child(feld, "Gebäude"_cp, static_cast<std::int16_t>(1 + (y % 4)), feld.Besitz);
      }
    }
  }
}

void BM_DrawTerrainMap(benchmark::State& state) {
  BuildWorld();
  for (auto _ : state) {
    DrawTerrainMap(kCellSize, world.Master);
    benchmark::DoNotOptimize(ScreenFrame().data());
  }
  state.SetItemsProcessed(state.iterations() * kColumns * kRows);
}
BENCHMARK(BM_DrawTerrainMap)->Unit(benchmark::kMicrosecond);

void BM_DrawPoliticalMap(benchmark::State& state) {
  BuildWorld();
  for (auto _ : state) {
    DrawPoliticalMap(kCellSize, world.Master);
    benchmark::DoNotOptimize(ScreenFrame().data());
  }
  state.SetItemsProcessed(state.iterations() * kColumns * kRows);
}
BENCHMARK(BM_DrawPoliticalMap)->Unit(benchmark::kMicrosecond);

// The lived-in world, its fields given every terrain and their owners by place.
World& LivedIn() {
  static World* lived = [] {
    KeepTextLog(false);
    auto* w = new World;
    BuildLivedInWorld(*w);
    for (int x = 1; x <= kColumns; ++x) {
      for (int y = 1; y <= kRows; ++y) {
        w->Master.at(x, y)->Typ = static_cast<std::int16_t>((x * 7 + y * 3) % 16);
      }
    }
    return w;
  }();
  return *lived;
}

// kept:1 is the workbench's redraw, which keeps what it worked out of each cell's symbols until
// the cell changes; kept:0 works everything out anew, as a picture of a map file is drawn.
void BM_DrawTerrainMapLivedIn(benchmark::State& state) {
  const World& lived = LivedIn();
  KeepSymbolPlans(state.range(0) != 0);
  for (auto _ : state) {
    DrawTerrainMap(kCellSize, lived.Master);
    benchmark::DoNotOptimize(ScreenFrame().data());
  }
  KeepSymbolPlans(false);
}
BENCHMARK(BM_DrawTerrainMapLivedIn)->ArgName("kept")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_DrawPoliticalMapLivedIn(benchmark::State& state) {
  const World& lived = LivedIn();
  KeepSymbolPlans(state.range(0) != 0);
  for (auto _ : state) {
    DrawPoliticalMap(kCellSize, lived.Master);
    benchmark::DoNotOptimize(ScreenFrame().data());
  }
  KeepSymbolPlans(false);
}
BENCHMARK(BM_DrawPoliticalMapLivedIn)
    ->ArgName("kept")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sl
