// Tests of the Spielfeld grid, the players and the world-wide state: the world reset, fresh
// grids, owner labels and the lookup of players by number.
#include "world/spielfeld.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/world_builder.h"

namespace sl {
namespace {

// The world (and history) these tests build and work on.
World& world = test::TestWorld();

TEST(ResetWorld, LeavesAMasterOfFreshFieldsAndNoPlayers) {
  test::FreshWorld();
  // Some state of an earlier world that the reset must not carry over.
  Spieler& spieler = test::AddPlayer("Anna", "Nordmark");
  // The active player is a pointer into the player list, so it has to be reset together with the
  // list or it would refer to a player who no longer belongs to the world.
  world.AktiverSpieler = &spieler;
  test::Put(test::MasterFeld(3, 4), {"Truppe"}, {.Besitz = 1});
  test::MasterFeld(5, 6).Typ = 7;

  // The reset works on a world in use: it has to drop the players, the object placed at (3, 4) and
  // the changed Typ at (5, 6).
  ResetWorld(world);
  EXPECT_EQ(world.SpielerList, nullptr);
  EXPECT_EQ(world.AktiverSpieler, nullptr);

  // The pool holds 0Objekt, then Feld, and nothing else.
  ASSERT_EQ(world.pool.size, 2u);
  const PoolEntry* first = world.pool.head;
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->next, nullptr);
  // JoinIds puts a | after each id, including the last, so a list with one id still ends in one.
  EXPECT_EQ(JoinIds(first->list), "0Objekt|");
  EXPECT_EQ(JoinIds(first->next->list), "Feld|");
  // The chain has to end where the stored size says it does; the two are checked separately
  // because they are kept separately.
  EXPECT_EQ(first->next->next, nullptr);

  ASSERT_NE(world.Sentinel, nullptr);
  const Objekt& sentinel = *world.Sentinel;
  // The sentinel uses the list held by the first pool entry, which is why the order of the two
  // entries matters here.
  EXPECT_EQ(sentinel.Ids, first->list);
  EXPECT_EQ(sentinel.Name, "0Objekt");
  EXPECT_EQ(sentinel.Typ, 0);
  EXPECT_EQ(sentinel.x, 0);
  EXPECT_EQ(sentinel.Inhalt, nullptr);
  EXPECT_EQ(sentinel.parent, nullptr);

  const IdList feldList = first->next->list;
  // Coordinates start at 1, and each field stores its own position. 43 columns by 25 rows make the
  // 1075 fields.
  for (int x = 1; x <= kColumns; ++x) {
    for (int y = 1; y <= kRows; ++y) {
      SCOPED_TRACE("cell " + std::to_string(x) + "," + std::to_string(y));
      const Objekt* feld = world.Master.at(x, y);
      // An ASSERT and not an EXPECT, because the checks that follow dereference the field.
      ASSERT_NE(feld, nullptr);
      EXPECT_TRUE(HasId(*feld, "Feld"));
      EXPECT_EQ(feld->Ids, feldList);  // all 1075 fields share one list
      EXPECT_EQ(feld->x, x);
      EXPECT_EQ(feld->y, y);
      EXPECT_EQ(feld->Typ, 0);
      EXPECT_EQ(feld->Besitz, 0);
      EXPECT_EQ(feld->Anzahl, 0);
      EXPECT_EQ(feld->Wert, 0);
      EXPECT_EQ(feld->Name, "unbenannt");
      EXPECT_EQ(feld->Inhalt, nullptr);
      EXPECT_EQ(feld->parent, nullptr);
    }
  }
}

TEST(NewSpielfeld, GivesAPlayerFieldsOfTheirOwnSharingTheFeldList) {
  test::FreshWorld();
  // Grid::None gives a player without fields, so HasSpielfeld can be seen to change from false to
  // true.
  Spieler& spieler = test::AddPlayer("Anna", "Nordmark", test::Grid::None);
  EXPECT_FALSE(HasSpielfeld(spieler));
  const std::size_t poolSize = world.pool.size;

  NewSpielfeld(world, spieler.spielfeld);
  EXPECT_TRUE(HasSpielfeld(spieler));
  // The new fields take the Feld list already in the pool, so creating a whole grid adds no entry.
  EXPECT_EQ(world.pool.size, poolSize);
  // Three corners and a field inside stand for the whole grid; a mix-up of columns and rows would
  // show at (1, 25) and (43, 1).
  for (const auto& [x, y] :
       {std::pair{1, 1}, std::pair{1, 25}, std::pair{43, 1}, std::pair{20, 13}}) {
    const Objekt* feld = spieler.spielfeld.at(x, y);
    ASSERT_NE(feld, nullptr);
    // The player's field is a separate object from the one in Master, so changing one does not
    // change the other; the id list is the part they have in common.
    EXPECT_NE(feld, world.Master.at(x, y));
    EXPECT_EQ(feld->Ids, world.Master.at(x, y)->Ids);
    EXPECT_EQ(feld->x, x);
    EXPECT_EQ(feld->y, y);
  }
}

TEST(OwnerLabel, IsTheRealmOfThePlayerOrTheNumberOrHerrenlos) {
  struct Case {
    std::int16_t n;
    std::string_view label;
  };
  test::FreshWorld();
  // With no players, a number other than 0 becomes its own text, even -1. Once there are players,
  // -1 gives the realm of the first one instead.
  for (const Case& c : {Case{0, "herrenlos"}, Case{1, "1"}, Case{2, "2"}, Case{-1, "-1"}}) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(OwnerLabel(world, c.n), c.label);
  }

