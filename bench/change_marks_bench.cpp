// Benchmark of the marks of the changes since a turn (F3) on the lived-in world (200,000
// Objekte) with its turn 1 closed, run through the runner's own mode loop: a cursor key with
// the marks shown and without (the marks cost a cursor key only the look at the cells' stamps
// and line 7's word), the marks worked out (F3: the turn's map read and compared), and an undo
// and redo pair of a field step with the marks shown, after each of which they are worked out
// again. The goal: a cursor key with the marks within twice one without (cursor_per_plain <= 2).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

#include "modes/main_loop.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "platform/keyboard.h"
#include "screen/hexmap.h"
#include "storage/map_file.h"
#include "support/lived_in_world.h"
#include "turns/turns.h"

namespace sl {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The lived-in world in a game folder of its own, its Master kept as turn 1; the field under
// the cursor changed since, so that there is a mark.
struct Scene {
  Workbench bench;
  fs::path folder;
  std::string problem;

  Scene() {
    KeepTextLog(false);
    folder = fs::temp_directory_path() /
             ("spielleiter-marks-bench-" + std::to_string(static_cast<long>(::getpid())));
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    SetDataDirectory(folder.string());
    BuildLivedInWorld(bench.world);
    KeepSymbolPlans(true);
    if (!SaveMap(bench.world, kMasterBase, bench.world.Master).ok()) {
      problem = "the map could not be saved";
    } else if (!CloseTurn().result.ok()) {
      problem = "the turn could not be closed";
    }
  }
  ~Scene() {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
};

Scene& TheScene() {
  static auto* scene = new Scene;
  return *scene;
}

double RunKeys(const std::string& keys) {
  Workbench& bench = TheScene().bench;
  SetScriptedKeys(keys);
  const Clock::time_point start = Clock::now();
  try {
    RunModeLoop(bench.world, bench.history);
  } catch (const ProgramEnd&) {
    // the keys are all read
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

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

// NOLINTNEXTLINE(readability-identifier-naming): named as the benchmarks are
void BM_ChangeMarks(benchmark::State& state) {
  if (!TheScene().problem.empty()) {
    state.SkipWithError(TheScene().problem.c_str());
    return;
  }
  const std::string f3 = {'\0', static_cast<char>(kScanF3)};
  const std::string cursor = {'\0', static_cast<char>(kScanRight), '\0',
                              static_cast<char>(kScanLeft)};
  const std::string undoRedo = {static_cast<char>(kUndo), static_cast<char>(kRedo)};
  constexpr int kKeys = 2000;
  constexpr int kMarks = 4;
  constexpr int kPairs = 4;
  RunKeys("*" + Repeated(cursor, kKeys / 2));  // the plans and looks of the map kept first
  double plain = 0;
  double marked = 0;
  double marking = 0;
  double pair = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the loop of the runs
    plain += MicrosPerKey("*", Repeated(cursor, kKeys / 2), kKeys);
    marked += MicrosPerKey("*" + f3, Repeated(cursor, kKeys / 2), kKeys);
    // F3 twice: the marks worked out, then taken away.
    marking += MicrosPerKey("*", Repeated(f3, 2 * kMarks), 2 * kMarks) * 2;
    pair += MicrosPerKey("*" + f3, Repeated(undoRedo, kPairs), kPairs);
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["cursor_us"] = plain / n;
  state.counters["cursor_marked_us"] = marked / n;
  state.counters["cursor_per_plain"] = marked / plain;
  state.counters["marks_ms"] = marking / n / 1000;
  state.counters["pair_marked_ms"] = pair / n / 1000;
}
BENCHMARK(BM_ChangeMarks)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sl
