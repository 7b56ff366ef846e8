// Tests of the history: random steps on random worlds taken back and done again give back
// every state exactly, the budget lets the oldest steps go, and the revisions say which files
// are unsaved.
#include "editing/history.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "editing/editor.h"
#include "modes/copy_mode.h"
#include "platform/memory.h"
#include "screen/panel.h"
#include "storage/map_file.h"
#include "storage/player_file.h"
#include "support/world_builder.h"

namespace sl {
namespace {

// Puts one shared world and one shared history through recorded steps, then checks by whole-state
// strings, counts and pointers what undoing and redoing them leaves behind. A test begins by
// renewing the world, directly or through RandomWorld, and then works on these two references. In
// the random test, RandomStep picks a map and paths into it and hands a change to Record, while
// Snapshot turns the result into a string that can be compared later. The smaller tests each pin
// down one rule: released records, the budget, unsaved names, the active player and paths.
World& world = test::TestWorld();
History& history = test::TestHistory();

using test::MasterFeld;
using test::Put;

// Everything a save would write: the Master, the players, and each player's map (those of the
// list, and the active player's where it is not in the list), with who is active.
std::string Snapshot() {
  std::string all = MapFileBytes(world, world.Master) + "|" + PlayerFileBytes(world) + "|";
  bool activeListed = false;
  for (const Spieler* s = world.SpielerList; s != nullptr; s = s->next) {
    all += HasSpielfeld(*s) ? MapFileBytes(world, s->spielfeld) : "-";
    // The active player is marked with "*" and the others with "|", so two states that differ only
    // in who is active still give different strings.
    all += s == world.AktiverSpieler ? "*" : "|";
    activeListed = activeListed || s == world.AktiverSpieler;
  }
  // An active player outside the list would be missed by the loop above, and a wrong undo on that
  // map would go unnoticed.
  if (world.AktiverSpieler != nullptr && !activeListed) {
    all += "active:" + MapFileBytes(world, world.AktiverSpieler->spielfeld);
  }
  return all;
}

// Gives 0 to below - 1. The bound must be at least 1, because of the modulo, and at most 256,
// because the result is cut to eight bits.
std::uint8_t Pick(std::mt19937& random, int below) {
  return static_cast<std::uint8_t>(random() % static_cast<unsigned>(below));
}

// Hangs up to three random Objekte into the container at depth 0 and up to two at greater depths,
// then does the same for each new one. Recursion ends at depth 3, so a start at 0 gives at most
// four levels and a start at 2 at most two.
void GrowTree(std::mt19937& random, Objekt& container, int depth) {
  for (int n = Pick(random, depth == 0 ? 4 : 3); n > 0; --n) {
    static const std::vector<std::vector<std::string_view>> kinds = {
        {"Krieger", "Truppe"}, {"Spion", "Person", "Truppe"}, {"Burg", "Gebäude"_cp},
        {"Geld", "Tragbar"},   {"Tarnung", "Hidden"},         {"Wahlding"}};
    const auto& ids = kinds[Pick(random, static_cast<int>(kinds.size()))];
    Objekt* o = AllocateObjekt();
    InitObjekt(*o);
    for (const std::string_view id : ids) AddId(world.pool, *o, id);
    o->Typ = Pick(random, 14);
    o->Anzahl = static_cast<std::int16_t>(random() % 500);
    o->Wert = static_cast<std::int16_t>(random() % 50);
    o->Besitz = Pick(random, 4);
    // The position is handed down from the container, so a whole tree carries the coordinates of
    // its field. The move in RandomStep reads them from nested Objekte to find the neighbouring
    // field.
    o->x = container.x;
    o->y = container.y;
    o->parent = &container;
    AddChild(container, *o);
    if (depth < 3) GrowTree(random, *o, depth + 1);
  }
}

// A world of two players with maps, trees on a third of the fields, some terrain.
void RandomWorld(std::mt19937& random) {
  test::FreshWorld();
  Spieler& anna = test::AddPlayer("Anna", "Nordmark");
  test::AddPlayer("Bert", "Ostmark");
  world.AktiverSpieler = &anna;
  // Trees are grown on the Master only; the players' maps get content later, through steps such as
  // the copy or a load.
  for (Objekt* feld : world.Master.cells) {
    feld->Typ = Pick(random, 16);
    feld->Besitz = Pick(random, 3);
    if (Pick(random, 3) == 0) GrowTree(random, *feld, 0);
  }
}

// A random path to an Objekt of the map: its field, or something below it; none when no field
// holds anything to be found.
std::optional<ObjektPath> RandomPath(std::mt19937& random, MapRef map, bool belowAField) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    ObjektPath at = FieldPath(map, 1 + Pick(random, kColumns), 1 + Pick(random, kRows));
    const Objekt* o = MapOf(world, map).at(at.x, at.y);
    while (o->Inhalt != nullptr && (Pick(random, 2) == 0 || (belowAField && at.below.empty()))) {
      int count = 0;
      for (const Objekt* n = o->Inhalt; n != nullptr; n = n->next) ++count;
      const int index = Pick(random, count);
      at.below.push_back(static_cast<std::uint16_t>(index));
      const Objekt* node = o->Inhalt;
      for (int i = 0; i < index; ++i) node = node->next;
      o = node;
    }
    if (!belowAField || !at.below.empty()) return at;
  }
  return std::nullopt;
}

