// Tests of what changed between two maps by comparing their trees: each kind of edit on a small
// world gives exactly its lines, a move is a move, the Objekte keep their identity through a
// rename, a retype or other IDs, and a realm is told only what its page shows of its own map;
// on random worlds, random edits of every kind between two closed turns list every field they
// changed and no other; the JSON is what the lines are.
#include "turns/changes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "screen/panel.h"
#include "storage/map_file.h"
#include "storage/player_file.h"
#include "support/world_builder.h"

namespace sl {
namespace {

World& world = test::TestWorld();

// The small world of the tests, on a map of its own: a Burg with warriors on C4, a ship on D4,
// a camouflaged troop of Südmark on E4 that looks like a village.
void Build(Spielfeld& map) {
  NewSpielfeld(world, map);
  Objekt& c4 = *map.at(3, 4);
  c4.Typ = 2;
  c4.Name = NameText("Heide");
  c4.Anzahl = 100;
  Objekt& burg = test::Put(c4, {"Gebäude"_cp}, {.Typ = 1, .Besitz = 1, .Name = "Nordburg"});
  test::Put(burg, {"Truppe", "Krieger"},
            {.Typ = 1, .Anzahl = 1200, .Besitz = 1, .Name = "Krieger"});
  test::Put(burg, {"Person", "Spion"}, {.Typ = 9, .Anzahl = 1, .Besitz = 1, .Name = "Spion"});
  Objekt& d4 = *map.at(4, 4);
  d4.Typ = 1;
  test::Put(d4, {"Truppe", "Schiffe"}, {.Typ = 4, .Anzahl = 3, .Besitz = 1, .Name = "Kogge"});
  Objekt& e4 = *map.at(5, 4);
  e4.Typ = 2;
  Objekt& troop =
      test::Put(e4, {"Truppe", "Reiter"}, {.Typ = 2, .Anzahl = 500, .Besitz = 2, .Name = "Schar"});
  test::Put(troop, {"Tarnung", "Gebäude"_cp}, {.Typ = 3, .Anzahl = 40, .Name = "Weiler"});
}

Objekt& Child(Objekt& container, std::size_t n) {
  Objekt* node = container.Inhalt;
  while (n-- > 0) node = node->next;
  return *node;
}

struct Case {
  const char* edit;
  std::function<void(Spielfeld&)> apply;
  std::vector<std::string> lines;
};

class ChangesTest : public testing::Test {
 protected:
  void SetUp() override {
    test::FreshWorld();
    test::AddPlayer("Anna", "Nordmark");
    test::AddPlayer("Bert", "Südmark"_cp);
  }
  void TearDown() override {
    ReleaseFields(before);
    ReleaseFields(now);
  }
  Spielfeld before;
  Spielfeld now;
};

TEST_F(ChangesTest, EachEditGivesExactlyItsLines) {
  const std::vector<Case> cases = {
      {"nothing", [](Spielfeld&) {}, {}},
      {"terrain and population",
       [](Spielfeld& m) {
         m.at(3, 4)->Typ = 6;
         m.at(3, 4)->Anzahl = 120;
       },
       {"C4 Feld (Terrain Tiefland → Hochland, Einwohner 100 → 120)"}},
      {"field's owner",
       [](Spielfeld& m) { m.at(4, 4)->Besitz = 2; },
       {"D4 Feld (Besitzer herrenlos → Südmark)"}},
      {"count",
       [](Spielfeld& m) { Child(*m.at(3, 4)->Inhalt, 0).Anzahl = 1450; },
       {"C4 Nordburg > Krieger (Anzahl 1200 → 1450)"}},
      {"rename",
       [](Spielfeld& m) { m.at(3, 4)->Inhalt->Name = NameText("Neuburg"); },
       {"C4 Neuburg (Name Nordburg → Neuburg)"}},
      {"retype", [](Spielfeld& m) { m.at(4, 4)->Inhalt->Typ = 5; }, {"D4 Kogge (Typ 4 → 5)"}},
      {"other IDs",
       [](Spielfeld& m) {
         Objekt& spion = Child(*m.at(3, 4)->Inhalt, 1);
         spion.Ids = nullptr;
         AddId(world.pool, spion, "Spion");
       },
       {"C4 Nordburg > Spion (IDs Person, Spion → Spion)"}},
      {"added",
       [](Spielfeld& m) { test::Put(*m.at(4, 4), {"Geld"}, {.Anzahl = 9, .Name = "Gold"}); },
       {"D4 neu: Gold"}},
      {"removed",
       [](Spielfeld& m) {
         Objekt& burg = *m.at(3, 4)->Inhalt;
         Objekt& spion = Child(burg, 1);
         RemoveChild(burg, spion);
         FreeSubtree(spion);
       },
       {"C4 weg: Nordburg > Spion"}},
      {"moved",
       [](Spielfeld& m) {
         Objekt& kogge = *m.at(4, 4)->Inhalt;
         RemoveChild(*m.at(4, 4), kogge);
         AddChild(*m.at(3, 4), kogge);
         kogge.parent = m.at(3, 4);
         SetSubtreePos(&kogge, 3, 4);
       },
       {"C4 Kogge von D4", "D4 Kogge nach C4"}},
  };
  for (const Case& c : cases) {
    Build(before);
    Build(now);
    c.apply(now);
    EXPECT_EQ(ChangeLines(CompareMaps(world, before, now)), c.lines) << c.edit;
    ReleaseFields(before);
    ReleaseFields(now);
  }
}

TEST_F(ChangesTest, ARealmIsToldWhatItsPageShowsAndNothingACamouflageHides) {
  const Ownership nordmark = OwnershipOf(world, "Nordmark");
  const std::vector<Case> cases = {
      // What the camouflage hides changes: the realm sees the same village.
      {"hidden count", [](Spielfeld& m) { m.at(5, 4)->Inhalt->Anzahl = 900; }, {}},
      {"hidden name", [](Spielfeld& m) { m.at(5, 4)->Inhalt->Name = NameText("Horde"); }, {}},
      // The look itself changes: that is what the realm sees, as the look.
      {"look's count",
       [](Spielfeld& m) { m.at(5, 4)->Inhalt->Inhalt->Anzahl = 60; },
       {"E4 Weiler (Anzahl 40 → 60)"}},
      // Inside a thing, and numbers no page shows, nothing is told.
      {"inside", [](Spielfeld& m) { Child(*m.at(3, 4)->Inhalt, 0).Anzahl = 1450; }, {}},
      {"value", [](Spielfeld& m) { m.at(4, 4)->Inhalt->Wert = 7; }, {}},
      {"terrain",
       [](Spielfeld& m) { m.at(5, 4)->Typ = 1; },
       {"E4 Feld (Terrain Tiefland → Wasser)"}},
  };
  for (const Case& c : cases) {
    Build(before);
    Build(now);
    c.apply(now);
    EXPECT_EQ(ChangeLines(CompareMaps(world, before, now, &nordmark)), c.lines) << c.edit;
    ReleaseFields(before);
    ReleaseFields(now);
  }
}

TEST_F(ChangesTest, ChangesAreFoundByTheirField) {
  Build(before);
  Build(now);
  now.at(1, 1)->Typ = 3;
  now.at(43, 25)->Typ = 3;
  const Changes changes = CompareMaps(world, before, now);
  ASSERT_EQ(changes.fields.size(), 2u);
  EXPECT_EQ(ChangesOn(changes, 1, 1), &changes.fields[0]);
  EXPECT_EQ(ChangesOn(changes, 43, 25), &changes.fields[1]);
  EXPECT_EQ(ChangesOn(changes, 3, 4), nullptr);
}

TEST_F(ChangesTest, SinceATurnTheMasterAndARealmAreComparedWithTheTurnsOwnFiles) {
  const test::ScratchDirectory dir{"changes"};
  Build(world.Master);
  Spieler& nordmark = *world.SpielerList;
  ASSERT_TRUE(SaveMap(world, kMasterBase, world.Master).ok());
  ASSERT_TRUE(SavePlayers(world).ok());
  const TurnClosed closed = CloseTurn();  // Nordmark had been shown nothing yet
  ASSERT_TRUE(closed.result.ok());

  world.Master.at(3, 4)->Inhalt->Name = NameText("Neuburg");
  Build(nordmark.spielfeld);
  for (std::size_t cell = 0; cell < nordmark.spielfeld.cells.size(); ++cell) {
    if (cell != CellIndex(4, 4)) nordmark.spielfeld.cells[cell]->Typ = 0;  // shown D4 alone
  }
  const ChangesSince master = ChangesSinceTurn(world, closed.turn);
  ASSERT_TRUE(master.result.ok());
  EXPECT_EQ(master.changes.since, 1);
  EXPECT_EQ(ChangeLines(master.changes),
            (std::vector<std::string>{"C4 Neuburg (Name Nordburg → Neuburg)"}));
  const ChangesSince realm = ChangesSinceTurn(world, closed.turn, &nordmark);
  ASSERT_TRUE(realm.result.ok());
  EXPECT_EQ(
      ChangeLines(realm.changes),
      (std::vector<std::string>{"D4 Feld (Terrain Terra Inkognita → Wasser)", "D4 neu: Kogge"}));

  // A turn whose map cannot be read says so.
  KeptTurn gone = closed.turn;
  gone.folder += "-weg";
  EXPECT_FALSE(ChangesSinceTurn(world, gone).result.ok());
}

// --- Random worlds and random edits -------------------------------------------------------

// Few names and IDs, so that many Objekte look alike and the matching is put to the test.
constexpr const char* kNames[] = {"Krieger", "Reiter", "Kogge", "Burg", "Gold", ""};
constexpr const char* kIds[] = {"Truppe", "Krieger", "Reiter", "Schiffe", "Geld"};

struct RandomWorld {
  explicit RandomWorld(unsigned seed) : random(seed) {}
  std::mt19937 random;

  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
  const char* name() { return kNames[below(static_cast<int>(std::size(kNames)))]; }
  void giveIds(Objekt& o) {
    o.Ids = nullptr;
    const int count = below(3);
    for (int i = 0; i < count; ++i) AddId(world.pool, o, kIds[below(5)]);
  }
  Objekt& add(Objekt& container) {
    Objekt& o = test::Put(container, {},
                          {.Typ = static_cast<std::int16_t>(1 + below(9)),
                           .Anzahl = static_cast<std::int16_t>(below(3) * 100),
                           .Wert = static_cast<std::int16_t>(below(2)),
                           .Besitz = static_cast<std::uint8_t>(below(3)),
                           .Name = name()});
    giveIds(o);
    return o;
  }
  // Terrain and up to three Objekte, some with Objekte inside, on the first fields of the map.
  void build(Spielfeld& map) {
    for (std::size_t cell = 0; cell < 120; ++cell) {
      Objekt& feld = *map.cells[cell];
      feld.Typ = static_cast<std::int16_t>(1 + below(8));
      feld.Anzahl = static_cast<std::int16_t>(below(2) * 50);
      const int things = below(4);
      for (int i = 0; i < things; ++i) {
        Objekt& o = add(feld);
        if (below(3) == 0) add(o);
      }
    }
  }
  // Every Objekt of the first fields, each before what it holds.
  static std::vector<Objekt*> all(Spielfeld& map) {
    std::vector<Objekt*> found;
    for (std::size_t cell = 0; cell < 120; ++cell) {
      WalkList(map.cells[cell]->Inhalt, [&found](const Objekt& o, std::size_t) {
        found.push_back(const_cast<Objekt*>(&o));
        return true;
      });
    }
    return found;
  }
  Objekt& anyField(Spielfeld& map) { return *map.cells[static_cast<std::size_t>(below(120))]; }
  // One edit of a kind chosen at random: a field's terrain, name, owner or population; an
  // Objekt renamed, recounted, revalued, given to another owner, retyped, given other IDs,
  // added, removed, moved to another field or into an Objekt there.
  void edit(Spielfeld& map) {
    std::vector<Objekt*> objekte = all(map);
    if (objekte.empty()) return;
    Objekt& some = *objekte[static_cast<std::size_t>(below(static_cast<int>(objekte.size())))];
    switch (below(13)) {
      case 0:
        anyField(map).Typ = static_cast<std::int16_t>(1 + below(8));
        break;
      case 1:
        anyField(map).Name = NameText(name());
        break;
      case 2:
        anyField(map).Besitz = static_cast<std::uint8_t>(below(3));
        break;
      case 3:
        anyField(map).Anzahl = static_cast<std::int16_t>(below(4) * 25);
        break;
      case 4:
        some.Name = NameText(name());
        break;
      case 5:
        some.Anzahl = static_cast<std::int16_t>(some.Anzahl + 1 + below(50));
        break;
      case 6:
        some.Wert = static_cast<std::int16_t>(below(3));
        break;
      case 7:
        some.Besitz = static_cast<std::uint8_t>(below(3));
        break;
      case 8:
        some.Typ = static_cast<std::int16_t>(1 + below(9));
        break;
      case 9:
        giveIds(some);
        break;
      case 10:
        add(below(2) == 0 ? anyField(map) : some);
        break;
      case 11:
        RemoveChild(*some.parent, some);
        FreeSubtree(some);
        break;
      default: {
        Objekt& field = anyField(map);
        if (field.x == some.x && field.y == some.y) break;
        // To the field itself, or into the first Objekt there.
        Objekt& to = field.Inhalt != nullptr && below(2) == 0 ? *field.Inhalt : field;
        RemoveChild(*some.parent, some);
        AddChild(to, some);
        some.parent = &to;
        SetSubtreePos(&some, field.x, field.y);
        break;
      }
    }
  }
};

// Everything of a field's tree, in order: two fields are the same exactly when these are.
std::string Everything(const Objekt& feld) {
  std::string all;
  const auto add = [&all](const Objekt& o, std::size_t level) {
    all += std::to_string(level) + ":" + std::to_string(o.Typ) + "," + std::string(o.Name.view()) +
           "," + std::to_string(o.Besitz) + "," + std::to_string(o.Anzahl) + "," +
           std::to_string(o.Wert) + "," + std::string(JoinIds(o.Ids).view()) + ";";
    return true;
  };
  add(feld, 0);
  WalkList(feld.Inhalt, [&add](const Objekt& o, std::size_t level) { return add(o, level + 1); });
  return all;
}

TEST_F(ChangesTest, RandomEditsBetweenTwoTurnsListEveryChangedFieldAndNoOther) {
  for (const unsigned seed : {1U, 2U, 3U, 4U, 5U, 6U, 7U, 8U}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    test::FreshWorld();
    test::AddPlayer("Anna", "Nordmark");
    test::AddPlayer("Bert", "Südmark"_cp);
    const test::ScratchDirectory dir{"changes-random"};
    RandomWorld random(seed);
    random.build(world.Master);
    // Beyond the fields the edits reach, one Objekt like no other, which moves.
    Objekt& from = *world.Master.cells[200];
    Objekt& to = *world.Master.cells[300];
    Objekt& wanderer = test::Put(from, {"Person", "Wanderer"}, {.Typ = 4, .Name = "Wanderer"});
    ASSERT_TRUE(SaveMap(world, kMasterBase, world.Master).ok());
    ASSERT_TRUE(SavePlayers(world).ok());
    const TurnClosed first = CloseTurn();
    ASSERT_TRUE(first.result.ok());
    std::vector<std::string> was;
    for (const Objekt* feld : world.Master.cells) was.push_back(Everything(*feld));

    const int edits = 1 + random.below(40);
    for (int i = 0; i < edits; ++i) random.edit(world.Master);
    RemoveChild(from, wanderer);
    AddChild(to, wanderer);
    wanderer.parent = &to;
    SetSubtreePos(&wanderer, to.x, to.y);
    ASSERT_TRUE(SaveMap(world, kMasterBase, world.Master).ok());
    ASSERT_TRUE(CloseTurn().result.ok());

    const ChangesSince since = ChangesSinceTurn(world, first.turn);
    ASSERT_TRUE(since.result.ok());
    std::set<std::size_t> changed;
    for (std::size_t cell = 0; cell < world.Master.cells.size(); ++cell) {
      if (Everything(*world.Master.cells[cell]) != was[cell]) changed.insert(cell);
    }
    std::set<std::size_t> listed;
    for (const FieldChanges& field : since.changes.fields) {
      listed.insert(CellIndex(field.x, field.y));
      EXPECT_FALSE(field.field.empty() && field.objekte.empty());
    }
    EXPECT_EQ(listed, changed) << edits << " edits";
    // The list is in the order of the cells, and each change is one line.
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
    std::size_t count = 0;
    for (const FieldChanges& field : since.changes.fields) {
      count += (field.field.empty() ? 0 : 1) + field.objekte.size();
    }
    const std::vector<std::string> lines = ChangeLines(since.changes);
    EXPECT_EQ(lines.size(), count);
    // A move is a move among all the other edits.
    const std::string at = PositionLabel(from.x, from.y);
    const std::string there = PositionLabel(to.x, to.y);
    EXPECT_NE(std::find(lines.begin(), lines.end(), at + " Wanderer nach " + there), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), there + " Wanderer von " + at), lines.end());
  }
}

