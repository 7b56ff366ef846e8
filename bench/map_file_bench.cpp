// Benchmark of the map file: saving and loading a large, lived-in world (1075 fields and
// 200,000 Objekte in all, about 115 MB), beside writing and reading a file of the same size in
// large chunks, which is the most the disk and the page cache allow. Save and load should stay
// at no less than half of that raw speed.
//
// Every read finds its file in the page cache (it was written just before); the writes end in
// an fsync, so they include getting the bytes onto the disk.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"
#include "storage/map_file.h"
#include "storage/player_file.h"
#include "world/objekt.h"
#include "world/spielfeld.h"

namespace sl {
namespace {

// The world this benchmark builds and works on.
World world;

constexpr std::size_t kObjekteInAll = 200000;  // the fields included
constexpr std::size_t kFields = static_cast<std::size_t>(kColumns) * kRows;
constexpr std::string_view kBase = "QAMObjek";
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;  // the chunk of the raw write

using Ids = std::vector<std::string>;

// An ID list of some kind of Objekt, and which of the kind's sorts it is (for Typ and Name).
struct Listed {
  Ids ids;
  std::size_t sort = 0;
};

// Mixed literals, some of them code page 437 through _cp.
std::vector<std::string> Words(std::initializer_list<std::string_view> words) {
  return {words.begin(), words.end()};
}

std::vector<std::string> Numbered(std::string_view stem, int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) {
    names.push_back(std::string(stem) + (i < 10 ? "0" : "") + std::to_string(i));
  }
  return names;
}

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// `count` distinct lists of one kind: the kind's ID, one of its sorts, then up to two more
// IDs. Every ID has at most 8 characters, so each list's text reads back to itself.
std::vector<Listed> DistinctLists(std::mt19937& random, std::string_view kind,
                                  const std::vector<std::string>& sorts,
                                  const std::vector<std::string>& more, std::size_t count) {
  std::set<std::string> seen;
  std::vector<Listed> lists;
  while (lists.size() < count) {
    Listed listed;
    listed.sort = random() % sorts.size();
    listed.ids = {std::string(kind), sorts[listed.sort]};
    const std::size_t extra = random() % 3;
    for (std::size_t i = 0; i < extra; ++i) listed.ids.push_back(more[random() % more.size()]);
    std::string joined;
    for (const std::string& id : listed.ids) joined += id + "|";
    if (seen.insert(joined).second) lists.push_back(std::move(listed));
  }
  return lists;
}

// Builds the world on the Master, field by field, each field with its share of the Objekte.
class WorldMaker {
 public:
  WorldMaker() {
    const std::vector<std::string> states =
        Words({"Tarnung", "Wahlding", "Hauptsta", "Verwunde", "Erfahren", "Elite", "Müde"_cp,
               "Versorgt", "Belagert", "Befestig", "Beritten", "Schnell"});
    terrains_ =
        Words({"Ebene", "Wald", "Gebirge", "Sumpf", "Hügel"_cp, "See", "Küste"_cp, "Wüste"_cp});
    buildingSorts_ = Words({"Burg", "Turm", "Mine", "Hafen", "Tempel", "Markt", "Mühle"_cp,
                            "Kaserne", "Werft", "Lager"});
    troopSorts_ = Words(
        {"Reiter", "Bogensch", "Pikenier", "Schwertk", "Armbrust", "Kundscha", "Garde", "Miliz"});
    personSorts_ = Words({"Heerführ"_cp, "Spion", "Priester", "Kaufmann", "Gefangen", "Baumeist",
                          "Diplomat", "Magier"});
    wares_ = Words(
        {"Getreide", "Eisen", "Holz", "Pferde", "Waffen", "Gold", "Salz", "Wein", "Tuch", "Stein"});
    things_ = Words({"Schwert", "Schild", "Krone", "Ring", "Karte", "Banner", "Amulett", "Fackel"});
    firstNames_ = Words({"Ulrich", "Jörg"_cp, "Bärbel"_cp, "Günther"_cp, "Hildegard", "Konrad",
                         "Grete", "Ortwin", "Käthe"_cp, "Dietmar", "Sieglinde", "Rüdiger"_cp,
                         "Walburga", "Eberhard", "Ute", "Gerold"});
    places_ = Words({"Eichenau", "Rabenfels", "Steinbach", "Wolfsgrub", "Dornheim", "Brückental"_cp,
                     "Falkenau", "Moorwacht", "Tannhag", "Erlenried"});

    std::mt19937 random(4711u);
    const auto armies = Numbered("Heer", 40);
    const auto houses = Numbered("Haus", 30);
    const auto regions = Numbered("Gau", 24);
    fieldLists_ = DistinctLists(random, "Feld", terrains_, Joined(states, regions), 300);
    buildingLists_ =
        DistinctLists(random, "Gebäude"_cp, buildingSorts_, Joined(states, regions), 500);
    troopLists_ = DistinctLists(random, "Truppe", troopSorts_, Joined(states, armies), 2000);
    personLists_ = DistinctLists(random, "Person", personSorts_, Joined(states, houses), 800);
    cardLists_ = DistinctLists(random, "Handkart", wares_, regions, 200);
    wareLists_ = DistinctLists(random, "Ware", wares_, {"gut", "schlecht", "verdorbe"}, 25);
    thingLists_ = DistinctLists(random, "Tragbar", things_, states, 100);
    moneyLists_ = DistinctLists(random, "Geld", {"Gold", "Silber", "Kupfer"}, {"Sold"}, 6);
  }