// Two times in three this is the Master, which an empty MapRef stands for; otherwise it is the
// active player's map, if there is an active player.
MapRef RandomMap(std::mt19937& random) {
  if (Pick(random, 3) != 0 || world.AktiverSpieler == nullptr) return MapRef{};
  return MapRef{world.AktiverSpieler};
}

// One random step of each kind the workbench makes.
void RandomStep(std::mt19937& random) {
  const MapRef map = RandomMap(random);
  const auto anywhere = RandomPath(random, map, false);
  const auto below = RandomPath(random, map, true);
  // Draws from -35000 to 34999, beyond what 16 bits hold, so the cast wraps at both ends: 34999
  // becomes -30537. That way the extreme values of the number fields turn up too.
  const auto number = [&random] {
    return static_cast<std::int16_t>(static_cast<int>(random() % 70000) - 35000);
  };
  switch (Pick(random, 11)) {
    case 0:
      Record(world, history, "Zahl", map,
             {SetNumber{*anywhere, static_cast<NumberField>(Pick(random, 4)), number()}});
      break;
    case 1: {
      const ObjektPath at = *anywhere;
      Rename change;
      change.names.push_back({at, NameText("7")});
      // Only a field itself brings in the further names from BlockNames; a nested Objekt is
      // renamed alone.
      if (at.below.empty()) {
        for (const BlockName& b : BlockNames(at.x, at.y, "7")) {
          change.names.push_back({FieldPath(map, b.x, b.y), b.name});
        }
      }
      Record(world, history, "Name", map, {std::move(change)});
      break;
    }
    case 2: {
      // A step may end without recording anything, here when nothing was found to move or the
      // neighbour lies off the map. The random test allows for this by looking at the size of the
      // history.
      if (!below) break;
      const ObjektPath from = *below;
      const Objekt& o = Find(world, from);
      const auto d = static_cast<std::uint8_t>(1 + Pick(random, 6));
      const std::uint8_t nx = NeighbourX(o.x, o.y, d);
      const std::uint8_t ny = NeighbourY(o.x, o.y, d);
      // Coordinates start at 1, so a 0 means there is no neighbour in that direction.
      if (nx == 0 || ny == 0) break;
      Record(world, history, "Bewegung", map, {Move{from, FieldPath(map, nx, ny), kAtTheEnd, {}}});
      break;
    }
    case 3: {
      const ObjektPath at = *anywhere;
      Record(world, history, "ID", map,
             {SetIds{at, ParseIdText("Neu|" + JoinIds(Find(world, at).Ids).str())}});
      break;
    }
    case 4: {
      const ObjektPath parent = *anywhere;
      Objekt* made = AllocateObjekt();
      InitObjekt(*made);
      AddId(world.pool, *made, "Wahlding");
      // The position must be set before GrowTree runs, since the children copy it from their
      // container.
      made->x = Find(world, parent).x;
      made->y = Find(world, parent).y;
      GrowTree(random, *made, 2);
      Record(world, history, "Neu", map, {Create{parent, kAtTheEnd, made}});
      break;
    }
    case 5:
      if (below) Record(world, history, "Weg", map, {Destroy{*below}});
      break;
    case 6: {
      SetPopulations change{map, {}};
      for (int i = Pick(random, 40); i > 0; --i) {
        // The same field can be drawn twice in one step with different values; taking the step
        // back must still return to the value before the first of them.
        change.fields.push_back({static_cast<std::uint16_t>(random() % (kColumns * kRows)),
                                 static_cast<std::int16_t>(random() % 9000)});
      }
      Record(world, history, "Seed", map, {std::move(change)});
      break;
    }
    case 7: {
      // Return in the copy mode: the field whole, and what is seen around it.
      Spieler* anna = world.AktiverSpieler;
      if (anna == nullptr) break;
      const int x = 1 + Pick(random, kColumns);
      const int y = 1 + Pick(random, kRows);
      Objekt* copy = AllocateObjekt();
      InitObjekt(*copy);
      CopyFull(*world.Master.at(x, y), *copy, nullptr);
      // This step always goes to the active player's map, whichever map was drawn at the top.
      SwapFields change{MapRef{anna}, {{CellIndex(x, y), copy}}};
      for (const auto& f :
           RevealedFields(world.Master, anna->spielfeld, static_cast<std::uint8_t>(x),
                          static_cast<std::uint8_t>(y), 4, OwnershipOf(world, anna->Reich.view()),
                          CellIndex(x, y))) {
        change.fields.push_back(f);
      }
      Record(world, history, "Kopie", change.map, {std::move(change)});
      break;
    }
    case 8: {
      // Every such step uses the same names, so the list can come to hold several players with the
      // realm "Neuland".
      Spieler* spieler = AllocateSpieler();
      spieler->Name = "Neu";
      spieler->Reich = "Neuland";
      NewSpielfeld(world, spieler->spielfeld);
      Record(world, history, "Spieler", MapRef{}, {AddPlayer{spieler, false}});
      break;
    }
    case 9: {
      // A load: the map as it is now, read back, over a map changed since.
      LoadedMap loaded;
      const std::string bytes = MapFileBytes(world, MapOf(world, map));
      // A failed ASSERT leaves only this function; the calling test goes on with its next step.
      ASSERT_TRUE(
          ParseMap(world.pool,
                   std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                   loaded)
              .ok());
      // Makes the loaded map differ from the present one, unless this field already had Typ 9.
      loaded.fields[5]->Typ = 9;
      Load change;
      change.map = map;
      change.cells.assign(loaded.fields.begin(), loaded.fields.end());
      change.fromFolder = true;
      if (map.owner == nullptr && Pick(random, 2) == 0) {
        // with a player list of its own
        change.withPlayers = true;
        Spieler* other = AllocateSpieler();
        other->Reich = "Fremd";
        change.players = other;
      }
      Record(world, history, "Laden", map, {std::move(change)});
      break;
    }
    default: {
      // Several changes as one step, as the restore of recovery copies makes them.
      if (!below) break;
      // The order matters both ways. Destroy comes last because removing an Objekt first could
      // invalidate the other path. Undo has to run backwards: an Anzahl of 7 goes to 1 and then 2,
      // and only 2, 1, 7 restores it, while undoing from the front would end at 1.
      Record(world, history, "Mehrere", map,
             {SetNumber{*anywhere, NumberField::Anzahl, 1},
              SetNumber{*anywhere, NumberField::Anzahl, 2}, Destroy{*below}});
      break;
    }
  }
}

