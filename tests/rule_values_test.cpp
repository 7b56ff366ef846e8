// Tests of the rule values: terrain base values and heights, the strength factors with their
// 16-bit bound, the military value of every kind with its 16- and 32-bit wraps, and seeding.
#include "rules/rule_values.h"

#include <gtest/gtest.h>

#include "platform/random.h"
#include "support/literal_tallies.h"
#include "support/world_builder.h"

namespace sl {
namespace {

// The world (and history) these tests build and work on.
World& world = test::TestWorld();

using test::LiteralRuestwert;
using test::MasterFeld;
using test::Put;

TEST(TerrainRules, BaseValueAndHeightOfEveryTerrain) {
  const std::int16_t base[] = {0,    0,    8000, 5000, 2000, 2000, 5000, 3000,
                               1000, 1000, 3000, 1500, 800,  2000, 1000, 400};
  const std::uint8_t height[] = {0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 4, 4, 4};
  for (std::uint8_t t = 0; t < 16; ++t) {
    EXPECT_EQ(TerrainBaseValue(t), base[t]) << int(t);
    EXPECT_EQ(TerrainHeight(t), height[t]) << int(t);
  }
  for (const int t : {16, 100, 255}) {
    SCOPED_TRACE(t);
    EXPECT_EQ(TerrainBaseValue(static_cast<std::uint8_t>(t)), 0);
    EXPECT_EQ(TerrainHeight(static_cast<std::uint8_t>(t)), 0);  // as low as water
  }
}

TEST(Factors, TroopFactorSumsFromThreeAndShipFactorReadsTheDigits) {
  const struct {
    std::int16_t w;
    std::int32_t troop;
  } troops[] = {{1, 3},     {2, 7},    {3, 12},     {10, 75},
                {0, 2},     {-1, 0},   {-32768, 0}, {32765, 536854525},
                {32766, 0}, {32767, 0}};  // the bound wraps below 3
  for (const auto& c : troops) EXPECT_EQ(TroopFactor(c.w), c.troop) << c.w;
  const struct {
    std::int16_t w;
    std::int32_t ship;
  } ships[] = {{123, 55}, {512, 65},   {0, 25},   {999, 180},
               {600, 60}, {1000, 100}, {-123, -5}};  // digits -1, -2, -3: v = -7 + 6
  for (const auto& c : ships) EXPECT_EQ(ShipFactor(c.w), c.ship) << c.w;
}

TEST(Ruestwert, EachKindByItsIdsWithTheLastRuleWinning) {
  test::FreshWorld();
  Objekt& feld = MasterFeld(1, 1);
  const struct {
    std::initializer_list<std::string_view> ids;
    std::int16_t anzahl, wert;
    std::int32_t value;
  } cases[] = {
      {{"Truppe", "Krieger"}, 100, 2, 700},
      {{"Truppe", "Reiter"}, 100, 2, 900},
      {{"Truppe", "Krieger"}, 50, 0, 100},  // Wert 0: factor 2
      {{"Truppe", "Krieger"}, 50, -4, 0},   // negative Wert: factor 0
      {{"Truppe", "Heerführ"_cp}, 33, 0, static_cast<std::int16_t>(33000)},  // wraps
      {{"Truppe", "Heerführ"_cp}, 32, 0, 32000},
      {{"Truppe", "Siedler"}, 20000, 0, static_cast<std::int16_t>(40000)},
      {{"Truppe", "Gefangen"}, 7, 0, 14},
      {{"Truppe", "Sklaven"}, -9, 0, -9},
      {{"Truppe", "Diplomat"}, 3, 0, 600},
      {{"Truppe", "Schiffe"}, 3, 123, 165},
      {{"Truppe", "Schiffe", "Pferde"}, 3, 123, 6},  // Pferde comes later
      {{"Truppe", "Zauberer"}, 70, 0, static_cast<std::int16_t>(35000)},
      {{"Truppe", "Spion"}, 2, 0, 400},
      {{"Truppe", "Herrscher"}, 5, 9, 0},
      {{"Truppe", "Krieger"}, 30000, 100, 157500000},     // 30000 x 5250 in 32 bits: no wrap
      {{"Truppe", "Reiter"}, 30000, 30000, -1127118624},  // 30000 x 450075002 wraps
      {{"Krieger"}, 100, 2, 0},                           // no troop without "Truppe"
      {{"Gebäude"_cp, "Straße"_cp}, 50, 0, 5000},
      {{"Gebäude"_cp, "Dipi-Sch"}, 4, 0, 800},
      {{"Gebäude"_cp, "Dipi-Sch", "Straße"_cp}, 4, 0, 400},
      {{"Burg", "Gebäude"_cp}, 4, 0, 0},
      {{"Truppe", "Krieger", "Gebäude"_cp}, 100, 2, 700},  // a building rule that does not apply
      {{"Straße"_cp}, 50, 0, 0},
      // The rules' longer IDs are their first 8 characters, as every ID is kept.
      {{"Truppe", "Gefangene"}, 7, 0, 14},
      {{"Gebäude"_cp, "Dipi-Schule"}, 4, 0, 800},
      {{"Truppe", "Heerführer"_cp}, 2, 0, 2000},
      {{"Truppe", "Gefange"}, 7, 0, 0},    // one character short of the ID
      {{"Truppe", "krieger"}, 100, 2, 0},  // case matters
      // Only the first ten IDs count, for "Truppe" and for the rule's ID alike.
      {{"a", "b", "c", "d", "e", "f", "g", "h", "Krieger", "Truppe"}, 100, 2, 700},
      {{"a", "b", "c", "d", "e", "f", "g", "h", "i", "Truppe", "Krieger"}, 100, 2, 0},
      {{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "Truppe", "Krieger"}, 100, 2, 0},
      {{"a", "b", "c", "d", "e", "f", "g", "h", "i", "Gebäude"_cp, "Straße"_cp}, 50, 0, 0},
  };
  for (const auto& c : cases) {
    Objekt& o = Put(feld, c.ids, {.Anzahl = c.anzahl, .Wert = c.wert});
    EXPECT_EQ(Ruestwert(o), c.value) << JoinIds(o.Ids).str() << " " << c.anzahl << "/" << c.wert;
    EXPECT_EQ(LiteralRuestwert(o), c.value) << JoinIds(o.Ids).str();
  }
  // The Typ plays no part: a warrior troop whose Typ says Reiter stays a warrior troop.
  Objekt& krieger = Put(feld, {"Krieger", "Truppe"}, {.Typ = 3, .Anzahl = 100, .Wert = 2});
  EXPECT_EQ(Ruestwert(krieger), 700);
}

TEST(SeedPopulation, GivesEveryEmptyFieldOnePopulationFromItsBaseValue) {
  test::FreshWorld();
  ResetRandom();
  MasterFeld(1, 1).Typ = 2;   // Tiefland: 1600..8000 in steps of 80
  MasterFeld(1, 2).Typ = 15;  // Gebirge-Wüste: 80..400 in steps of 4
  MasterFeld(1, 3).Typ = 1;   // water stays 0
  MasterFeld(1, 4).Typ = 2;
  MasterFeld(1, 4).Anzahl = -5;  // not empty: left alone
  MasterFeld(1, 5).Typ = 258;    // the low 8 bits: Tiefland
  const Objekt* child = &Put(MasterFeld(1, 1), {"Truppe"});
  SeedPopulation(world.Master);

  const std::int16_t tief = MasterFeld(1, 1).Anzahl;
  EXPECT_GE(tief, 1600);
  EXPECT_LE(tief, 8000);
  EXPECT_EQ(tief % 80, 0);
  const std::int16_t wueste = MasterFeld(1, 2).Anzahl;
  EXPECT_GE(wueste, 80);
  EXPECT_LE(wueste, 400);
  EXPECT_EQ(wueste % 4, 0);
  EXPECT_EQ(MasterFeld(1, 3).Anzahl, 0);
  EXPECT_EQ(MasterFeld(1, 4).Anzahl, -5);
  EXPECT_GE(MasterFeld(1, 5).Anzahl, 1600);
  EXPECT_EQ(child->Anzahl, 0);

  // One draw for every empty field in column order, water and Terra Inkognita included: the
  // first field takes the first number of the fixed sequence, the second the second.
  ResetRandom();
  const auto first = static_cast<std::int16_t>(80 * (RandomBelow(81) + 20));
  const auto second = static_cast<std::int16_t>(4 * (RandomBelow(81) + 20));
  EXPECT_EQ(tief, first);
  EXPECT_EQ(wueste, second);

  // Seeding again keeps what the first seeding gave.
  SeedPopulation(world.Master);
  EXPECT_EQ(MasterFeld(1, 1).Anzahl, tief);
  ResetRandom();
}

}  // namespace
}  // namespace sl
