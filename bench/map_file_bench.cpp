// Benchmark of the map file: saving and loading a large, lived-in world (1075 fields and
// 200,000 Objekte in all, about 115 MB), beside writing and reading a file of the same size in
// large chunks, which is the most the disk and the page cache allow.
//
// The goal (BM_LoadSaveAgainstDd): a load and a save of the map file together take no more
// than 1 / 0.95 of what `dd if=MAP of=COPY bs=4M conv=fsync` takes to read and write the same
// bytes, so its counter "ratio" (dd's time over the program's, both timed in each pass one
// after the other) is at least 0.95. Both sides read the file from the disk: its pages are
// dropped from the page cache before each; both end their writes with an fsync. The dated copy
// a save keeps in Sicherung/ is a second file of the same size, and is left out there.
//
// BM_ColdLoad reads from the disk as well. In the other benchmarks every read finds its file in the
// page cache (it was written just before); the writes end in an fsync, so they include getting the
// bytes onto the disk.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"
#include "storage/map_file.h"
#include "storage/player_file.h"
#include "support/lived_in_world.h"
#include "world/objekt.h"
#include "world/spielfeld.h"

namespace sl {
namespace {

// The world this benchmark builds and works on.
World world;

constexpr std::string_view kBase = "QAMObjek";
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;  // the chunk of the raw write

void CountTree(const Objekt& objekt, std::size_t& objekte, std::set<std::string>& texts) {
  ++objekte;
  texts.insert(JoinIds(objekt.Ids).str());
  for (const Objekt* node = objekt.Inhalt; node != nullptr; node = node->next) {
    CountTree(*node, objekte, texts);
  }
}

// The world built once, saved once, in a data directory of its own that goes at the end.
struct Scene {
  std::filesystem::path directory;
  std::string mapPath;
  std::size_t mapBytes = 0;
  std::size_t objekte = 0;
  std::size_t idTexts = 0;  // distinct IDs texts in the map file
  std::string problem;      // why the scene could not be made, if it could not

