// Tests of a step's record: every kind of change written on one world and read on another
// built alike gives the same world once both apply the step; the bytes of a small step; and
// every cut and every damage of a record reads as none, leaving the world and the store as
// they were.
#include "editing/change.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "editing/change_record.h"
#include "editing/history.h"
#include "modes/copy_mode.h"
#include "platform/memory.h"
#include "storage/map_file.h"
#include "storage/player_file.h"

namespace sl {
namespace {

// ---- Two worlds built alike ----

struct Game {
  World world;
  History history;
};

Objekt& Put(World& world, Objekt& container, std::initializer_list<std::string_view> ids,
            std::string_view name = "unbenannt") {
  Objekt* o = AllocateObjekt();
  InitObjekt(*o);
  for (const std::string_view id : ids) AddId(world.pool, *o, id);
  o->Name = name;
  o->Typ = 3;
  o->Anzahl = 40;
  o->x = container.x;
  o->y = container.y;
  o->parent = &container;
  AddChild(container, *o);
  return *o;
}

Spieler* NewPlayer(World& world, std::string_view name, std::string_view reich, bool withMap) {
  Spieler* spieler = AllocateSpieler();
  spieler->Name = name;
  spieler->Reich = reich;
  if (withMap) NewSpielfeld(world, spieler->spielfeld);
  return spieler;
}

Spieler* Player(const World& world, int position) {
  Spieler* s = world.SpielerList;
  for (int i = 1; i < position; ++i) s = s->next;
  return s;
}

ObjektPath Below(MapRef map, int x, int y, std::initializer_list<std::uint16_t> below) {
  ObjektPath path = FieldPath(map, x, y);
  path.below = below;
  return path;
}

// The path to the Objekt at the deepest nesting of the chain on field (5,5).
ObjektPath Deepest(MapRef map = {}) {
  ObjektPath path = FieldPath(map, 5, 5);
  path.below.assign(static_cast<std::size_t>(kDeepestNesting), 0);
  return path;
}

// The Master with a castle and its troops on (3,4), a chain down to the deepest nesting on
// (5,5), three Objekte side by side on (7,7); Anna (active) with a map, Bert without one.
void Build(World& world) {
  ResetWorld(world);
  Objekt& burg = Put(world, *world.Master.at(3, 4), {"Burg", "Gebäude"_cp}, "Falkenstein");
  Put(world, burg, {"Krieger", "Truppe"}, "Wache");
  Put(world, burg, {"Geld", "Tragbar"});
  Objekt* chain = world.Master.at(5, 5);
  for (int level = 1; level <= kDeepestNesting; ++level) chain = &Put(world, *chain, {"Kiste"});
  for (const char* name : {"Erster", "Zweiter", "Dritter"}) {
    Put(world, *world.Master.at(7, 7), {"Wahlding"}, name);
  }
  Spieler* anna = NewPlayer(world, "Anna", "Nordmark", true);
  Put(world, *anna->spielfeld.at(2, 2), {"Spion", "Person", "Truppe"}, "Schatten");
  AppendSpieler(world, *anna);
  AppendSpieler(world, *NewPlayer(world, "Bert", "Ostmark", false));
  world.AktiverSpieler = anna;
}

// The active player taken out of every list, as a load of another player list leaves it.
void ActiveInNoList(World& world) {
  Spieler* cora = NewPlayer(world, "Cora", "Westmark", true);
  Put(world, *cora->spielfeld.at(9, 9), {"Burg"}, "Eck");
  world.AktiverSpieler = cora;
}

void FreeWorld(Game& game) {
  World& world = game.world;
  ClearHistory(world, game.history);
  bool activeListed = false;
  while (Spieler* s = RemoveLastSpieler(world)) {
    activeListed = activeListed || s == world.AktiverSpieler;
    ReleaseSpieler(s);
  }
  if (world.AktiverSpieler != nullptr && !activeListed) ReleaseSpieler(world.AktiverSpieler);
  for (Objekt*& feld : world.Master.cells) {
    FreeSubtree(*feld);
    ReleaseObjekt(feld);
  }
  ReleaseObjekt(world.Sentinel);
  SweepIdLists(world.pool, {});
}

struct Games {
  std::unique_ptr<Game> a = std::make_unique<Game>();
  std::unique_ptr<Game> b = std::make_unique<Game>();
  Games() {
    Build(a->world);
    Build(b->world);
  }
  ~Games() {
    FreeWorld(*a);
    FreeWorld(*b);
  }
  Games(const Games&) = delete;
  Games& operator=(const Games&) = delete;
};

// Everything a save would write, and which map came from the folder: the Master, the players,
// each player's map (the active player's too where it is in no list), who is active.
std::string Snapshot(const World& world) {
  std::string all = MapFileBytes(world, world.Master) + "|" + PlayerFileBytes(world) + "|" +
                    (world.masterFromFolder ? "F" : "-");
  bool activeListed = false;
  for (const Spieler* s = world.SpielerList; s != nullptr; s = s->next) {
    all += HasSpielfeld(*s) ? MapFileBytes(world, s->spielfeld) : "-";
    all += s->mapFromFolder ? "F" : "-";
    all += s == world.AktiverSpieler ? "*" : "|";
    activeListed = activeListed || s == world.AktiverSpieler;
  }
  if (world.AktiverSpieler != nullptr && !activeListed) {
    all += "active:" + MapFileBytes(world, world.AktiverSpieler->spielfeld);
  }
  return all;
}

// Where a map stands: 0 the Master, n the n-th player, -1 the active player in no list.
int PlaceOf(const World& world, MapRef map) {
  if (map.owner == nullptr) return 0;
  int n = 1;
  for (const Spieler* s = world.SpielerList; s != nullptr; s = s->next, ++n) {
    if (s == map.owner) return n;
  }
  return map.owner == world.AktiverSpieler ? -1 : -2;
}

// ---- Loads, and the replay's part of them ----

constexpr std::string_view kSource = "QAMObjek.dat 812706 5f1c";

// What the replay does with a Load read: the map (changed on (1,1) since) and the player list
// read from the files again.
void FillLoad(World& world, Load& load) {
  const std::string bytes = MapFileBytes(world, MapOf(world, load.map));
  LoadedMap loaded;
  ASSERT_TRUE(ParseMap(world.pool,
                       std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                       loaded)
                  .ok());
  loaded.fields.front()->Typ = 9;
  load.cells.assign(loaded.fields.begin(), loaded.fields.end());
  load.heldRecords = RecordsOf(loaded.fields);
  load.shownRecords = RecordsOf(MapOf(world, load.map).cells);
  if (load.withPlayers) {
    Spieler* first = NewPlayer(world, "Emil", "Südmark"_cp, false);
    first->next = NewPlayer(world, "Frida", "Inselreich", false);
    load.players = first;
  }
}

Load LoadOf(World& world, MapRef map, bool withPlayers) {
  Load load;
  load.map = map;
  load.fromFolder = true;
  load.withPlayers = withPlayers;
  load.source = kSource;
  FillLoad(world, load);
  return load;
}

// ---- The changes of every kind ----

Objekt* Made(World& world, std::string_view name) {
  Objekt* made = AllocateObjekt();
  InitObjekt(*made);
  AddId(world.pool, *made, "Wahlding");
  made->Name = name;
  made->x = 3;
  made->y = 4;
  return made;
}

// 28 IDs of 8 characters and one of 2: 255 characters joined.
IdList LongestIds() {
  std::string text;
  for (int i = 0; i < 28; ++i) text += "Kiste" + std::to_string(100 + i) + "|";
  return ParseIdText(text + "ab|");
}

struct Step {
  std::string what;
  MapRef map;
  std::vector<Change> changes;
};

struct Row {
  const char* name;
  std::function<Step(World&)> make;
  std::function<void(World&)> setup = nullptr;  // on both worlds before the step
};

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"SetNumber of a field",
       [](World&) {
         return Step{"Typ", {}, {SetNumber{FieldPath({}, 3, 4), NumberField::Typ, 12}}};
       }},
      {"SetNumber at the deepest nesting",
       [](World&) {
         return Step{"Besitz", {}, {SetNumber{Deepest(), NumberField::Besitz, -300}}};
       }},
      {"SetNumber on a player's map",
       [](World& w) {
         const MapRef anna{Player(w, 1)};
         return Step{"Anzahl", anna, {SetNumber{Below(anna, 2, 2, {0}), NumberField::Anzahl, -5}}};
       }},
      {"SetNumber on the map of the active player in no list",
       [](World& w) {
         const MapRef cora{w.AktiverSpieler};
         return Step{"Wert", cora, {SetNumber{Below(cora, 9, 9, {0}), NumberField::Wert, 77}}};
       },
       ActiveInNoList},
      {"Rename to 15 characters, and a child",
       [](World&) {
         Rename change;
         change.names.push_back({FieldPath({}, 3, 4), NameText("Ödland-Übergang"_cp)});
         change.names.push_back({Below({}, 3, 4, {0, 1}), NameText("")});
         return Step{"Name", {}, {std::move(change)}};
       }},
      {"Move to a neighbour",
       [](World&) {
         return Step{
             "Bewegung", {}, {Move{Below({}, 3, 4, {0}), FieldPath({}, 4, 4), kAtTheEnd, {}}}};
       }},
      {"Move into the sibling after it, found once it is out",
       [](World&) {
         return Step{"Bewegung", {}, {Move{Below({}, 7, 7, {0}), Below({}, 7, 7, {1}), 0, {}}}};
       }},
      {"Move with a position for each Objekt of the tree",
       [](World&) {
         return Step{
             "Zurück",
             {},
             {Move{Below({}, 3, 4, {0}), FieldPath({}, 6, 6), 0, {{1, 1}, {2, 2}, {3, 3}}}}};
       }},
      {"SetIds of 255 characters joined",
       [](World&) {
         return Step{"ID", {}, {SetIds{Below({}, 3, 4, {0}), LongestIds()}}};
       }},
      {"SetIds to none",
       [](World&) {
         return Step{"ID", {}, {SetIds{FieldPath({}, 3, 4), nullptr}}};
       }},
      {"SetIds with an empty ID at the end, which no key of the pool gives",
       [](World&) {
         return Step{"ID", {}, {SetIds{Below({}, 3, 4, {0, 0}), ParseIdText("Truppe|||")}}};
       }},
      {"Create of one Objekt",
       [](World& w) {
         return Step{"Neues Objekt", {}, {Create{FieldPath({}, 3, 4), kAtTheEnd, Made(w, "Neu")}}};
       }},
      {"Create of a tree with Objekte named as the closing record, at the front",
       [](World& w) {
         Objekt* made = Made(w, "0Objekt");
         Objekt& inner = Put(w, *made, {"Kiste"}, "0Objekt");
         Put(w, inner, {"Geld"}, "0Objekt");
         Put(w, *made, {"Geld"}, "Beutel");
         return Step{"Neues Objekt", {}, {Create{Below({}, 3, 4, {0}), 0, made}}};
       }},
      {"Destroy at the deepest nesting",
       [](World&) {
         return Step{std::string("Zerstörung"_cp), {}, {Destroy{Deepest()}}};
       }},
      {"SetPopulations of the first and the last cell",
       [](World&) {
         return Step{std::string("Bevölkerung"_cp),
                     {},
                     {SetPopulations{{}, {{0, 100}, {kColumns * kRows - 1, -7}, {0, 5}}}}};
       }},
      {"SwapFields of a player's map with a copy of the Master's",
       [](World& w) {
         Objekt* copy = AllocateObjekt();
         InitObjekt(*copy);
         CopyFull(*w.Master.at(3, 4), *copy, nullptr);
         const MapRef anna{Player(w, 1)};
         return Step{"Kopie", anna, {SwapFields{anna, {{CellIndex(3, 4), copy}}}}};
       }},
      {"SwapFields of a copy with an empty ID within its IDs, which no key of the pool gives",
       [](World& w) {
         Objekt* copy = AllocateObjekt();
         InitObjekt(*copy);
         CopyFull(*w.Master.at(3, 4), *copy, nullptr);
         // As the editor makes them: apart from the pool, on its loose lists.
         copy->Ids = ParseIdText("Feld||Ufer|");
         copy->Inhalt->Ids = ParseIdText("|Burg|");
         w.pool.loose.insert({copy->Ids, copy->Inhalt->Ids});
         const MapRef anna{Player(w, 1)};
         return Step{"Kopie", anna, {SwapFields{anna, {{CellIndex(3, 4), copy}}}}};
       }},
      {"AddPlayer with a fresh map",
       [](World& w) {
         return Step{
             "Neuer Spieler", {}, {AddPlayer{NewPlayer(w, "Dora", "Südmark"_cp, true), false}}};
       }},
      {"AddPlayer without a map, made active",
       [](World& w) {
         return Step{
             "Neuer Spieler", {}, {AddPlayer{NewPlayer(w, "Emil", "Bergland", false), true}}};
       }},
      {"AddPlayer with a map of its own, from the folder",
       [](World& w) {
         Spieler* dora = NewPlayer(w, "Dora", "Südmark"_cp, true);
         dora->mapFromFolder = true;
         dora->spielfeld.at(4, 4)->Typ = 6;
         Put(w, *dora->spielfeld.at(4, 4), {"Burg"}, "0Objekt");
         return Step{"Neuer Spieler", {}, {AddPlayer{dora, false}}};
       }},
      {"RemovePlayer",
       [](World&) {
         return Step{"Spieler weg", {}, {RemovePlayer{}}};
       }},
      {"Load of the Master with the players",
       [](World& w) {
         return Step{"Laden der Welt", {}, {LoadOf(w, {}, true)}};
       }},
      {"Load of a player's map",
       [](World& w) {
         const MapRef anna{Player(w, 1)};
         return Step{"Laden von Nordmark", anna, {LoadOf(w, anna, false)}};
       }},
      {"Load of the map of the active player in no list",
       [](World& w) {
         const MapRef cora{w.AktiverSpieler};
         return Step{"Laden von Westmark", cora, {LoadOf(w, cora, false)}};
       },
       ActiveInNoList},
      {"Several changes, each on what the ones before left",
       [](World& w) {
         Spieler* dora = NewPlayer(w, "Dora", "Südmark"_cp, true);
         const MapRef map{dora};
         Objekt* made = Made(w, "Neu");
         Put(w, *made, {"Geld"}, "Beutel");
         std::vector<Change> changes;
         changes.emplace_back(AddPlayer{dora, true});
         changes.emplace_back(SetNumber{FieldPath(map, 1, 1), NumberField::Typ, 4});
         changes.emplace_back(Destroy{Below({}, 7, 7, {0})});
         changes.emplace_back(SetNumber{Below({}, 7, 7, {0}), NumberField::Wert, 9});
         changes.emplace_back(Create{FieldPath(map, 1, 1), kAtTheEnd, made});
         changes.emplace_back(Rename{{{Below(map, 1, 1, {0, 0}), NameText("Schatz")}}});
         changes.emplace_back(RemovePlayer{});
         changes.emplace_back(RemovePlayer{});
         changes.emplace_back(SetNumber{Below({}, 3, 4, {0}), NumberField::Anzahl, 1});
         changes.emplace_back(LoadOf(w, {}, false));
         return Step{"Mehrere", {}, std::move(changes)};
       }},
  };
  return rows;
}

