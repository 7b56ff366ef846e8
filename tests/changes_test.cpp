// Tests of what changed between two maps by comparing their trees: each kind of edit on a small
// world gives exactly its lines, a move is a move, the Objekte keep their identity through a
// rename, a retype or other IDs, and a realm is told only what its page shows of its own map.
#include "turns/changes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace sl