  Scene() {
    directory = std::filesystem::temp_directory_path() /
                ("spielleiter-map-file-bench-" + std::to_string(::getpid()));
    std::error_code ec;
    std::filesystem::remove_all(directory, ec);
    std::filesystem::create_directories(directory, ec);
    if (ec) {
      problem = "cannot make " + directory.string() + ": " + ec.message();
      return;
    }
    SetDataDirectory(directory.string());
    BuildLivedInWorld(world);
    std::set<std::string> texts;
    for (const Objekt* feld : world.Master.cells) CountTree(*feld, objekte, texts);
    idTexts = texts.size();
    if (objekte != kObjekteInAll) {
      problem = "built " + std::to_string(objekte) + " Objekte";
      return;
    }
    const StorageResult saved = SaveMap(world, kBase, world.Master);
    if (!saved.ok()) {
      problem = "first save failed, error " + std::to_string(saved.error);
      return;
    }
    mapPath = DataPath(MapFileName(kBase));
    mapBytes = static_cast<std::size_t>(std::filesystem::file_size(mapPath, ec));
    if (mapBytes != 2 * kObjekteInAll * kMapRecordSize) {
      problem = "map file of " + std::to_string(mapBytes) + " bytes";
    }
  }
  // With SPIELLEITER_KEEP_WORLD set to a folder, the world stays there as a game: its map
  // file and a player file with a realm for every owner it uses (1 to 12), for timing the
  // batch tool on it.
  ~Scene() {
    std::error_code ec;
    if (const char* keep = std::getenv("SPIELLEITER_KEEP_WORLD");
        keep != nullptr && mapBytes != 0) {
      std::filesystem::create_directories(keep, ec);
      std::filesystem::copy_file(mapPath, std::filesystem::path(keep) / "QAMObjek.dat",
                                 std::filesystem::copy_options::overwrite_existing, ec);
      world.SpielerList = nullptr;
      for (int n = 1; n <= 12; ++n) {
        Spieler* spieler = AllocateSpieler();
        spieler->Name = "Spieler " + std::to_string(n);
        spieler->Reich = "Reich " + std::to_string(n);
        AppendSpieler(world, *spieler);
      }
      SetDataDirectory(keep);
      SavePlayers(world);
    }
    std::filesystem::remove_all(directory, ec);
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
};

// The scene, or none after telling the benchmark why.
const Scene* TheScene(benchmark::State& state) {
  static const Scene scene;
  if (!scene.problem.empty()) {
    state.SkipWithError(scene.problem.c_str());
    return nullptr;
  }
  return &scene;
}

void BM_SaveMap(benchmark::State& state) {
  const Scene* scene = TheScene(state);
  if (scene == nullptr) return;
  for (auto _ : state) {
    const StorageResult result = SaveMap(world, kBase, world.Master);
    if (!result.ok()) {
      state.SkipWithError("SaveMap failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * scene->mapBytes));
}

// Each pass replaces the Master's fields by those read; the old ones go back to the store,
// whose released records the next pass builds from, so the memory in use stays flat.
void BM_LoadMap(benchmark::State& state) {
  const Scene* scene = TheScene(state);
  if (scene == nullptr) return;
  for (auto _ : state) {
    const StorageResult result = LoadMap(world, kBase, world.Master);
    if (!result.ok()) {
      state.SkipWithError("LoadMap failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * scene->mapBytes));
  state.counters["objekte"] = static_cast<double>(scene->objekte);
  state.counters["id_texts"] = static_cast<double>(scene->idTexts);
  state.counters["pool_entries"] = static_cast<double>(world.pool.size);
}

// The raw write: the bytes of the map file in chunks of 1 MiB straight to a file of their own,
// then one fsync, as the save ends with.
void BM_RawWrite(benchmark::State& state) {
  const Scene* scene = TheScene(state);
  if (scene == nullptr) return;
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(scene->mapPath, bytes).ok()) {
    state.SkipWithError("cannot read the map file");
    return;
  }
  const std::string path = (scene->directory / "roh.bin").string();
  for (auto _ : state) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    bool failed = fd < 0;
    for (std::size_t at = 0; !failed && at < bytes.size();) {
      const ::ssize_t n = ::write(fd, bytes.data() + at, std::min(kChunkBytes, bytes.size() - at));
      failed = n <= 0;
      if (!failed) at += static_cast<std::size_t>(n);
    }
    if (fd >= 0) {
      failed = ::fsync(fd) != 0 || failed;
      failed = ::close(fd) != 0 || failed;
    }
    if (failed) {
      state.SkipWithError("raw write failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// The raw read: the whole file with plain reads into a buffer of its size. A fresh buffer
// each pass (kept:0) pays for new memory as a program reading a file whole does; a buffer kept
// from pass to pass (kept:1) shows what the page cache alone allows. The load itself reads
// the file in pieces of 4 MiB into four buffers it keeps from load to load.
void BM_RawRead(benchmark::State& state) {
  const Scene* scene = TheScene(state);
  if (scene == nullptr) return;
  const bool kept = state.range(0) != 0;
  std::unique_ptr<std::uint8_t[]> keptBuffer;
  if (kept) keptBuffer = std::make_unique_for_overwrite<std::uint8_t[]>(scene->mapBytes);
  for (auto _ : state) {
    std::unique_ptr<std::uint8_t[]> fresh;
    const int fd = ::open(scene->mapPath.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    bool failed = fd < 0 || ::fstat(fd, &info) != 0 ||
                  static_cast<std::size_t>(info.st_size) != scene->mapBytes;
    if (!failed && !kept) fresh = std::make_unique_for_overwrite<std::uint8_t[]>(scene->mapBytes);
    std::uint8_t* bytes = kept ? keptBuffer.get() : fresh.get();
    for (std::size_t at = 0; !failed && at < scene->mapBytes;) {
      const ::ssize_t n = ::read(fd, bytes + at, scene->mapBytes - at);
      failed = n <= 0;
      if (!failed) at += static_cast<std::size_t>(n);
    }
    if (fd >= 0) ::close(fd);
    if (failed) {
      state.SkipWithError("raw read failed");
      break;
    }
    benchmark::DoNotOptimize(bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * scene->mapBytes));
}

constexpr std::size_t kDdBlockBytes = std::size_t{4} << 20;  // dd's bs=4M

// Drops the file's pages from the page cache, so that its next read comes from the disk; they
// are flushed first, as the system keeps pages that are not on the disk yet.
bool DropFromCache(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool dropped = ::fdatasync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
  ::close(fd);
  return dropped;
}

// What `dd if=FROM of=TO bs=4M conv=fsync` does: the file read in blocks of 4 MiB, each
// written at once into the copy (made anew or cut to nothing), one fsync of the copy at the end.
bool DdCopy(const std::string& from, const std::string& to, std::uint8_t* block) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  bool ok = in >= 0 && out >= 0;
  while (ok) {
    const ::ssize_t n = ::read(in, block, kDdBlockBytes);
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    for (::ssize_t at = 0; ok && at < n;) {
      const ::ssize_t written = ::write(out, block + at, static_cast<std::size_t>(n - at));
      ok = written > 0;
      if (ok) at += written;
    }
  }
  if (out >= 0) {
    ok = ::fsync(out) == 0 && ok;
    ok = ::close(out) == 0 && ok;
  }
  if (in >= 0) ::close(in);
  return ok;
}

// An environment variable set for as long as this lives, then as it was.
struct SetForNow {
  std::string name;
  std::string before;
  bool was = false;
  SetForNow(std::string variable, const char* value) : name(std::move(variable)) {
    if (const char* old = std::getenv(name.c_str()); old != nullptr) {
      before = old;
      was = true;
    }
    ::setenv(name.c_str(), value, 1);
  }
  ~SetForNow() {
    if (was) {
      ::setenv(name.c_str(), before.c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
  SetForNow(const SetForNow&) = delete;
  SetForNow& operator=(const SetForNow&) = delete;
};

// The goal: in each pass dd's copy of the map file and the program's load and save of it, the
// file's pages dropped before each, in turns which of them goes first. The time reported is the
// program's; dd_ms, program_ms and load_ms (of program_ms) are the means of a pass, ratio is dd's
// time over the program's over all passes.
void BM_LoadSaveAgainstDd(benchmark::State& state) {
  const Scene* scene = TheScene(state);
  if (scene == nullptr) return;
  const SetForNow noDatedCopies("SPIELLEITER_SICHERUNGEN", "0");
  const auto block = std::make_unique_for_overwrite<std::uint8_t[]>(kDdBlockBytes);
  const std::string copy = (scene->directory / "dd.bin").string();
  using Clock = std::chrono::steady_clock;
  const auto timed = [](auto&& work, double& seconds) {
    const Clock::time_point start = Clock::now();
    const bool ok = work();
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return ok;
  };
  const auto dd = [&] { return DdCopy(scene->mapPath, copy, block.get()); };
  double loadSeconds = 0;
  const auto program = [&] {
    const Clock::time_point start = Clock::now();
    if (!LoadMap(world, kBase, world.Master).ok()) return false;
    loadSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    return SaveMap(world, kBase, world.Master).ok();
  };
  double ddSeconds = 0;
  double programSeconds = 0;
  std::int64_t pass = 0;
  for (auto _ : state) {
    double ddPass = 0;
    double programPass = 0;
    bool ok = true;
    for (const bool ddFirst : {pass % 2 == 0, pass % 2 != 0}) {
      ok = ok && DropFromCache(scene->mapPath) &&
           (ddFirst ? timed(dd, ddPass) : timed(program, programPass));
      // The save leaves the removal of the backup before it to a thread of its own: it ends
      // here, untimed, before the next one is timed.
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    ++pass;
    if (!ok) {
      state.SkipWithError("dd's copy, the load or the save failed");
      break;
    }
    ddSeconds += ddPass;
    programSeconds += programPass;
    state.SetIterationTime(programPass);
  }
  if (pass == 0 || programSeconds == 0) return;
  state.counters["dd_ms"] = 1000 * ddSeconds / static_cast<double>(pass);
  state.counters["program_ms"] = 1000 * programSeconds / static_cast<double>(pass);
  state.counters["load_ms"] = 1000 * loadSeconds / static_cast<double>(pass);
  state.counters["ratio"] = ddSeconds / programSeconds;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * scene->mapBytes));
}

// The load alone against a plain read of the same file, both from the disk (the file's pages
// dropped before each): ratio is the read's time over the load's. The load reads the pieces
// ahead on a thread of its own while it parses, so it takes about what the slower of the two
// takes.
void BM_ColdLoad(benchmark::State& state) {
  const Scene* scene = TheScene(state);
  if (scene == nullptr) return;
  using Clock = std::chrono::steady_clock;
  const auto block = std::make_unique_for_overwrite<std::uint8_t[]>(kDdBlockBytes);
  double readSeconds = 0;
  double loadSeconds = 0;
  for (auto _ : state) {
    bool ok = DropFromCache(scene->mapPath);
    Clock::time_point start = Clock::now();
    const int in = ::open(scene->mapPath.c_str(), O_RDONLY | O_CLOEXEC);
    ::ssize_t n = in >= 0 ? 1 : -1;
    while (n > 0) n = ::read(in, block.get(), kDdBlockBytes);
    if (in >= 0) ::close(in);
    readSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    ok = ok && n == 0 && DropFromCache(scene->mapPath);
    start = Clock::now();
    ok = ok && LoadMap(world, kBase, world.Master).ok();
    const double load = std::chrono::duration<double>(Clock::now() - start).count();
    if (!ok) {
      state.SkipWithError("the read or the load failed");
      return;
    }
    loadSeconds += load;
    state.SetIterationTime(load);
  }
  const auto passes = static_cast<double>(state.iterations());
  state.counters["read_ms"] = 1000 * readSeconds / passes;
  state.counters["load_ms"] = 1000 * loadSeconds / passes;
  state.counters["ratio"] = readSeconds / loadSeconds;
}

// The time that counts is the wall clock: the fsync waits for the disk without using the CPU.
// A pass takes a fraction of a second, so fixed counts keep the whole program to some seconds
// (the world is built and saved once before the first of them).
BENCHMARK(BM_RawWrite)->UseRealTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveMap)->UseRealTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawRead)
    ->ArgName("kept")
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMap)->UseRealTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColdLoad)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSaveAgainstDd)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sl
