// Benchmark of the statistics' tallies on a large world: 50 players (three of them pirates or
// non-player characters, who take no part in maximum and minimum) and 200,000 Objekte below the
// 1075 fields, of every kind and many owners, nested up to four deep.
//
// BM_StatisticsLiteral takes the statistics as the rules state them: for every player the 19
// keys by TallyPlayer, then TallyMax and TallyMin of every key, each of which walks the world
// once more for every real player: 19 x (50 + 2 x 47) = 2736 walks of the whole world, each
// asking OwnerLabel of every Objekt. It runs once. BM_StatisticsFast is what the statistics do:
// TallyAll, one walk for all players and keys, then TableMax and TableMin of every key. The
// fast one should be at least 20 times faster.
//
// BM_StatisticsAgainstLoad times, side by side in one process, a load of the lived-in game
// (the lived-in world of support/lived_in_world.h with its 50 realms, saved once into a game
// folder of its own: Master and players, as the key L reads them) and the statistics of all
// realms on it as the key R makes them (TallyAll, the lines and Statisti.txt written); "ratio"
// is the statistics' time over the load's, which should stay within 0.5; "tally_ms" is the part
// of the statistics that TallyAll takes (the rest is the file, written and flushed). The whole runs
// of the headless runner on the kept game (SPIELLEITER_KEEP_GAME below) are the goal's other
// measure: "L R Return Return" less "L", over "L" less an empty script, should stay within 0.5 too.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"
#include "reports/statistics.h"
#include "reports/tallies.h"
#include "storage/map_file.h"
#include "storage/player_file.h"
#include "support/literal_tallies.h"
#include "support/lived_in_world.h"
#include "world/objekt.h"
#include "world/spielfeld.h"

namespace sl {
namespace {

// The world this benchmark builds and works on.
World world;

constexpr std::size_t kObjekte = 200000;  // below the fields
constexpr int kPlayers = 50;

using Ids = std::vector<std::string_view>;
using test::TallyMax;
using test::TallyMin;
using test::TallyPlayer;

class WorldMaker {
 public:
  void Build() {
    ResetWorld(world);
    for (int n = 1; n <= kPlayers; ++n) {
      Spieler* spieler = AllocateSpieler();
      spieler->Name = "Spieler " + std::to_string(n);
      spieler->Reich = n == 10 || n == 40 ? std::string("Piraten")
                       : n == 25          ? std::string("Non-Player-Char")
                                          : "Reich " + std::to_string(n);
      AppendSpieler(world, *spieler);
    }
    // Every field gets its share; the fields are visited round and round until all are made.
    for (std::size_t pass = 0; left_ > 0; ++pass) {
      for (Objekt* feld : world.Master.cells) {
        if (pass == 0) {
          feld->Typ = static_cast<std::int16_t>(Draw(16));
          feld->Besitz = Draw(5) == 0 ? 0 : Owner();
          feld->Anzahl = static_cast<std::int16_t>(Draw(8000));
        }
        if (left_ == 0) break;
        Thing(*feld);
      }
    }
  }

 private:
  std::uint32_t Draw(std::uint32_t n) { return static_cast<std::uint32_t>(random_() % n); }
  std::uint8_t Owner() { return static_cast<std::uint8_t>(1 + Draw(kPlayers)); }
  // Mostly the owner of the container, sometimes anybody, nobody, or a number of no player.
  std::uint8_t OwnerIn(const Objekt& container) {
    const std::uint32_t d = Draw(10);
    if (d < 6 && container.Besitz != 0) return container.Besitz;
    if (d == 9) return static_cast<std::uint8_t>(Draw(3) == 0 ? 0 : 51 + Draw(205));
    return Owner();
  }
  std::int16_t Value(std::uint32_t n) { return static_cast<std::int16_t>(Draw(n)); }

  const Ids& Pick(const std::vector<Ids>& lists) {
    return lists[Draw(static_cast<std::uint32_t>(lists.size()))];
  }