TEST(StepRecord, EveryKindWrittenOnOneWorldAndReadOnAnotherGivesTheSameWorld) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.name);
    Games games;
    World& a = games.a->world;
    World& b = games.b->world;
    if (row.setup) {
      row.setup(a);
      row.setup(b);
    }
    ASSERT_EQ(Snapshot(a), Snapshot(b));
    Step step = row.make(a);
    std::string bytes;
    WriteStepRecord(a, step.what, step.map, step.changes, bytes);
    const int place = PlaceOf(a, step.map);
    Record(a, games.a->history, step.what, step.map, std::move(step.changes));

    std::optional<StepRecord> read = ReadStepRecord(b, bytes);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->what, step.what);
    EXPECT_EQ(PlaceOf(b, read->map), place);
    for (Change& change : read->changes) {
      if (auto* load = std::get_if<Load>(&change)) {
        EXPECT_TRUE(load->cells.empty());
        EXPECT_EQ(load->players, nullptr);
        EXPECT_EQ(load->source, kSource);
        FillLoad(b, *load);
      }
    }
    Record(b, games.b->history, read->what, read->map, std::move(read->changes));
    EXPECT_EQ(Snapshot(a), Snapshot(b));
    // Taken back, both are the worlds they were built as again.
    Undo(a, games.a->history);
    Undo(b, games.b->history);
    EXPECT_EQ(Snapshot(a), Snapshot(b));
  }
}