  void Build() {
    ResetWorld(world);
    const std::size_t below = kObjekteInAll - kFields;
    for (std::size_t cell = 0; cell < kFields; ++cell) {
      left_ = below / kFields + (cell < below % kFields ? 1 : 0);
      Field(*world.Master.cells[cell]);
    }
  }

 private:
  std::uint32_t Draw(std::uint32_t n) { return static_cast<std::uint32_t>(random_() % n); }

  // Common lists are met often, most of the others now and then, as in a real world.
  const Listed& Pick(const std::vector<Listed>& lists) {
    const double u = std::uniform_real_distribution<double>(0.0, 1.0)(random_);
    return lists[static_cast<std::size_t>(u * u * static_cast<double>(lists.size()))];
  }

  std::uint8_t Owner() { return static_cast<std::uint8_t>(Draw(13)); }

  static std::int16_t Small(std::uint32_t n) { return static_cast<std::int16_t>(n); }

  // A new Objekt at the end of the container's Inhalt, or none once the field's share is used.
  Objekt* Put(Objekt& container, const Ids& ids, std::int16_t typ, std::int16_t anzahl,
              std::int16_t wert, std::uint8_t besitz, std::string_view name) {
    if (left_ == 0) return nullptr;
    --left_;
    Objekt* o = AllocateObjekt();
    InitObjekt(*o);
    for (const std::string& id : ids) AddId(world.pool, *o, id);
    o->Typ = typ;
    o->Anzahl = anzahl;
    o->Wert = wert;
    o->Besitz = besitz;
    o->Name = name;
    o->x = container.x;
    o->y = container.y;
    o->parent = &container;
    AddChild(container, *o);
    return o;
  }

  void Field(Objekt& feld) {
    const Listed& listed = Pick(fieldLists_);
    feld.Ids = nullptr;
    for (const std::string& id : listed.ids) AddId(world.pool, feld, id);
    feld.Typ = Small(static_cast<std::uint32_t>(listed.sort) + 1);
    feld.Besitz = Owner();
    feld.Name = terrains_[listed.sort];
    while (left_ > 0) {
      const std::uint32_t what = Draw(10);
      if (what < 3) {
        Building(feld);
      } else if (what < 6) {
        Troop(feld, feld.Besitz);
      } else if (what < 8) {
        Money(feld, feld.Besitz);
      } else if (what < 9) {
        Card(feld, feld.Besitz);
      } else {
        Ware(feld);
      }
    }
  }