  test::AddPlayer("Anna", "Nordmark", test::Grid::None);
  test::AddPlayer("Bert", "Südland"_cp, test::Grid::None);
  // With two players, 3 is the first number past the end of the list and is shown as a number
  // again; 255 and 32767 are further out and behave the same.
  const Case withPlayers[] = {
      {0, "herrenlos"}, {1, "Nordmark"},  {2, "Südland"_cp}, {3, "3"},
      {255, "255"},     {32767, "32767"}, {-1, "Nordmark"},  // no step is taken, so the head's
                                                             // realm
  };
  for (const Case& c : withPlayers) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(OwnerLabel(world, c.n), c.label);
  }
}

TEST(SpielerByNumber, FallsBackToTheFirstPlayer) {
  test::FreshWorld();
  // Null is returned only while there are no players, so a caller has to check for it before the
  // first one is added.
  EXPECT_EQ(SpielerByNumber(world, 1), nullptr);
  EXPECT_EQ(SpielerByNumber(world, 0), nullptr);

  Spieler& anna = test::AddPlayer("Anna", "Nordmark", test::Grid::None);
  Spieler& bert = test::AddPlayer("Bert", "Ostmark", test::Grid::None);
  struct Case {
    std::int16_t n;
    const Spieler* spieler;
  };
  // Unlike OwnerLabel, the lookup hides a wrong number: 0, 3, -4 and 300 all give Anna. A caller
  // that needs to know whether the number exists must check that itself.
  const Case cases[] = {{1, &anna}, {2, &bert}, {0, &anna}, {3, &anna}, {-4, &anna}, {300, &anna}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(SpielerByNumber(world, c.n), c.spieler);
  }
}

TEST(KnownFields, AreTheKnownFieldsWithAMarginKeptOnTheMap) {
  struct Case {
    std::vector<std::pair<int, int>> known;
    int margin;
    FieldRange range;
  };
  // The margin is added first and the result then cut to the map. The field (2, 24) with margin 2
  // gives columns 0 to 4 and rows 22 to 26, which become 1 to 4 and 22 to 25. With nothing known
  // the margin plays no part.
  const std::vector<Case> cases = {
      {{}, 2, {1, kColumns, 1, kRows}},                           // nothing known: the whole map
      {{{10, 5}}, 0, {10, 10, 5, 5}},                             // one field
      {{{10, 5}, {14, 9}, {12, 2}}, 1, {9, 15, 1, 10}},           // the box round them, one more
      {{{1, 1}, {kColumns, kRows}}, 3, {1, kColumns, 1, kRows}},  // kept on the map
      {{{2, 24}}, 2, {1, 4, 22, kRows}},
  };
  for (const Case& c : cases) {
    // A fresh world for each case keeps the fields marked by the one before from widening the box.
    test::FreshWorld();
    // A Typ other than 0 is what makes a field known; fresh fields start with 0.
    for (const auto& [x, y] : c.known) test::MasterFeld(x, y).Typ = 3;
    const FieldRange range = KnownFields(world.Master, c.margin);
    SCOPED_TRACE(testing::Message() << c.known.size() << " known, margin " << c.margin);
    EXPECT_EQ(range.firstColumn, c.range.firstColumn);
    EXPECT_EQ(range.lastColumn, c.range.lastColumn);
    EXPECT_EQ(range.firstRow, c.range.firstRow);
    EXPECT_EQ(range.lastRow, c.range.lastRow);
  }
}

}  // namespace
}  // namespace sl