TEST(History, RandomStepsTakenBackAndDoneAgainGiveBackEveryStateExactly) {
  for (unsigned seed = 1; seed <= 4; ++seed) {
    std::mt19937 random(seed);
    RandomWorld(random);
    const std::string start = Snapshot();
    constexpr int kSteps = 50;
    // The state after each step that is still in the history, by its position.
    std::vector<std::string> states{start};
    for (int i = 0; i < kSteps; ++i) {
      RandomStep(random);
      // Keeps states one longer than the done steps, with states[n] being the world after n steps.
      // A step that recorded nothing leaves the sizes matching and adds no state.
      if (history.done.size() + 1 != states.size()) states.push_back(Snapshot());
    }
    const std::string end = Snapshot();
    const std::size_t steps = history.done.size();
    ASSERT_EQ(states.size(), steps + 1) << "seed " << seed;

    // Back and forth at random, each position giving its own state.
    std::size_t at = steps;
    // The position moves only when Undo or Redo reports a step, so it stays between 0 and steps,
    // and a call at either end must leave the world unchanged.
    for (int i = 0; i < 60; ++i) {
      if (Pick(random, 2) == 0) {
        if (Undo(world, history)) --at;
      } else if (Redo(world, history)) {
        ++at;
      }
      ASSERT_EQ(Snapshot(), states[at]) << "seed " << seed << ", position " << at;
    }
    while (Undo(world, history)) {
    }
    EXPECT_EQ(Snapshot(), start) << "seed " << seed << ": everything undone";
    EXPECT_FALSE(Undo(world, history).has_value());
    while (Redo(world, history)) {
    }
    EXPECT_EQ(Snapshot(), end) << "seed " << seed << ": everything done again";
    EXPECT_FALSE(Redo(world, history).has_value());
  }
}