  Objekt* Put(Objekt& container, const Ids& ids, std::int16_t typ, std::int16_t anzahl,
              std::int16_t wert, std::uint8_t besitz) {
    if (left_ == 0) return nullptr;
    --left_;
    Objekt* o = AllocateObjekt();
    InitObjekt(*o);
    for (const std::string_view id : ids) AddId(world.pool, *o, id);
    o->Typ = typ;
    o->Anzahl = anzahl;
    o->Wert = wert;
    o->Besitz = besitz;
    o->x = container.x;
    o->y = container.y;
    o->parent = &container;
    AddChild(container, *o);
    return o;
  }

  // One thing on a field, with what it holds.
  void Thing(Objekt& feld) {
    switch (Draw(8)) {
      case 0:
        if (Objekt* b = Put(feld, Pick(buildings_), 3, Value(5000), 0, OwnerIn(feld))) {
          if (Draw(2) == 0) Troop(*b);
        }
        break;
      case 1:
        Put(feld, money_, 0, Value(30000), 1, OwnerIn(feld));
        break;
      case 2:
        Put(feld, Pick(cards_), 1, 1, 3000, OwnerIn(feld));
        break;
      case 3:
        Put(feld, Pick(things_), 0, Value(100), Value(100), OwnerIn(feld));
        break;
      default:
        Troop(feld);
        break;
    }
  }

  void Troop(Objekt& container) {
    Objekt* t = Put(container, Pick(troops_), 2, Value(2000), Value(12), OwnerIn(container));
    if (t == nullptr) return;
    for (std::uint32_t n = Draw(3); n > 0; --n) {
      if (Objekt* p = Put(*t, Pick(persons_), 9, 1, Value(500), OwnerIn(*t))) {
        if (Draw(2) == 0) Put(*p, money_, 0, Value(3000), 1, OwnerIn(*p));
      }
    }
    if (Draw(3) == 0) Put(*t, Pick(cards_), 1, 1, 3000, OwnerIn(*t));
    if (Draw(4) == 0) Put(*t, camouflage_, 8, 0, 0, t->Besitz);
  }

  std::vector<Ids> buildings_ = {{"Hauptsta", "Gebäude"_cp}, {"Stadt", "Gebäude"_cp},
                                 {"Dorf", "Gebäude"_cp},     {"Burg", "Gebäude"_cp},
                                 {"Dipi-Sch", "Gebäude"_cp}, {"Gebäude"_cp, "Straße"_cp}};
  std::vector<Ids> troops_ = {{"Krieger", "Truppe"}, {"Reiter", "Truppe"},   {"Schiffe", "Truppe"},
                              {"Sklaven", "Truppe"}, {"Gefangen", "Truppe"}, {"Siedler", "Truppe"},
                              {"Pferde", "Truppe"}};
  std::vector<Ids> persons_ = {{"Heerführ"_cp, "Person", "Truppe"},
                               {"Zauberer", "Person", "Truppe"},
                               {"Spion", "Person", "Truppe"},
                               {"Diplomat", "Person", "Truppe"},
                               {"Herrsche", "Person", "Truppe"}};
  std::vector<Ids> cards_ = {{"Ocker", "Handkart", "Tragbar"},
                             {"Seide", "Handkart", "Tragbar"},
                             {"Salz", "Handkart", "Tragbar"}};
  std::vector<Ids> things_ = {
      {"Mine", "Wahlding"}, {"Wahlding"}, {"Kleinfel"}, {"Steuer"}, {"MGS"}};
  Ids money_ = {"Geld", "Tragbar"};
  Ids camouflage_ = {"Tarnung", "Hidden"};

