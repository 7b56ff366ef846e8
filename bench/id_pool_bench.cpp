// Benchmark of interning ID lists: the IDs of 200,000 Objekte given one AddId at a time, as the
// map-file loader does, with a few to many distinct lists and with a pool crowded beforehand.
// The time per AddId should stay flat as the pool grows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "world/objekt.h"
#include "world/spielfeld.h"

namespace sl {
namespace {

// The world this benchmark builds and works on.
World world;

constexpr std::size_t kObjekte = 200000;

// Kinds first, then catalogue-like members cut to 8 characters, all in code page 437.
const std::vector<std::string_view>& Vocabulary() {
  static const std::vector<std::string_view> words = {
      "Truppe",   "Person", "Gebäude"_cp,  "Geld",     "Handkart", "Tarnung",  "Wahlding",
      "Hauptsta", "Burg",   "Heerführ"_cp, "Gefangen", "Tragbar",  "Reiter",   "Bogensch",
      "Pikenier", "Schiff", "Kaufmann",    "Spion",    "Priester", "Getreide", "Eisen",
      "Holz",     "Pferde", "Waffen",      "Gold",     "Mine",     "Hafen",    "Turm"};
  return words;
}

// `count` distinct ID sequences of 2 to 4 IDs each, always the same for a count.
std::vector<std::vector<std::string>> DistinctLists(std::size_t count) {
  const auto& words = Vocabulary();
  std::mt19937 random(4711u);
  std::set<std::string> seen;
  std::vector<std::vector<std::string>> lists;
  while (lists.size() < count) {
    std::vector<std::string> ids;
    std::string joined;
    const std::size_t length = 2 + random() % 3;
    for (std::size_t i = 0; i < length; ++i) {
      ids.emplace_back(words[random() % words.size()]);
      joined += ids.back() + "|";
    }
    if (seen.insert(joined).second) lists.push_back(std::move(ids));
  }
  return lists;
}

// Interns the IDs of kObjekte Objekte, each given one of `lists` distinct lists, into a pool
// emptied before every iteration and first filled with `unrelated` one-ID lists.
void BM_InternObjektIds(benchmark::State& state) {
  const auto lists = DistinctLists(static_cast<std::size_t>(state.range(0)));
  const auto unrelated = static_cast<std::size_t>(state.range(1));

  // Every list is used; which Objekt gets which is shuffled, as in a real map.
  std::vector<const std::vector<std::string>*> assigned(kObjekte);
  for (std::size_t i = 0; i < kObjekte; ++i) assigned[i] = &lists[i % lists.size()];
  std::shuffle(assigned.begin(), assigned.end(), std::mt19937(42u));
  std::int64_t addIdsPerPass = 0;
  for (const auto* ids : assigned) addIdsPerPass += static_cast<std::int64_t>(ids->size());

  std::vector<Objekt> objekte(kObjekte);
  for (Objekt& o : objekte) InitObjekt(o);
  std::vector<std::string> fillers(unrelated);
  for (std::size_t i = 0; i < unrelated; ++i) fillers[i] = "F" + std::to_string(i);

  for (auto _ : state) {
    state.PauseTiming();
    // Lists are never released, so dropping the references is enough for a fresh pass; the
    // store keeps the old lists, which bounds the benchmark by its fixed iteration count.
    EmptyIdListPool(world.pool);
    Objekt filler;
    InitObjekt(filler);
    for (const std::string& id : fillers) {
      filler.Ids = nullptr;
      AddId(world.pool, filler, id);
    }
    for (Objekt& o : objekte) o.Ids = nullptr;
    state.ResumeTiming();

    for (std::size_t i = 0; i < kObjekte; ++i) {
      for (const std::string& id : *assigned[i]) AddId(world.pool, objekte[i], id);
    }
    benchmark::DoNotOptimize(objekte.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * addIdsPerPass);
  state.counters["per_AddId"] = benchmark::Counter(
      static_cast<double>(addIdsPerPass),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["pool_entries"] = static_cast<double>(world.pool.size);
}

// A pass allocates at most a few MiB of lists (plus 100,000 filler lists of 48 bytes each),
// so ten iterations stay far below the 1 GiB store.
BENCHMARK(BM_InternObjektIds)
    ->ArgNames({"lists", "unrelated"})
    ->Args({100, 0})
    ->Args({1000, 0})
    ->Args({5000, 0})
    ->Args({5000, 100000})
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sl
