// Benchmark of undo and redo on the lived-in world of 200,000 Objekte: a step that changed one
// field, one Objekt with its subtree, or a copy with what it revealed costs in proportion to
// what it changed, never to the size of the world (the goal: well below 1 ms for the pair);
// undo of a load is a swap of the map.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>
#include <string>

#include "editing/change.h"
#include "editing/history.h"
#include "modes/copy_mode.h"
#include "rules/ownership.h"
#include "storage/map_file.h"
#include "support/lived_in_world.h"
#include "world/spielfeld.h"

namespace sl {
namespace {

// The world this benchmark builds and works on, and its history.
World world;
History history;

Spieler& Prepared() {
  static Spieler* anna = [] {
    BuildLivedInWorld(world);
    Spieler* spieler = AllocateSpieler();
    spieler->Name = "Anna";
    spieler->Reich = "Reich 1";
    NewSpielfeld(world, spieler->spielfeld);
    AppendSpieler(world, *spieler);
    world.AktiverSpieler = spieler;
    // U12 a Gebirge: the copy's reveal reaches four fields out.
    world.Master.at(21, 12)->Typ = 13;
    return spieler;
  }();
  return *anna;
}

// Takes the step back and does it again, once per pass; then leaves the world as it was.
void BackAndForth(benchmark::State& state) {
  for (auto _ : state) {
    Undo(world, history);
    Redo(world, history);
  }
  state.counters["objekte"] = static_cast<double>(RecordsOf(world.Master.cells));
  Undo(world, history);
  ClearHistory(world, history);
}

void BM_UndoRedoOfTerrain(benchmark::State& state) {
  Prepared();
  Record(world, history, "Terrain", MapRef{},
         {SetNumber{FieldPath({}, 20, 12), NumberField::Typ, 7}});
  BackAndForth(state);
}
BENCHMARK(BM_UndoRedoOfTerrain)->Unit(benchmark::kMicrosecond);

// The field's first child, a building or a troop with everything in it.
void BM_UndoRedoOfDestroy(benchmark::State& state) {
  Prepared();
  const ObjektPath at = ChildPath(FieldPath({}, 30, 7), 0);
  state.counters["subtree"] = static_cast<double>(TreeSize(Find(world, at)));
  Record(world, history, "Zerstörung", MapRef{}, {Destroy{at}});
  BackAndForth(state);
}
BENCHMARK(BM_UndoRedoOfDestroy)->Unit(benchmark::kMicrosecond);

void BM_UndoRedoOfMove(benchmark::State& state) {
  Prepared();
  const ObjektPath at = ChildPath(FieldPath({}, 30, 7), 1);
  Record(world, history, "Bewegung", MapRef{}, {Move{at, FieldPath({}, 30, 6), kAtTheEnd, {}}});
  BackAndForth(state);
}
BENCHMARK(BM_UndoRedoOfMove)->Unit(benchmark::kMicrosecond);

// Return on the Gebirge in the copy mode: U12 whole and every field seen around it.
void BM_UndoRedoOfCopy(benchmark::State& state) {
  Spieler& anna = Prepared();
  Objekt* copy = AllocateObjekt();
  InitObjekt(*copy);
  CopyFull(*world.Master.at(21, 12), *copy, nullptr);
  SwapFields change{MapRef{&anna}, {{CellIndex(21, 12), copy}}};
  for (const SwapFields::Field& f :
       RevealedFields(world.Master, anna.spielfeld, 21, 12, 4,
                      OwnershipOf(world, anna.Reich.view()), CellIndex(21, 12))) {
    change.fields.push_back(f);
  }
  state.counters["fields"] = static_cast<double>(change.fields.size());
  Record(world, history, "Kopie", change.map, {std::move(change)});
  BackAndForth(state);
}
BENCHMARK(BM_UndoRedoOfCopy)->Unit(benchmark::kMicrosecond);

// "L" over the world: the world read back from its own bytes replaces it, whole.
void BM_UndoRedoOfLoad(benchmark::State& state) {
  Prepared();
  LoadedMap loaded;
  {
    const std::string bytes = MapFileBytes(world, world.Master);
    if (!ParseMap(world.pool,
                  std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                  loaded)
             .ok()) {
      state.SkipWithError("the world does not read back");
      return;
    }
  }
  Load change;
  change.cells.assign(loaded.fields.begin(), loaded.fields.end());
  change.heldRecords = RecordsOf(loaded.fields);
  change.shownRecords = RecordsOf(world.Master.cells);
  Record(world, history, "Laden", MapRef{}, {std::move(change)});
  BackAndForth(state);
}
BENCHMARK(BM_UndoRedoOfLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sl
