// Benchmark of publish on the lived-in game: the lived-in world (1075 fields, 200,000 Objekte)
// with 50 realms, Reich01 knowing every field and each other realm a block of 36 (see
// support/lived_in_world.h), saved into a game folder of its own by the program's own saves.
//
// BM_PublishAgainstLoad times, side by side in one process, a plain load of the game (Master
// and players, as every command of the tool loads it) and `publish --statistics` of all
// realms; "ratio" is publish's time over the load's, which should stay within 3. "page_kB" is
// the page of Reich01, which should stay under 1 MB. "load_MB" and "publish_MB" are the peak
// resident memory of a fresh process that only loads the game and of one that publishes it;
// "memory_ratio", their ratio, should stay within 2.
//
// With SPIELLEITER_BENCH_PAGES=DIR the pages of the last publish are copied into DIR (see
// bench/page_open_time.sh).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "storage/map_file.h"
#include "storage/player_file.h"
#include "support/lived_in_world.h"
#include "tool/game.h"
#include "tool/tool.h"
#include "world/spielfeld.h"

extern char** environ;  // NOLINT: the environment handed on to the measuring child

namespace sl {
namespace {

namespace fs = std::filesystem;

// Set in the child that measures the memory of one job ("load" or "publish").
constexpr const char* kJobVariable = "SPIELLEITER_PUBLISH_BENCH_JOB";

// The game folder, made once.
struct Scene {
  fs::path game;
  fs::path pages;
  std::string problem;  // why the scene could not be made, if it could not

  // The scene of an existing folder (the measuring child's), or a new one made and saved.
  explicit Scene(const fs::path& existing = {}) {
    const fs::path root = !existing.empty()
                              ? existing
                              : fs::temp_directory_path() /
                                    ("spielleiter-publish-bench-" + std::to_string(::getpid()));
    game = root / "spiel";
    pages = root / "seiten";
    SetDataDirectory(game.string());
    if (!existing.empty()) {
      problem = "kept";  // the parent's to remove
      return;
    }
    std::error_code ec;
    fs::remove_all(root, ec);
    fs::create_directories(game, ec);
    if (ec) {
      problem = "cannot make " + game.string() + ": " + ec.message();
      return;
    }
    if (!SaveLivedInGame()) problem = "the game could not be saved";
  }
  ~Scene() {
    if (!problem.empty()) return;
    std::error_code ec;
    fs::remove_all(game.parent_path(), ec);
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
};

int Load() {
  World world;
  std::ostringstream err;
  return tool::LoadGame(world, err);
}

int Publish(const Scene& scene) {
  std::ostringstream out;
  std::ostringstream err;
  return tool::Publish(scene.pages.string(), "2026-12-24", true, out, err);
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The peak resident memory of this process so far, in kB.
long PeakKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// The peak memory of a fresh process of this program that runs one job on the scene's game,
// in kB; -1 when it could not be measured.
long PeakOfChild(const std::string& job, const Scene& scene) {
  const fs::path root = scene.game.parent_path();
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  std::vector<std::string> args = {self, "--benchmark_filter=^BM_MemoryOfOneJob"};
  std::vector<std::string> variables = {std::string(kJobVariable) + "=" + job + ":" +
                                        root.string()};
  for (char** e = environ; *e != nullptr; ++e) variables.emplace_back(*e);
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  envp.reserve(variables.size() + 1);
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawn(&child, self.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return -1;
  }
  long kilobytes = -1;
  std::ifstream(root / "peak") >> kilobytes;
  return kilobytes;
}

void BM_PublishAgainstLoad(benchmark::State& state) {
  static const Scene scene;
  if (!scene.problem.empty()) {
    state.SkipWithError(scene.problem.c_str());
    return;
  }
  double load = 0;
  double publish = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (Load() != 0) state.SkipWithError("the game did not load");
    load += Seconds(start);
    start = std::chrono::steady_clock::now();
    if (Publish(scene) != 0) state.SkipWithError("publish failed");
    publish += Seconds(start);
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["load_ms"] = load / runs * 1000;
  state.counters["publish_ms"] = publish / runs * 1000;
  state.counters["ratio"] = publish / load;
  std::error_code ec;
  state.counters["page_kB"] =
      static_cast<double>(fs::file_size(scene.pages / "Reich01.html", ec)) / 1024;
  const long loadPeak = PeakOfChild("load", scene);
  const long publishPeak = PeakOfChild("publish", scene);
  state.counters["load_MB"] = static_cast<double>(loadPeak) / 1024;
  state.counters["publish_MB"] = static_cast<double>(publishPeak) / 1024;
  state.counters["memory_ratio"] = static_cast<double>(publishPeak) / static_cast<double>(loadPeak);
  if (const char* keep = std::getenv("SPIELLEITER_BENCH_PAGES")) {
    fs::create_directories(keep, ec);
    fs::copy(scene.pages, keep, fs::copy_options::overwrite_existing | fs::copy_options::recursive,
             ec);
  }
}
BENCHMARK(BM_PublishAgainstLoad)->Unit(benchmark::kMillisecond);

// In the measuring child only: runs its job once on the parent's game and writes its peak
// memory into the report file, then ends without tearing anything down.
void BM_MemoryOfOneJob(benchmark::State& state) {
  const char* variable = std::getenv(kJobVariable);
  const std::string job = variable != nullptr ? variable : "";
  const std::size_t colon = job.find(':');
  const fs::path root = job.substr(colon + 1);
  const Scene scene(root);
  int status = 0;
  for (auto _ : state) status = job.substr(0, colon) == "load" ? Load() : Publish(scene);
  std::ofstream(root / "peak") << PeakKilobytes() << "\n";
  std::fflush(nullptr);
  std::_Exit(status);
}

const bool kMeasuring = [] {
  if (std::getenv(kJobVariable) != nullptr) {
    benchmark::RegisterBenchmark("BM_MemoryOfOneJob", BM_MemoryOfOneJob)->Iterations(1);
  }
  return true;
}();

}  // namespace
}  // namespace sl