TEST(History, ANewStepForgetsWhatWasUndoneAndGivesItsRecordsBack) {
  test::FreshWorld();
  Put(Put(MasterFeld(2, 2), {"Truppe"}), {"Person"});  // the lists pooled before counting
  const std::size_t before = StoreTotalFree();
  Objekt* made = AllocateObjekt();
  InitObjekt(*made);
  AddId(world.pool, *made, "Truppe");
  Put(*made, {"Person"});
  Record(world, history, "Neu", MapRef{}, {Create{FieldPath({}, 3, 3), kAtTheEnd, made}});
  ASSERT_TRUE(Undo(world, history).has_value());
  EXPECT_EQ(MasterFeld(3, 3).Inhalt, nullptr);
  Record(world, history, "Typ", MapRef{}, {SetNumber{FieldPath({}, 4, 4), NumberField::Typ, 3}});
  EXPECT_FALSE(Redo(world, history).has_value());
  ClearHistory(world, history);
  EXPECT_EQ(StoreTotalFree(), before);
}

TEST(History, TheOldestStepsLeaveWhenTheBudgetIsFull) {
  test::FreshWorld();
  const auto typ = [](int i) {
    Record(world, history, "Typ", MapRef{},
           {SetNumber{FieldPath({}, 1 + i % kColumns, 1), NumberField::Typ,
                      static_cast<std::int16_t>(1 + i)}});
  };
  typ(0);
  const std::size_t oneStep = history.bytes;
  // The exact count of 1200 relies on each of these steps costing as many bytes as the first. Of
  // the 3000 steps, numbers 0 to 1799 then leave and 1800 to 2999 stay.
  history.budget = 1200 * oneStep;
  for (int i = 1; i < 3000; ++i) typ(i);
  EXPECT_LE(history.bytes, history.budget);
  EXPECT_EQ(history.done.size(), 1200u);
  while (Undo(world, history)) {
  }
  // The 1800 oldest steps are gone: A1 keeps what the last of them on it gave it.
  const int lastGone = (1800 - 1) / kColumns * kColumns;
  EXPECT_EQ(MasterFeld(1, 1).Typ, 1 + lastGone);
}

TEST(History, AFileIsUnsavedUntilSavedAndSavedAgainWhenUndoneBackToIt) {
  test::FreshWorld();
  Spieler& anna = test::AddPlayer("Anna", "Nordmark");
  EXPECT_TRUE(UnsavedNames(world, history).empty());
  const auto typ = [&](MapRef map, std::int16_t value) {
    Record(world, history, "Typ", map, {SetNumber{FieldPath(map, 1, 1), NumberField::Typ, value}});
  };
  typ(MapRef{}, 1);
  EXPECT_EQ(UnsavedNames(world, history), std::vector<std::string>{"Welt"});
  typ(MapRef{&anna}, 2);
  EXPECT_EQ(UnsavedNames(world, history), (std::vector<std::string>{"Welt", "Nordmark"}));
  // A null owner means the Master here, so the player's map stays unsaved.
  MarkSaved(history, nullptr);
  EXPECT_EQ(UnsavedNames(world, history), std::vector<std::string>{"Nordmark"});
  Undo(world, history);  // Anna's change
  EXPECT_TRUE(UnsavedNames(world, history).empty());
  // Going back past the saved state makes the file unsaved again, because the file still contains
  // the step that was taken back.
  Undo(world, history);  // the Master's, which was saved
  EXPECT_EQ(UnsavedNames(world, history), std::vector<std::string>{"Welt"});
  Redo(world, history);
  EXPECT_TRUE(UnsavedNames(world, history).empty());
  // The player list counts towards "Welt", so a change to it marks that file and no player's map.
  Record(world, history, "Spieler", MapRef{}, {RemovePlayer{}});  // the player list changes
  EXPECT_EQ(UnsavedNames(world, history), std::vector<std::string>{"Welt"});
}

