// Benchmark of reading a key script: a million named keys on one line, and the same keys with a
// line break after every hundred. Both should take the same time per key: the reader looks at
// every byte of the script once.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/headless/key_script.h"

namespace sl {
namespace {

constexpr int kKeys = 1000000;

std::string Script(int keysPerLine) {
  std::string script;
  script.reserve(static_cast<std::size_t>(kKeys) * 8);
  for (int i = 1; i <= kKeys; ++i) {
    script += i % 2 == 0 ? "<Right>" : "<Down>";
    if (keysPerLine > 0 && i % keysPerLine == 0) script += '\n';
  }
  return script;
}

void ReadScript(benchmark::State& state, int keysPerLine) {
  const std::string script = Script(keysPerLine);
  for (auto _ : state) {
    std::string error;
    const auto keys = ParseKeyScript(script, error);
    if (!keys) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(keys);
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}

void BM_MillionKeysOnOneLine(benchmark::State& state) {
  ReadScript(state, 0);
}
BENCHMARK(BM_MillionKeysOnOneLine)->Unit(benchmark::kMillisecond);

void BM_MillionKeysAHundredALine(benchmark::State& state) {
  ReadScript(state, 100);
}
BENCHMARK(BM_MillionKeysAHundredALine)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sl