// ---- Sizes ----

TEST(StepRecord, AFieldLevelStepIsAFewBytesAndANewObjektAboutOneMapRecord) {
  Games games;
  World& world = games.a->world;
  std::string bytes;
  WriteStepRecord(world, "Typ", {}, {SetNumber{FieldPath({}, 3, 4), NumberField::Typ, 300}}, bytes);
  // version, what, the step's map, one change: SetNumber of the Typ of (3,4) in the Master.
  EXPECT_EQ(bytes, std::string_view("\x01\x03Typ\x00\x01"
                                    "\x00\x00\x03\x04\x00\x01\x2C\x01",
                                    15));

  // The Objekt's record and the closing record of its empty children block.
  bytes.clear();
  Objekt* made = Made(world, "Neu");
  WriteStepRecord(world, "Neu", {}, {Create{FieldPath({}, 3, 4), kAtTheEnd, made}}, bytes);
  EXPECT_EQ(bytes.size(), 2 * kMapRecordSize + 14);
  ReleaseObjekt(made);
}

// ---- Damage ----

// What a read that must fail has to leave: the store, the pool and (when asked) the world as
// they were.
enum class Check { Store, World };

void ExpectNone(World& world, std::string_view bytes, const std::string& what,
                Check check = Check::World) {
  const std::size_t storeFree = StoreTotalFree();
  const std::size_t poolSize = world.pool.size;
  const std::size_t looseLists = world.pool.loose.size();
  const std::string snapshot = check == Check::World ? Snapshot(world) : "";
  EXPECT_FALSE(ReadStepRecord(world, bytes).has_value()) << what;
  EXPECT_EQ(StoreTotalFree(), storeFree) << what;
  EXPECT_EQ(world.pool.size, poolSize) << what;
  EXPECT_EQ(world.pool.loose.size(), looseLists) << what;
  if (check == Check::World) {
    EXPECT_EQ(Snapshot(world), snapshot) << what;
  }
}