// The Master's file as a save or a load leaves it, named by its bytes: here the Typ of A1,
// the only number the paths change. "a" and "b" set a Typ never set before, "S" saves, "L" loads
// the file (a step, as a load is), "Z" and "Y" take back and do again; after each, whether the
// Master is unsaved ('u') or not ('.').
TEST(History, AStateLastSavedOrLoadedCountsAsSavedWhateverTheWayBackToIt) {
  const struct {
    const char* path;
    const char* unsaved;
    bool stamped = true;  // false: saves and loads without a stamp, only their revision counts
  } cases[] = {
      {"aZY", "u.u"},
      // Undoing the load leaves a world the file does not hold.
      {"LaZZY", ".u.u."},
      // Back through a second load of the file to the first.
      {"LaLZZ", ".u.u."},
      // A load of the file just saved, taken back.
      {"aSLZ", "u..."},
      {"LaSZY", ".u.u."},
      {"LaSZSYZ", ".u.u.u."},
      {"aSZbZY", "u.uuuu"},
      {"LaSLZZ", ".u...u"},
      {"aSLZ", "u..u", false},
  };
  for (const auto& c : cases) {
    test::FreshWorld();
    const auto typ = [] { return MasterFeld(1, 1).Typ; };
    const auto set = [](int value) {
      Record(world, history, "Typ", MapRef{},
             {SetNumber{FieldPath({}, 1, 1), NumberField::Typ, static_cast<std::int16_t>(value)}});
    };
    int next = 0;
    int file = 0;
    std::string unsaved;
    for (const char* op = c.path; *op != '\0'; ++op) {
      switch (*op) {
        case 'a':
        case 'b':
          set(++next);
          break;
        case 'S':
          file = typ();
          MarkSaved(history, nullptr, c.stamped ? std::to_string(file) : "");
          break;
        case 'L':
          set(file);
          MarkSaved(history, nullptr, c.stamped ? std::to_string(file) : "");
          break;
        case 'Z':
          Undo(world, history);
          break;
        case 'Y':
          Redo(world, history);
          break;
        default:
          FAIL() << *op;
      }
      unsaved += IsUnsaved(history, nullptr) ? 'u' : '.';
    }
    EXPECT_EQ(unsaved, c.unsaved) << c.path << (c.stamped ? "" : " without stamps");
  }
}

TEST(History, TakingBackANewPlayerWhoIsActiveLeavesNoActivePlayer) {
  test::FreshWorld();
  Spieler* spieler = AllocateSpieler();
  spieler->Reich = "Nordmark";
  NewSpielfeld(world, spieler->spielfeld);
  Record(world, history, "Spieler", MapRef{}, {AddPlayer{spieler, false}});
  // The player becomes active after the step was recorded and outside the history, so Undo has to
  // notice it at the time it runs, or the world would keep pointing at a player no longer in the
  // list.
  world.AktiverSpieler = spieler;
  Undo(world, history);
  EXPECT_EQ(world.SpielerList, nullptr);
  EXPECT_EQ(world.AktiverSpieler, nullptr);
  Redo(world, history);
  // Compares pointers: redoing must bring back the same Spieler, not a copy, or pointers held
  // elsewhere would no longer match.
  EXPECT_EQ(world.SpielerList, spieler);
  EXPECT_EQ(world.AktiverSpieler, spieler);  // active again, as it was when taken off
}

TEST(ObjektPath, FindsAndNamesEveryObjektOfAMapByWhereItStands) {
  test::FreshWorld();
  Objekt& burg = Put(MasterFeld(7, 3), {"Burg", "Gebäude"_cp});
  Put(burg, {"Krieger", "Truppe"});
  Objekt& spion = Put(burg, {"Spion", "Person", "Truppe"});
  const ObjektPath at = *PathOf(world, MapRef{}, spion);
  EXPECT_EQ(at.x, 7);
  EXPECT_EQ(at.y, 3);
  // The castle is the field's first child, and the spy comes second in it after the warrior, hence
  // 0 and then 1. Find must lead back to the same Objekt, and ParentPath to the castle.
  EXPECT_EQ(at.below, (std::vector<std::uint16_t>{0, 1}));
  EXPECT_EQ(&Find(world, at), &spion);
  EXPECT_EQ(&Find(world, ParentPath(at)), &burg);
  EXPECT_EQ(&Find(world, FieldPath({}, 7, 3)), &MasterFeld(7, 3));
  // Hangs in no map, so there is no path to give, and PathOf must answer with none.
  Objekt loose;
  InitObjekt(loose);
  EXPECT_FALSE(PathOf(world, MapRef{}, loose).has_value());
}

}  // namespace
}  // namespace sl
