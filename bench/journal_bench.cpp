// Benchmark of the journal: a step's entry appended and flushed to the disk before the next key
// is read (60 bytes, a changed field; 300 bytes, a step with its texts), and the stamp of a game
// file of 115 MB, the largest a game has, as it is taken at every start and save.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/os.h"
#include "platform/paths.h"
#include "storage/journal.h"

namespace sl {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kLargeGameFile = 115'000'000;

// A folder of the benchmark's own beside its program in the build tree, removed at the end.
struct Scratch {
  fs::path folder;
  Scratch() {
    const std::string self = os::ExecutablePath();
    const fs::path beside = self.empty() ? fs::current_path() : NativePath(self).parent_path();
    folder = beside / "journal-bench-scratch";
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
};

const Scratch& ScratchFolder() {
  static const Scratch scratch;
  return scratch;
}

// The game file to be stamped, written once.
const std::string& LargeGameFile() {
  static const std::string path = [] {
    const fs::path file = ScratchFolder().folder / "QAMObjek.dat";
    std::ofstream out(file, std::ios::binary);
    std::vector<char> piece(std::size_t{1} << 20);
    std::uint32_t state = 1;
    for (char& byte : piece) {
      state = state * 1664525U + 1013904223U;
      byte = static_cast<char>(state >> 24);
    }
    for (std::uint64_t left = kLargeGameFile; left > 0;) {
      const std::size_t n = left < piece.size() ? static_cast<std::size_t>(left) : piece.size();
      out.write(piece.data(), static_cast<std::streamsize>(n));
      left -= n;
    }
    return Utf8Path(file);
  }();
  return path;
}

void AppendAStep(benchmark::State& state) {
  const std::string payload(static_cast<std::size_t>(state.range(0)), 's');
  JournalWriter writer;
  if (!OpenJournal(Utf8Path(ScratchFolder().folder), writer).ok()) {
    state.SkipWithError("no session file");
    return;
  }
  for ([[maybe_unused]] auto _ : state) {
    if (!AppendEntry(writer, EntryKind::Step, 1'700'000'000, payload).ok()) {
      state.SkipWithError("the append failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(AppendAStep)->Arg(60)->Arg(300)->Unit(benchmark::kMicrosecond);

void StampOfALargeGameFile(benchmark::State& state) {
  const std::string& path = LargeGameFile();
  for ([[maybe_unused]] auto _ : state) {
    const FileStamp stamp = StampOf(path);
    if (stamp.size != kLargeGameFile) {
      state.SkipWithError("the file was not read whole");
      break;
    }
    benchmark::DoNotOptimize(stamp.hash);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kLargeGameFile));
}
BENCHMARK(StampOfALargeGameFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sl