// Gives back what a step read holds, as the history would when it lets go of it.
void Discard(StepRecord& step) {
  std::vector<RetiredPlayer> retired;
  for (Change& change : step.changes) ReleaseHeld(change, retired);
  for (const RetiredPlayer& r : retired) ReleaseSpieler(r.spieler);
}

std::string Written(const World& world, const std::vector<Change>& changes, MapRef map = {}) {
  std::string bytes;
  WriteStepRecord(world, "", map, changes, bytes);
  return bytes;
}

TEST(StepRecord, EveryCutOfARecordReadsAsNoneAndGivesBackWhatItMade) {
  Games games;
  World& world = games.a->world;
  World& other = games.b->world;
  Objekt* made = Made(other, "0Objekt");
  Put(other, Put(other, *made, {"Kiste"}, "0Objekt"), {"Geld", "Tragbar"});
  Objekt* copy = AllocateObjekt();
  InitObjekt(*copy);
  CopyFull(*other.Master.at(7, 7), *copy, nullptr);
  copy->Ids = ParseIdText("Feld||Ufer|");  // a list that reading makes apart from the pool
  other.pool.loose.insert(copy->Ids);
  Spieler* dora = NewPlayer(other, "Dora", "Südmark"_cp, true);
  Load load;
  load.source = kSource;
  std::vector<Change> changes;
  changes.emplace_back(SetNumber{Deepest(), NumberField::Typ, 7});
  changes.emplace_back(Rename{{{FieldPath({}, 3, 4), NameText("Ödland"_cp)}}});
  changes.emplace_back(Move{Below({}, 3, 4, {0}), Below({}, 7, 7, {2}), 1, {}});
  changes.emplace_back(SetIds{Below({}, 7, 7, {0}), ParseIdText("Neu|Krieger|")});
  changes.emplace_back(SetIds{Below({}, 7, 7, {1}), ParseIdText("Truppe|||")});
  changes.emplace_back(Create{Below({}, 7, 7, {1}), 0, made});
  changes.emplace_back(Destroy{Below({}, 7, 7, {0})});
  changes.emplace_back(SetPopulations{{}, {{5, 100}, {1000, 7}}});
  changes.emplace_back(SwapFields{MapRef{Player(world, 1)}, {{CellIndex(7, 7), copy}}});
  changes.emplace_back(AddPlayer{dora, true});
  changes.emplace_back(SetNumber{FieldPath({dora}, 1, 1), NumberField::Wert, 3});
  changes.emplace_back(RemovePlayer{});
  changes.emplace_back(std::move(load));
  const MapRef anna{Player(world, 1)};
  const std::string bytes = Written(world, changes, anna);
  // Where each change after the first begins: a cut past it reads that change with one more
  // tried before it, which has to be taken back. The world is compared around there; the
  // store and the pool after every cut.
  std::vector<std::size_t> starts;
  for (std::size_t k = 1; k < changes.size(); ++k) {
    starts.push_back(
        Written(world, {changes.begin(), changes.begin() + static_cast<long>(k)}, anna).size());
  }
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    const bool nearAStart = std::any_of(starts.begin(), starts.end(), [length](std::size_t s) {
      return length + 1 >= s && length <= s + 1;
    });
    ExpectNone(world, std::string_view(bytes).substr(0, length), "cut to " + std::to_string(length),
               nearAStart ? Check::World : Check::Store);
  }
  std::optional<StepRecord> whole = ReadStepRecord(world, bytes);
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(whole->changes.size(), changes.size());
  Discard(*whole);
  FreeTree(made);
  FreeTree(copy);
  ReleaseSpieler(dora);
}