  std::mt19937 random_{20240611u};
  std::size_t left_ = kObjekte;
};

void TheWorld() {
  static const bool built = [] {
    WorldMaker().Build();
    return true;
  }();
  (void)built;
}

void BM_StatisticsLiteral(benchmark::State& state) {
  TheWorld();
  for (auto _ : state) {
    std::int32_t sum = 0;
    for (const Spieler* s = world.SpielerList; s != nullptr; s = s->next) {
      for (const std::string_view key : kTallyKeyText) sum += TallyPlayer(world, *s, key) & 1;
    }
    for (const std::string_view key : kTallyKeyText)
      sum += (TallyMax(world, key) & 1) + (TallyMin(world, key) & 1);
    benchmark::DoNotOptimize(sum);
  }
  int real = 0;
  for (const Spieler* s = world.SpielerList; s != nullptr; s = s->next) real += IsRealPlayer(*s);
  state.counters["walks"] = kTallyKeys * (kPlayers + 2 * real);
}
BENCHMARK(BM_StatisticsLiteral)->Iterations(1)->Unit(benchmark::kSecond);

void BM_StatisticsFast(benchmark::State& state) {
  TheWorld();
  for (auto _ : state) {
    const TallyTable table = TallyAll(world);
    std::int32_t sum = 0;
    for (int k = 0; k < kTallyKeys; ++k) {
      sum += (TableMax(table, static_cast<TallyKey>(k)) & 1) +
             (TableMin(table, static_cast<TallyKey>(k)) & 1);
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(table.rows.data());
  }
}
BENCHMARK(BM_StatisticsFast)->Unit(benchmark::kMillisecond);

namespace fs = std::filesystem;

// The lived-in game in a folder of its own, saved once by the program's own saves.
struct LivedInGame {
  fs::path folder;
  std::string problem;  // why the game could not be made, if it could not

  LivedInGame() {
    folder =
        fs::temp_directory_path() / ("spielleiter-tallies-bench-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    if (ec) {
      problem = "cannot make " + folder.string() + ": " + ec.message();
      return;
    }
    SetDataDirectory(folder.string());
    if (!SaveLivedInGame()) problem = "the game could not be saved";
  }
  // With SPIELLEITER_KEEP_GAME set to a folder, the game stays there, for timing whole runs of
  // the headless runner on it.
  ~LivedInGame() {
    std::error_code ec;
    if (const char* keep = std::getenv("SPIELLEITER_KEEP_GAME");
        keep != nullptr && problem.empty()) {
      fs::create_directories(keep, ec);
      fs::copy(folder, keep, fs::copy_options::overwrite_existing | fs::copy_options::recursive,
               ec);
    }
    fs::remove_all(folder, ec);
  }
  LivedInGame(const LivedInGame&) = delete;
  LivedInGame& operator=(const LivedInGame&) = delete;
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_StatisticsAgainstLoad(benchmark::State& state) {
  static const LivedInGame scene;
  if (!scene.problem.empty()) {
    state.SkipWithError(scene.problem.c_str());
    return;
  }
  SetDataDirectory(scene.folder.string());
  World game;
  double load = 0;
  double statistics = 0;
  double tally = 0;  // the part of the statistics that TallyAll takes
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    ResetWorld(game);
    LoadedGame loaded;
    if (!ReadGame(game.pool, loaded).ok()) {
      state.SkipWithError("the game did not load");
      break;
    }
    InstallGame(game, loaded);
    load += Seconds(start);
    start = std::chrono::steady_clock::now();
    const TallyTable table = TallyAll(game);
    tally += Seconds(start);
    if (!SaveStatisticsFile(table).ok()) {
      state.SkipWithError("Statisti.txt was not written");
      break;
    }
    statistics += Seconds(start);
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["load_ms"] = load / runs * 1000;
  state.counters["statistics_ms"] = statistics / runs * 1000;
  state.counters["tally_ms"] = tally / runs * 1000;
  state.counters["ratio"] = statistics / load;
}
BENCHMARK(BM_StatisticsAgainstLoad)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sl