TEST_F(ChangesTest, TheJsonHoldsWhatTheLinesSayEscaped) {
  Changes changes;
  changes.since = 3;
  EXPECT_EQ(ChangesJson(changes), "{\"seit\": 3, \"aus\": \"vergleich\", \"felder\": []}\n");
  changes.source = ChangesSource::Journal;
  changes.fields.push_back(
      {3,
       4,
       {{"Name", "Heide", "Moor \"Süd\\\""}},
       {{ObjektChangeKind::MovedAway, "Kogge", 4, 4, {}},
        {ObjektChangeKind::Changed, "Burg > Krieger", 0, 0, {{"Anzahl", "1200", "1450"}}}}});
  changes.fields.push_back({4,
                            4,
                            {},
                            {{ObjektChangeKind::MovedHere, "Kogge", 3, 4, {}},
                             {ObjektChangeKind::Added, "Gold", 0, 0, {}},
                             {ObjektChangeKind::Removed, "Spion", 0, 0, {}}}});
  EXPECT_EQ(ChangesJson(changes),
            "{\"seit\": 3, \"aus\": \"journal\", \"felder\": [\n"
            "  {\"pos\": \"C4\", \"feld\": [{\"was\": \"Name\", \"vorher\": \"Heide\", "
            "\"nachher\": \"Moor \\\"Süd\\\\\\\"\"}], \"objekte\": [{\"art\": \"fort\", "
            "\"pfad\": \"Kogge\", \"nach\": \"D4\"}, {\"art\": \"geändert\", \"pfad\": "
            "\"Burg > Krieger\", \"werte\": [{\"was\": \"Anzahl\", \"vorher\": \"1200\", "
            "\"nachher\": \"1450\"}]}]},\n"
            "  {\"pos\": \"D4\", \"feld\": [], \"objekte\": [{\"art\": \"her\", \"pfad\": "
            "\"Kogge\", \"von\": \"C4\"}, {\"art\": \"neu\", \"pfad\": \"Gold\"}, {\"art\": "
            "\"weg\", \"pfad\": \"Spion\"}]}\n"
            "]}\n");
}

}  // namespace
}  // namespace sl
