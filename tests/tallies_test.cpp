// Tests of the tallies: what each key counts, who an Objekt counts for, the maximum and minimum
// over the real players, the 16- and 32-bit wraps, and the one-walk table against the literal
// walk per player and key on random worlds.
#include "reports/tallies.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/literal_tallies.h"
#include "support/world_builder.h"

namespace sl {
namespace {

// The world (and history) these tests build and work on.
World& world = test::TestWorld();

using test::MasterFeld;
using test::Put;
using test::TallyMax;
using test::TallyMin;
using test::TallyPlayer;

// The world is shared by all these tests, so it is reset before each one. SetUp runs once per
// test, not once per case, which is why the loops over cases and seeds below call FreshWorld again
// themselves.
class Tallies : public ::testing::Test {
 protected:
  void SetUp() override { test::FreshWorld(); }
};

// Gives the field an owner and a population.
void Own(int x, int y, std::uint8_t besitz, std::int16_t anzahl = 0) {
  // Leaving out anzahl sets the population to 0 rather than keeping the old one.
  MasterFeld(x, y).Besitz = besitz;
  MasterFeld(x, y).Anzahl = anzahl;
}

// A warrior troop of the given owner, somewhere of its own on the map.
Objekt& Warriors(std::uint8_t besitz, std::int16_t anzahl, int x = 1) {
  // Only the troop gets the owner; the field under it keeps its own, so it adds nothing to that
  // player's field counts.
  return Put(MasterFeld(x, 1), {"Krieger", "Truppe"},
             {.Typ = 2, .Anzahl = anzahl, .Besitz = besitz});
}

// Runs each list of realms through both the literal walk and the table. The realms "Piraten" and
// "Non-Player-Char" have to stay out of both results, wherever they stand in the list.
TEST_F(Tallies, MaximumAndMinimumOverTheRealPlayersOnly) {
  // One player: the realm, and the Anzahl of the single warrior troop that player owns.
  struct Realm {
    std::string_view reich;
    std::int16_t krieger;
  };
  // The two ends behave differently. With -3, -8 and -4 the maximum is 0, not -3, while the
  // minimum is -8; with 4, 9 and 6 the minimum is 4, not 0. A list without a real player gives 0
  // for both. "piraten" and "Piraten " with a trailing space are ordinary realms, hence 30 and -2.
  const struct {
    const char* what;
    std::vector<Realm> realms;
    std::int32_t max, min;
  } cases[] = {
      {"no players", {}, 0, 0},
      {"no real player", {{"Piraten", -5}, {"Non-Player-Char", 7}}, 0, 0},
      {"all negative", {{"Nord", -3}, {"Sued", -8}, {"West", -4}}, 0, -8},
      {"all positive", {{"Nord", 4}, {"Sued", 9}, {"West", 6}}, 9, 4},
      {"Piraten first", {{"Piraten", -50}, {"Nord", 4}, {"Sued", 9}}, 9, 4},
      {"Non-Player-Char above all", {{"Nord", 4}, {"Non-Player-Char", 90}}, 4, 4},
      {"only the exact realm names are left out", {{"piraten", -2}, {"Piraten ", 30}}, 30, -2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::FreshWorld();
    // Serves both as the owner number, which starts at 1 for the first player, and as the column,
    // so that each troop stands on a field of its own.
    std::uint8_t n = 0;
    for (const Realm& realm : c.realms) {
      test::AddPlayer("Spieler", realm.reich, test::Grid::None);
      ++n;
      Warriors(n, realm.krieger, n);
    }
    EXPECT_EQ(TallyMax(world, "Krieger"), c.max);
    EXPECT_EQ(TallyMin(world, "Krieger"), c.min);
    // Taken after the troops are in place, since the table holds the sums of the world as it was
    // at the call.
    const TallyTable table = TallyAll(world);
    EXPECT_EQ(TableMax(table, kKrieger), c.max);
    EXPECT_EQ(TableMin(table, kKrieger), c.min);
  }
}

// What one small world gives player 1 ("Nord") for one key; player 2 is "Sued".
TEST_F(Tallies, WhatEachKeyCounts) {
  // Each case builds its world after the two players were added and names the sum expected for
  // player 1 alone. Things given to player 2 are there to show that they do not leak into it.
  const struct {
    const char* what;
    std::function<void()> build;
    TallyKey key;
    std::int32_t nord;
  } cases[] = {
      {"a city counts once, whatever its Anzahl",
       [] {
         // The sum is 1, not 5000.
         Put(MasterFeld(1, 1), {"Stadt", "Gebäude"_cp}, {.Typ = 2, .Anzahl = 5000, .Besitz = 1});
       },
       kStadt, 1},
      {"the key Hauptstadt acts as Hauptsta",
       [] {
         // Two capitals give 2, not 1800: the key text is longer than the ID, yet it finds both
         // and counts records.
         Put(MasterFeld(1, 1), {"Hauptsta", "Gebäude"_cp}, {.Anzahl = 900, .Besitz = 1});
         Put(MasterFeld(1, 2), {"Hauptsta", "Gebäude"_cp}, {.Anzahl = 900, .Besitz = 1});
       },
       kHauptstadt, 2},
      {"warriors count their Anzahl",
       [] {
         // 120 - 20 = 100: a negative Anzahl is subtracted, not skipped.
         Warriors(1, 120);
         Warriors(1, -20, 2);
       },
       kKrieger, 100},
      {"the key Heerführer acts as Heerführ",
       [] {
         Put(MasterFeld(1, 1), {"Heerführ"_cp, "Truppe"}, {.Anzahl = 3, .Besitz = 1});
       },
       kHeerfuehrer, 3},
      {"a field of the player counts its population, the field's own ID adds nothing",
       [] { Own(4, 4, 1, 700); }, kFeld, 700},
      {"settlements and Objekte carrying Feld add to the population",
       [] {
         // 700 from the field, 50 from the village and 6 from the Objekt with the ID Feld make
         // 756. The village of 1000 stands on player 1's field but belongs to player 2, so it is
         // left out.
         Own(4, 4, 1, 700);
         Put(MasterFeld(4, 4), {"Dorf", "Gebäude"_cp}, {.Anzahl = 50, .Besitz = 1});
         Put(MasterFeld(9, 9), {"Feld"}, {.Anzahl = 6, .Besitz = 1});
         Put(MasterFeld(4, 4), {"Dorf", "Gebäude"_cp}, {.Anzahl = 1000, .Besitz = 2});
       },
       kFeld, 756},
      {"tax of a field of 59", [] { Own(2, 2, 1, 59); }, kSteuer, 2},
      {"tax of a field of -59", [] { Own(2, 2, 1, -59); }, kSteuer, -2},
      {"tax of a village of 59 on nobody's field",
       [] {
         // The field keeps owner 0 and brings no tax, so the 5 comes from the village alone. A
         // field of the same 59 brings 2, so the two have different rates.
         Put(MasterFeld(2, 2), {"Dorf", "Gebäude"_cp}, {.Anzahl = 59, .Besitz = 1});
       },
       kSteuer, 5},
      {"tax of a village of -59 and an Objekt carrying Steuer",
       [] {
         // The village gives -5, the mirror of the 5 above because the fraction is cut towards
         // zero, and the Objekt adds its Anzahl: -5 + 11 = 6.
         Put(MasterFeld(2, 2), {"Dorf", "Gebäude"_cp}, {.Anzahl = -59, .Besitz = 1});
         Put(MasterFeld(2, 3), {"Steuer"}, {.Anzahl = 11, .Besitz = 1});
       },
       kSteuer, 6},
      {"one per field of the player, plus Objekte carrying Kleinfel",
       [] {
         // The two opposite corners of the map count 1 each and the Objekt its Anzahl of 4,
         // together 6. Its field at 5,5 is player 2's and does not count here.
         Own(1, 1, 1);
         Own(43, 25, 1);
         Own(5, 5, 2);
         Put(MasterFeld(5, 5), {"Kleinfel"}, {.Anzahl = 4, .Besitz = 1});
       },
       kKleinfel, 6},
      {"MGS of 1000 warriors of Wert 40 wraps in 16 bits",
       [] {
         // 1000 x 40 = 40000 is beyond the 16-bit maximum of 32767 and becomes 40000 - 65536 =
         // -25536.
         Put(MasterFeld(1, 1), {"Krieger", "Truppe"}, {.Anzahl = 1000, .Wert = 40, .Besitz = 1});
       },
       kMGS, static_cast<std::int16_t>(40000)},
      {"MGS: a ship adds nothing, an Objekt carrying MGS its Anzahl, a non-troop nothing",
       [] {
         // Only the middle one counts, with its Anzahl of 8 and without regard to its Wert. The
         // warriors lack the ID Truppe, so their 10 x 3 is not added.
         Put(MasterFeld(1, 1), {"Schiffe", "Truppe"}, {.Anzahl = 10, .Wert = 512, .Besitz = 1});
         Put(MasterFeld(1, 1), {"MGS"}, {.Anzahl = 8, .Wert = 3, .Besitz = 1});
         Put(MasterFeld(1, 1), {"Krieger"}, {.Anzahl = 10, .Wert = 3, .Besitz = 1});
       },
       kMGS, 8},
      {"Rüstwert of every Objekt, plus Objekte carrying Rüstwert",
       [] {
         // The 100 warriors of Wert 2 come to 700, so 7 each, and the Objekt with the ID adds 5.
         // The equal troop of player 2 adds nothing.
         Put(MasterFeld(1, 1), {"Krieger", "Truppe"}, {.Anzahl = 100, .Wert = 2, .Besitz = 1});
         Put(MasterFeld(1, 1), {"Rüstwert"_cp}, {.Anzahl = 5, .Besitz = 1});
         Put(MasterFeld(1, 1), {"Krieger", "Truppe"}, {.Anzahl = 100, .Wert = 2, .Besitz = 2});
       },
       kRuestwert, 705},
      {"any other key: the Anzahl of Objekte carrying it, at any depth, through every owner",
       [] {
         // The mine lies two levels down, inside things of player 2 and of nobody, and still
         // counts for player 1. With the lower-case "mine" the sum would be 107 instead of 7.
         Objekt& sued = Put(MasterFeld(3, 3), {"Reiter", "Truppe"}, {.Anzahl = 1, .Besitz = 2});
         Objekt& deeper = Put(sued, {"Wahlding"}, {.Besitz = 0});
         Put(deeper, {"Wahlding", "Mine"}, {.Anzahl = 7, .Besitz = 1});
         Put(MasterFeld(3, 3), {"mine"}, {.Anzahl = 100, .Besitz = 1});  // IDs differ by case
       },
       kMine, 7},
      {"an 11th ID is never found",
       [] {
         // The ten letters fill the places that are looked at, so Mine in the eleventh adds
         // nothing and the 7 is not seen.
         Put(MasterFeld(1, 1), {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "Mine"},
             {.Anzahl = 7, .Besitz = 1});
       },
       kMine, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::FreshWorld();
    // Nord is added first and so has both the owner number 1 and row 0 of the table.
    const Spieler& nord = test::AddPlayer("Anna", "Nord", test::Grid::None);
    test::AddPlayer("Bert", "Sued", test::Grid::None);
    c.build();
    EXPECT_EQ(TallyPlayer(world, nord, kTallyKeyText[c.key]), c.nord);
    EXPECT_EQ(TallyAll(world).rows[0][c.key], c.nord);
  }
}

// Owners alternate from level to level: a field of player 1, on it a troop of player 2, and in
// that an Objekt of player 1. If a container passed its owner on, the warriors would go to Nord
// and the Handkart to Sued.
TEST_F(Tallies, AnObjektCountsForItsOwnerWhereverItLies) {
  const Spieler& nord = test::AddPlayer("Anna", "Nord", test::Grid::None);
  const Spieler& sued = test::AddPlayer("Bert", "Sued", test::Grid::None);
  Objekt& feld = MasterFeld(7, 7);
  feld.Besitz = 1;
  Objekt& troop = Put(feld, {"Krieger", "Truppe"}, {.Anzahl = 30, .Besitz = 2});
  Put(troop, {"Ocker", "Handkart", "Tragbar"}, {.Typ = 1, .Anzahl = 1, .Wert = 3000, .Besitz = 1});

  EXPECT_EQ(TallyPlayer(world, nord, "Krieger"), 0);
  EXPECT_EQ(TallyPlayer(world, sued, "Krieger"), 30);
  EXPECT_EQ(TallyPlayer(world, nord, "Handkart"), 1);
  EXPECT_EQ(TallyPlayer(world, sued, "Handkart"), 0);
  const TallyTable table = TallyAll(world);
  EXPECT_EQ(table.rows[0][kKrieger], 0);
  EXPECT_EQ(table.rows[1][kKrieger], 30);
  EXPECT_EQ(table.rows[0][kHandkart], 1);
  EXPECT_EQ(table.rows[1][kHandkart], 0);
}

// An owner number is first turned into a text: the realm of the player at that place, "herrenlos"
// for 0, or the number itself where no such player exists. A player then gets whatever carries the
// text of his realm, so players can share a sum, or own things by having a realm called "7".
TEST_F(Tallies, OwnershipIsTheRealmTextNotThePlaceInTheList) {
  test::AddPlayer("Anna", "Nord", test::Grid::None);
  test::AddPlayer("Bert", "herrenlos", test::Grid::None);
  test::AddPlayer("Cora", "7", test::Grid::None);
  test::AddPlayer("Dirk", "Nord", test::Grid::None);
  test::AddPlayer("Ella", "Ost", test::Grid::None);
  Put(MasterFeld(1, 1), {"Mine"}, {.Anzahl = 1, .Besitz = 0});     // nobody: "herrenlos"
  Put(MasterFeld(1, 1), {"Mine"}, {.Anzahl = 10, .Besitz = 7});    // no seventh player: "7"
  Put(MasterFeld(1, 1), {"Mine"}, {.Anzahl = 100, .Besitz = 1});   // Nord
  Put(MasterFeld(1, 1), {"Mine"}, {.Anzahl = 1000, .Besitz = 4});  // Nord again
  Put(MasterFeld(1, 1), {"Mine"}, {.Anzahl = 5000, .Besitz = 6});  // "6": no realm of that name
  MasterFeld(2, 2).Besitz = 7;

  // Both players named Nord get the full 100 + 1000 = 1100; the sum is not split. The 5000 of
  // owner 6 appears nowhere, as no realm is called "6".
  const std::int32_t expected[] = {1100, 1, 10, 1100, 0};
  // The map has 43 x 25 = 1075 fields. One was given to owner 7 above; the other 1074 still have
  // owner 0 and go to the realm "herrenlos".
  const std::int32_t fields[] = {0, 1074, 1, 0, 0};
  const TallyTable table = TallyAll(world);
  int i = 0;
  // Steps through the list and the two arrays together, so the arrays need one entry for each
  // AddPlayer above, in the same order.
  for (const Spieler* s = world.SpielerList; s != nullptr; s = s->next, ++i) {
    SCOPED_TRACE(s->Name.str());
    EXPECT_EQ(TallyPlayer(world, *s, "Mine"), expected[i]);
    EXPECT_EQ(table.rows[static_cast<std::size_t>(i)][kMine], expected[i]);
    EXPECT_EQ(TallyPlayer(world, *s, "Kleinfel"), fields[i]);
    EXPECT_EQ(table.rows[static_cast<std::size_t>(i)][kKleinfel], fields[i]);
  }
  // A record outside the list (the active player of before the last load) goes by its realm.
  Spieler loose;
  // Never appended to the list, so the realm text is all there is to match it by, and it gets the
  // same 1100 as the listed players.
  loose.Reich = "Nord";
  EXPECT_EQ(TallyFor(world, loose)[kMine], 1100);
}

TEST_F(Tallies, SumsWrapInThirtyTwoBits) {
  const Spieler& nord = test::AddPlayer("Anna", "Nord", test::Grid::None);
  // Each troop is worth 4 x TroopFactor(32765) = 2147418100, just below 2^31.
  for (int i = 0; i < 2; ++i) {
    // One such troop still fits in 32 bits; it takes the second to push the sum over, so the wrap
    // tested is that of the addition.
    Put(MasterFeld(1, 1), {"Krieger", "Truppe"}, {.Anzahl = 4, .Wert = 32765, .Besitz = 1});
  }
  EXPECT_EQ(TallyPlayer(world, nord, "Rüstwert"_cp), -131096);  // 4294836200 - 2^32
  EXPECT_EQ(TallyAll(world).rows[0][kRuestwert], -131096);
}

// Random worlds for comparing the one-walk table with the literal walk.
class RandomWorld {
 public:
  // The seed fixes the whole world, so a failing seed can be run again. Another standard library
  // may build another world from it, as the standard leaves the distribution's method open.
  explicit RandomWorld(unsigned seed) : random_(seed) {}

  void Build() {
    // Chosen to collide: "Nord" is there twice, "herrenlos" is the text of owner 0, and "3" that
    // of owner 3 when there are fewer than three players.
    static const std::string_view realms[] = {"Nord",      "Sued", "Piraten", "Non-Player-Char",
                                              "herrenlos", "3",    "Ost",     "Nord"};
    // Can be 0, so worlds with an empty player list are compared as well.
    const int players = Pick(0, 8);
    for (int i = 0; i < players; ++i) {
      test::AddPlayer("Spieler", realms[Pick(0, std::size(realms) - 1)], test::Grid::None);
    }
    // The same field may be drawn more than once; its owner and population are then replaced,
    // while its contents add up.
    for (int n = 0; n < 150; ++n) {
      Objekt& feld = MasterFeld(Pick(1, kColumns), Pick(1, kRows));
      feld.Besitz = Owner();
      feld.Anzahl = Value();
      Fill(feld, 0);
    }
  }

 private:
  // Both ends are included, so callers pass the size less one for an index. The bounds are
  // unsigned: a negative range has to be shifted afterwards, as Value does.
  int Pick(std::size_t low, std::size_t high) {
    return static_cast<int>(std::uniform_int_distribution<std::size_t>(low, high)(random_));
  }

  std::uint8_t Owner() {
    // There are at most eight players, so 9, 12 and 255 never name one and go by their number as
    // text.
    static const std::uint8_t owners[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 255};
    return owners[Pick(0, std::size(owners) - 1)];
  }

  std::int16_t Value() {
    // The ends of the 16-bit range provoke the wraps, and 59 and -59 the cut fractions of the tax.
    static const std::int16_t extremes[] = {-32768, -32767, -1, 0, 1, 59, -59, 32766, 32767};
    if (Pick(0, 2) == 0) return extremes[Pick(0, std::size(extremes) - 1)];
    // 0 to 65535 less 32768 covers the whole 16-bit range, from -32768 to 32767.
    return static_cast<std::int16_t>(Pick(0, 65535) - 32768);
  }

  // The kinds the creation menu makes, and odd mixtures of IDs the editor allows.
  std::vector<std::string_view> Ids() {
    // The rows that begin with letters sit on both sides of the ten-ID limit: in one Krieger is
    // eleventh and Truppe twelfth, in another Truppe is still tenth while Krieger is already out
    // of reach. The empty row gives an Objekt without any ID.
    static const std::vector<std::vector<std::string_view>> kinds = {
        {"Krieger", "Truppe"},
        {"Reiter", "Truppe"},
        {"Schiffe", "Truppe"},
        {"Sklaven", "Truppe"},
        {"Gefangen", "Truppe"},
        {"Pferde", "Truppe"},
        {"Siedler", "Truppe"},
        {"Heerführ"_cp, "Person", "Truppe"},
        {"Zauberer", "Person", "Truppe"},
        {"Spion", "Person", "Truppe"},
        {"Diplomat", "Person", "Truppe"},
        {"Hauptsta", "Gebäude"_cp},
        {"Stadt", "Gebäude"_cp},
        {"Dorf", "Gebäude"_cp},
        {"Dipi-Sch", "Gebäude"_cp},
        {"Gebäude"_cp, "Straße"_cp},
        {"Geld", "Tragbar"},
        {"Ocker", "Handkart", "Tragbar"},
        {"Tarnung", "Hidden"},
        {"Wahlding"},
        {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "Krieger", "Truppe"},
        {"a", "b", "c", "d", "e", "f", "g", "h", "i", "Truppe", "Krieger"},
        {"a", "b", "c", "d", "e", "f", "g", "h", "i", "Dorf", "Feld"},
        {},
    };
    // Besides the real IDs there are near misses, such as "stadt", "Stad" and "Gefangene", which
    // show whether both walks compare texts alike.
    static const std::string_view words[] = {
        "Krieger",    "Reiter",        "Schiffe",     "Gefangen", "Sklaven",   "Heerführ"_cp,
        "Geld",       "Dorf",          "Hauptsta",    "Stadt",    "Handkart",  "Mine",
        "Zauberer",   "Spion",         "Feld",        "Steuer",   "MGS",       "Kleinfel",
        "Truppe",     "Gebäude"_cp,    "Rüstwert"_cp, "Pferde",   "Siedler",   "Diplomat",
        "Dipi-Sch",   "Straße"_cp,     "stadt",       "Tarnung",  "Gefangene", "Dipi-Schule",
        "Hauptstadt", "Heerführer"_cp, "Stad",        "x"};
    // Three times in four a ready-made kind is taken, otherwise a mixture of words.
    if (Pick(0, 3) != 0) return kinds[Pick(0, kinds.size() - 1)];
    // Mostly a few IDs, sometimes more than the ten that are looked at.
    std::vector<std::string_view> ids;
    // The inner draw sets the upper limit, 13 one time in four and else 4. Words are drawn
    // independently, so an Objekt may carry the same ID twice.
    for (int n = Pick(1, Pick(0, 3) == 0 ? 13 : 4); n > 0; --n) {
      ids.push_back(words[Pick(0, std::size(words) - 1)]);
    }
    return ids;
  }

  void Fill(Objekt& container, int depth) {
    // Fields are filled at depth 0, so Objekte lie up to four levels deep, which also ends the
    // recursion.
    if (depth > 3) return;
    for (int n = Pick(0, depth == 0 ? 4 : 2); n > 0; --n) {
      // Values in braces are evaluated from left to right, so the draws come in a fixed order and
      // the seed keeps its meaning.
      Objekt& o = Put(container, {},
                      {.Typ = static_cast<std::int16_t>(Pick(0, 13)),
                       .Anzahl = Value(),
                       .Wert = Value(),
                       .Besitz = Owner()});
      // Added after Put, whose initializer_list cannot take a list that is only known at run time.
      for (const std::string_view id : Ids()) AddId(world.pool, o, id);
      Fill(o, depth + 1);
    }
  }

  std::mt19937 random_;
};

// Compares three ways to the same sums: the table from one walk, TallyFor for a single player, and
// the literal walk for one player and one key. Whoever changes a counting rule has to change the
// literal version too, or this test fails.
TEST_F(Tallies, OneWalkGivesWhatTheLiteralWalkGivesOnRandomWorlds) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    test::FreshWorld();
    RandomWorld(seed).Build();
    const TallyTable table = TallyAll(world);
    std::size_t i = 0;
    for (const Spieler* s = world.SpielerList; s != nullptr; s = s->next, ++i) {
      // Stops the test before the lines below would read past the end of a table that is too
      // short.
      ASSERT_LT(i, table.players.size());
      EXPECT_EQ(table.players[i], s);
      EXPECT_EQ(TallyFor(world, *s), table.rows[i]);
      for (int k = 0; k < kTallyKeys; ++k) {
        EXPECT_EQ(table.rows[i][static_cast<std::size_t>(k)],
                  TallyPlayer(world, *s, kTallyKeyText[static_cast<std::size_t>(k)]))
            << s->Reich.str() << " " << kTallyKeyText[static_cast<std::size_t>(k)];
      }
    }
    // i is now the length of the player list. The check in the loop finds a table with too few
    // players, this one a table with too many.
    EXPECT_EQ(table.players.size(), i);
    for (int k = 0; k < kTallyKeys; ++k) {
      const auto key = static_cast<TallyKey>(k);
      // Checked against maxima and minima from the literal walk, also for worlds in which no real
      // player was drawn.
      EXPECT_EQ(TableMax(table, key), TallyMax(world, kTallyKeyText[key])) << kTallyKeyText[key];
      EXPECT_EQ(TableMin(table, key), TallyMin(world, kTallyKeyText[key])) << kTallyKeyText[key];
    }
  }
}

}  // namespace
}  // namespace sl