// The bytes with one of them replaced.
std::string Patched(std::string bytes, std::size_t at, char value) {
  bytes.at(at) = value;
  return bytes;
}

// The changes of one record after those of another, as one step.
std::string Joined(const std::string& first, const std::string& second) {
  // Both are steps of one change with an empty what on the Master: the four bytes of their
  // start stand before the change.
  return std::string("\x01\x00\x00\x02", 4) + first.substr(4) + second.substr(4);
}

TEST(StepRecord, DamagedRecordsReadAsNone) {
  Games games;
  World& world = games.a->world;
  // Offsets in a record of one change with an empty what on the Master: the change's kind
  // byte at 4, then what the kind writes.
  const std::string number = Written(world, {SetNumber{FieldPath({}, 3, 4), NumberField::Typ, 1}});
  ASSERT_EQ(number, std::string("\x01\x00\x00\x01\x00\x00\x03\x04\x00\x01\x01\x00", 12));
  const std::string rename = Written(world, {Rename{{{FieldPath({}, 3, 4), NameText("Nord")}}}});
  const std::string ids = Written(world, {SetIds{FieldPath({}, 3, 4), ParseIdText("Krieger|")}});
  Objekt* made = Made(world, "0Objekt");
  Put(world, *made, {"Kiste"}, "Truhe");
  Put(world, *made, {"Kiste"}, "0Objekt");
  Put(world, *made, {"Kiste"}, "0Objekt");
  const std::string create = Written(world, {Create{FieldPath({}, 3, 4), kAtTheEnd, made}});
  FreeTree(made);
  Objekt* feld = AllocateObjekt();
  InitObjekt(*feld);
  const std::string swap = Written(world, {SwapFields{{}, {{0, feld}}}});
  const std::string swapBeyond = Written(world, {SwapFields{{}, {{kColumns * kRows, feld}}}});
  ReleaseObjekt(feld);
  Spieler* dora = NewPlayer(world, "Dora", "Nord", false);
  const std::string player = Written(world, {AddPlayer{dora, false}});
  ReleaseSpieler(dora);
  Load load;
  const std::string loadOnly = Written(world, {load});
  // The positions of a Create's Objekte named as the closing record: after the path (4 bytes)
  // and the index, the count 2, then 1 and 2 (the first child is named Truhe).
  ASSERT_EQ(create.substr(9, 4), std::string("\x00\x02\x01\x02", 4));
  ObjektPath tooDeep = Deepest();
  tooDeep.below.push_back(0);

  const std::vector<std::pair<std::string, std::string>> damaged = {
      {"version 0", Patched(number, 0, 0)},
      {"version 2", Patched(number, 0, 2)},
      {"what longer than the record", Patched(number, 1, 0x7F)},
      {"the step's map one past the list, whose active player is in it", Patched(number, 2, 3)},
      {"the step's map two past the list", Patched(number, 2, 4)},
      {"a change more than there are", Patched(number, 3, 2)},
      {"no change, and bytes after", Patched(number, 3, 0)},
      {"a byte after the last change", number + '\0'},
      {"a count longer than it needs", std::string("\x01\x00\x00\x81\x00", 5) + number.substr(4)},
      {"a count of ten bytes", std::string("\x01\x00\x00", 3) + std::string(9, '\x81') + '\x01'},
      {"a kind past the last", Patched(number, 4, 11)},
      {"column 0", Patched(number, 6, 0)},
      {"column 44", Patched(number, 6, 44)},
      {"row 0", Patched(number, 7, 0)},
      {"row 26", Patched(number, 7, 26)},
      {"a number field past Wert", Patched(number, 9, 4)},
      {"a position past the Inhalt", Written(world, {SetNumber{Below({}, 3, 4, {1, 2}), {}, 1}})},
      {"a path below the deepest nesting", Written(world, {SetNumber{tooDeep, {}, 1}})},
      {"a map without fields",
       Written(world, {SetNumber{FieldPath({Player(world, 2)}, 1, 1), {}, 1}})},
      {"a name of 16 characters", Patched(rename, 10, 16)},
      {"an ID of 9 characters", Patched(ids, 10, 9)},
      {"an ID with a bar", Patched(ids, 13, '|')},
      {"a Move of a field",
       Written(world, {Move{FieldPath({}, 3, 4), FieldPath({}, 4, 4), 0, {}}})},
      {"a Move into what is not there once the Objekt is out",
       Written(world, {Move{Below({}, 7, 7, {0}), Below({}, 7, 7, {2}), 0, {}}})},
      {"a Move with fewer positions than Objekte",
       Written(world, {Move{Below({}, 3, 4, {0}), FieldPath({}, 6, 6), 0, {{1, 1}, {2, 2}}}})},
      {"a Destroy of a field", Written(world, {Destroy{FieldPath({}, 3, 4)}})},
      {"a population past the last cell",
       Written(world, {SetPopulations{{}, {{kColumns * kRows, 1}}}})},
      {"a field past the last cell", swapBeyond},
      {"a field's record not sound", Patched(swap, 9 + 265, 21)},
      {"a tree with a closing record too many", swap + swap.substr(swap.size() - kMapRecordSize)},
      {"a named position past the tree", Patched(create, 12, 3)},
      {"named positions not ascending", Patched(create, 12, 1)},
      {"a named position whose record has a name", Patched(create, 11, 0)},
      {"a player's flag no writer sets", Patched(player, 5, 4)},
      {"a map form no writer makes", Patched(player, 5 + 1 + 5 + 5, 3)},
      {"a load's flag no writer sets", Patched(loadOnly, 6, 4)},
      {"a Load before another change", Joined(loadOnly, number)},
      {"RemovePlayer of an empty list",
       Written(world, {RemovePlayer{}, RemovePlayer{}, RemovePlayer{}})},
  };
  // The records they were made from read.
  for (const std::string* valid : {&number, &rename, &ids, &create, &swap, &player, &loadOnly}) {
    std::optional<StepRecord> read = ReadStepRecord(world, *valid);
    ASSERT_TRUE(read.has_value());
    Discard(*read);
  }
  for (const auto& [what, bytes] : damaged) ExpectNone(world, bytes, what);
}

}  // namespace
}  // namespace sl