  void Building(Objekt& feld) {
    const Listed& listed = Pick(buildingLists_);
    const std::string name = buildingSorts_[listed.sort] + " " +
                             places_[Draw(static_cast<std::uint32_t>(places_.size()))];
    Objekt* building = Put(feld, listed.ids, Small(10 + static_cast<std::uint32_t>(listed.sort)),
                           Small(1 + Draw(5)), Small(Draw(2000)), feld.Besitz, name);
    if (building == nullptr) return;
    for (std::uint32_t n = Draw(5); n > 0; --n) Troop(*building, building->Besitz);
    for (std::uint32_t n = Draw(3); n > 0; --n) Ware(*building);
    if (Draw(2) == 0) Money(*building, building->Besitz);
    for (std::uint32_t n = Draw(3); n > 0; --n) Card(*building, building->Besitz);
  }

  void Troop(Objekt& container, std::uint8_t besitz) {
    const Listed& listed = Pick(troopLists_);
    // Most troops belong to the owner of where they stand; some are visitors or invaders.
    const std::uint8_t owner = Draw(4) == 0 ? Owner() : besitz;
    const std::string name = troopSorts_[listed.sort] + " " + std::to_string(1 + Draw(300));
    Objekt* troop = Put(container, listed.ids, Small(30 + static_cast<std::uint32_t>(listed.sort)),
                        Small(10 + Draw(2000)), Small(Draw(100)), owner, name);
    if (troop == nullptr) return;
    for (std::uint32_t n = 1 + Draw(3); n > 0; --n) Person(*troop);
    if (Draw(3) == 0) Ware(*troop);
  }

  void Person(Objekt& troop) {
    const Listed& listed = Pick(personLists_);
    const std::string name = firstNames_[Draw(static_cast<std::uint32_t>(firstNames_.size()))] +
                             " " + std::to_string(1 + Draw(99));
    Objekt* person = Put(troop, listed.ids, Small(50 + static_cast<std::uint32_t>(listed.sort)), 1,
                         Small(Draw(500)), troop.Besitz, name);
    if (person == nullptr) return;
    for (std::uint32_t n = Draw(3); n > 0; --n) {
      const Listed& thing = Pick(thingLists_);
      Put(*person, thing.ids, Small(70 + static_cast<std::uint32_t>(thing.sort)), 1,
          Small(Draw(300)), person->Besitz, things_[thing.sort]);
    }
  }

  void Money(Objekt& container, std::uint8_t besitz) {
    Put(container, Pick(moneyLists_).ids, 90, Small(1 + Draw(30000)), 1, besitz, "Geld");
  }

  void Card(Objekt& container, std::uint8_t besitz) {
    const Listed& listed = Pick(cardLists_);
    Put(container, listed.ids, 95, Small(1 + Draw(50)), Small(Draw(1000)), besitz,
        "Karte " + wares_[listed.sort]);
  }

  void Ware(Objekt& container) {
    const Listed& listed = Pick(wareLists_);
    Put(container, listed.ids, Small(80 + static_cast<std::uint32_t>(listed.sort)),
        Small(1 + Draw(500)), Small(Draw(50)), 0, wares_[listed.sort]);
  }

  std::mt19937 random_{20240607u};
  std::size_t left_ = 0;
  std::vector<std::string> terrains_, buildingSorts_, troopSorts_, personSorts_, wares_, things_,
      firstNames_, places_;
  std::vector<Listed> fieldLists_, buildingLists_, troopLists_, personLists_, cardLists_,
      wareLists_, thingLists_, moneyLists_;
};

void CountTree(const Objekt& objekt, std::size_t& objekte, std::set<std::string>& texts) {
  ++objekte;
  texts.insert(JoinIds(objekt.Ids).str());
  for (const ChildNode* node = objekt.Inhalt; node != nullptr; node = node->next) {
    CountTree(*node->obj, objekte, texts);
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
    WorldMaker().Build();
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
// the file in pieces of 4 MiB into one buffer it keeps for the whole load.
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

}  // namespace
}  // namespace sl
