// Benchmark of Return in the copy mode on a Gebirge field amid Tiefland in a full world
// (200,000 Objekte, about 186 on every field): the field copied whole and its surroundings
// revealed four fields deep. It should take far less than a frame (16 ms). Beside it the reveal
// taken literally, which copies a field again for every path that reaches it.
#include <benchmark/benchmark.h>

#include "modes/copy_mode.h"
#include "platform/text.h"
#include "rules/catalogues.h"
#include "rules/rule_values.h"
#include "world/hexgrid.h"
#include "world/objekt.h"
#include "world/spielfeld.h"

namespace sl {
namespace {

// The world this benchmark builds and works on.
World world;

constexpr int kObjekte = 200000;

Objekt& Child(Objekt& container, std::initializer_list<std::string_view> ids, std::uint8_t owner) {
  Objekt* o = AllocateObjekt();
  InitObjekt(*o);
  for (const std::string_view id : ids) AddId(world.pool, *o, id);
  o->Besitz = owner;
  o->Anzahl = 10;
  o->Wert = 3;
  o->x = container.x;
  o->y = container.y;
  o->parent = &container;
  AddChild(container, *o);
  return *o;
}

Spieler& GameOfAnna() {
  static Spieler* player = [] {
    ResetWorld(world);
    Spieler* anna = AllocateSpieler();
    anna->Name = "Anna";
    anna->Reich = "Nordmark";
    NewSpielfeld(world, anna->spielfeld);
    AppendSpieler(world, *anna);
    world.AktiverSpieler = anna;
    // Every field Tiefland with buildings holding troops holding persons, of three owners.
    int made = kColumns * kRows;
    for (int round = 0; made < kObjekte; ++round) {
      for (Objekt* feld : world.Master.cells) {
        if (made >= kObjekte) break;
        feld->Typ = 2;
        const auto owner = static_cast<std::uint8_t>(round % 3);
        Objekt& burg = Child(*feld, {"Burg", "Gebäude"_cp}, owner);
        Objekt& troop = Child(burg, {"Krieger", "Truppe"}, owner);
        Child(troop, {"Spion", "Person", "Truppe"}, owner);
        Child(*feld, {"Heerführ"_cp, "Person", "Truppe"}, owner);
        made += 4;
      }
    }
    world.Master.at(21, 12)->Typ = 13;
    return anna;
  }();
  return *player;
}

void CopyCursorField(Spielfeld& target, int x, int y) {
  Objekt*& cell = target.at(x, y);
  FreeSubtree(*cell);
  ReleaseObjekt(cell);
  cell = AllocateObjekt();
  InitObjekt(*cell);
  CopyFull(*world.Master.at(x, y), *cell, nullptr);
}

void LiteralReveal(const Spielfeld& master, Spielfeld& target, std::uint8_t x, std::uint8_t y,
                   std::uint8_t sight, const Ownership& own) {
  for (std::uint8_t d = 1; d <= 6; ++d) {
    const std::uint8_t nx = NeighbourX(x, y, d);
    const std::uint8_t ny = NeighbourY(x, y, d);
    if (nx == 0 || ny == 0) continue;
    const Objekt& m = *master.at(nx, ny);
    Objekt& p = *target.at(nx, ny);
    const std::uint8_t h = TerrainHeight(CatalogueNumber(m.Typ));
    if (h <= sight) CopySeen(m, p, nullptr, 2, own);
    if (h > sight && p.Typ == 0) CopySeen(m, p, nullptr, 1, own);
    if (h < sight) LiteralReveal(master, target, nx, ny, static_cast<std::uint8_t>(sight - 1), own);
  }
}

void BM_ReturnOnGebirge(benchmark::State& state) {
  Spieler& anna = GameOfAnna();
  for (auto _ : state) {
    CopyCursorField(anna.spielfeld, 21, 12);
    RevealAround(world.Master, anna.spielfeld, 21, 12, 4, OwnershipOf(world, anna.Reich.view()));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ReturnOnGebirge)->Unit(benchmark::kMillisecond);

void BM_ReturnOnGebirgeRevealedLiterally(benchmark::State& state) {
  Spieler& anna = GameOfAnna();
  for (auto _ : state) {
    CopyCursorField(anna.spielfeld, 21, 12);
    LiteralReveal(world.Master, anna.spielfeld, 21, 12, 4, OwnershipOf(world, anna.Reich.view()));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ReturnOnGebirgeRevealedLiterally)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sl
