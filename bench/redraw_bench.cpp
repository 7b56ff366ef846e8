// Benchmark of what the workbench draws after a key, run through the runner's own mode loop on
// the lived-in world (200,000 Objekte, every terrain), side by side in one run: a cursor key, an
// undo and redo pair of a field step, a switch of the views (terrain to political or back), and
// the whole map drawn afresh with nothing kept (as a load or a picture of a map file draws it),
// against the memory bound of writing the 640 x 480 picture (the frame filled once). The goals,
// for the median of the repetitions: the pair within twice a cursor key (pair_per_cursor <= 2),
// a cursor key within 10 µs (cursor_us), the afresh map within 100 times the bound
// (afresh_per_bound <= 100).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "modes/main_loop.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "screen/hexmap.h"
#include "support/lived_in_world.h"
#include "world/spielfeld.h"

namespace sl {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The workbench's world and history: the lived-in world, its fields given every terrain.
Workbench& LivedIn() {
  static Workbench* bench = [] {
    KeepTextLog(false);  // the runner without a text log
    auto* b = new Workbench;
    BuildLivedInWorld(b->world);
    for (int x = 1; x <= kColumns; ++x) {
      for (int y = 1; y <= kRows; ++y) {
        b->world.Master.at(x, y)->Typ = static_cast<std::int16_t>((x * 7 + y * 3) % 16);
      }
    }
    KeepSymbolPlans(true);
    return b;
  }();
  return *bench;
}

// The mode loop run on the keys until they run out, as the runner runs a script; its seconds.
double RunKeys(const std::string& keys) {
  Workbench& bench = LivedIn();
  SetScriptedKeys(keys);
  const Clock::time_point start = Clock::now();
  try {
    RunModeLoop(bench.world, bench.history);
  } catch (const ProgramEnd&) {
    // the keys are all read
  }
  return SecondsSince(start);
}

// Microseconds per key of count keys after the start: the loop run with them and without, the
// difference shared among them.
double MicrosPerKey(const std::string& start, const std::string& keys, int count) {
  const double without = RunKeys(start);
  const double with = RunKeys(start + keys);
  return (with - without) * 1e6 / count;
}

std::string Repeated(const std::string& keys, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += keys;
  return all;
}

const std::string kRight = {'\0', static_cast<char>(kScanRight)};
const std::string kLeft = {'\0', static_cast<char>(kScanLeft)};

void BM_RedrawAfterKeys(benchmark::State& state) {
  LivedIn();
  constexpr int kKeys = 2000;
  constexpr int kSwitches = 100;
  constexpr int kFills = 2000;
  constexpr int kMaps = 10;
  static Frame picture{};
  double cursor = 0;
  double pair = 0;
  double switching = 0;
  double bound = 0;
  double afresh = 0;
  for (auto _ : state) {
    cursor += MicrosPerKey({}, Repeated(kRight + kLeft, kKeys / 2), kKeys);
    // "*" makes the step on the field under the cursor that the pairs take back and do again.
    const std::string undoRedo = {static_cast<char>(kUndo), static_cast<char>(kRedo)};
    pair += MicrosPerKey("*", Repeated(undoRedo, kKeys), kKeys);
    switching += MicrosPerKey({}, Repeated("PT", kSwitches / 2), kSwitches);
    Clock::time_point start = Clock::now();
    for (int i = 0; i < kFills; ++i) {
      std::fill(picture.begin(), picture.end(), static_cast<std::uint8_t>(i & 15));
      benchmark::ClobberMemory();
    }
    bound += SecondsSince(start) * 1e6 / kFills;
    KeepSymbolPlans(false);
    start = Clock::now();
    for (int i = 0; i < kMaps; ++i) {
      DrawTerrainMap(kCellSize, LivedIn().world.Master);
      benchmark::ClobberMemory();
    }
    afresh += SecondsSince(start) * 1e6 / kMaps;
    KeepSymbolPlans(true);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["cursor_us"] = cursor / n;
  state.counters["pair_us"] = pair / n;
  state.counters["switch_us"] = switching / n;
  state.counters["bound_us"] = bound / n;
  state.counters["afresh_us"] = afresh / n;
  state.counters["pair_per_cursor"] = pair / cursor;
  state.counters["afresh_per_bound"] = afresh / bound;
}
// Five repetitions in one process, their median the figure (the first meets caches that the
// building of the world has just filled with other things).
BENCHMARK(BM_RedrawAfterKeys)
    ->Repetitions(5)
    ->DisplayAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sl
