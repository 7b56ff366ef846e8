// Tests of the catalogues of terrains, buildings, troops and goods, the trade card values and
// the type labels.
#include "rules/catalogues.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.h"
#include "support/world_builder.h"

namespace sl {
namespace {

// Checks the catalogues in two stages: first the plain lookups by number, against names and card
// values written out here, then TypeLabel on Objekte placed in a test world. The label tests build
// on the lookups, since a label mostly is the catalogue name for the low byte of a Typ, brought to
// 15 characters. Each of them calls FreshWorld before it places anything, so that no test sees
// another's Objekte or camouflages.
TEST(CatalogueNumber, IsTheLowEightBitsOfTheTyp) {
  // The cases sit at the edges of the byte and the sign: 258 is 256 + 2 and gives 2, -1 has all
  // bits set and gives 255, and -32768 has only its top bit set and gives 0.
  const std::vector<std::pair<std::int16_t, int>> cases = {{0, 0},    {15, 15},    {255, 255},
                                                           {256, 0},  {258, 2},    {-1, 255},
                                                           {-256, 0}, {-32768, 0}, {32767, 255}};
  for (const auto& [typ, number] : cases) EXPECT_EQ(CatalogueNumber(typ), number) << typ;
}

TEST(Catalogues, NameEveryMemberOfTheirTables) {
  const std::vector<std::string_view> terrains = {
      "Terra Inkognita"_cp, "Wasser"_cp,         "Tiefland"_cp,     "Tiefland-Wald"_cp,
      "Tiefland-Sumpf"_cp,  "Tiefland-Wüste"_cp, "Hochland"_cp,     "Hochland-Wald"_cp,
      "Hochland-Sumpf"_cp,  "Hochland-Wüste"_cp, "Bergland"_cp,     "Bergland-Wald"_cp,
      "Bergland-Wüste"_cp,  "Gebirge"_cp,        "Gebirge-Wald"_cp, "Gebirge-Wüste"_cp};
  // Terrains count from 0, as an unknown field has Typ 0; the three tables below count from 1,
  // hence their i + 1. The position in each list is the number under test, so the order must not
  // change.
  for (std::size_t i = 0; i < terrains.size(); ++i) {
    EXPECT_EQ(TerrainName(static_cast<std::uint8_t>(i)), terrains[i]) << i;
  }
  const std::vector<std::string_view> buildings = {
      "Hauptstadt"_cp, "Stadt"_cp, "Dorf"_cp, "Burg"_cp, "Dipi-Schule"_cp, "Forschungsinstitut"_cp};
  for (std::size_t i = 0; i < buildings.size(); ++i) {
    EXPECT_EQ(BuildingName(static_cast<std::uint8_t>(i + 1)), buildings[i]) << i + 1;
  }
  const std::vector<std::string_view> troops = {
      "Herrscher"_cp, "Krieger"_cp,   "Reiter"_cp,    "Schiffe"_cp,    "Sklaven"_cp,
      "Pferde"_cp,    "Gefangene"_cp, "Siedler"_cp,   "Heerführer"_cp, "Zauberer"_cp,
      "Spion"_cp,     "Diplomat"_cp,  "Archeologe"_cp};
  for (std::size_t i = 0; i < troops.size(); ++i) {
    EXPECT_EQ(TroopName(static_cast<std::uint8_t>(i + 1)), troops[i]) << i + 1;
  }
  const std::vector<std::string_view> goods = {
      "Ocker"_cp, "Felle"_cp,      "Baumwolle"_cp,   "Roggen"_cp,     "Fische"_cp,  "Käse"_cp,
      "Körbe"_cp, "Schurwolle"_cp, "Bier"_cp,        "Wein"_cp,       "Weizen"_cp,  "Kohle"_cp,
      "Mehl"_cp,  "Leinen"_cp,     "Öl"_cp,          "Honig"_cp,      "Wachs"_cp,   "Leder"_cp,
      "Obst"_cp,  "Tuch"_cp,       "Kleidung"_cp,    "Spiritus"_cp,   "Zucker"_cp,  "Tee"_cp,
      "Kunst"_cp, "Teppiche"_cp,   "Salz"_cp,        "Kaffee"_cp,     "Spitzen"_cp, "Porzellan"_cp,
      "Seide"_cp, "Farben"_cp,     "Instrumente"_cp, "Rauschgift"_cp, "Gewürze"_cp, "Schmuck"_cp};
  for (std::size_t i = 0; i < goods.size(); ++i) {
    EXPECT_EQ(GoodName(static_cast<std::uint8_t>(i + 1)), goods[i]) << i + 1;
  }
}

// Takes the first number past each table, one or two far ones, and 0 where the table starts at 1.
// Terrain 0 is missing here because it has a name.
TEST(Catalogues, NumbersOutsideTheTablesAreQuestionMarks) {
  for (const int n : {16, 100, 255}) EXPECT_EQ(TerrainName(static_cast<std::uint8_t>(n)), "???");
  for (const int n : {0, 7, 255}) EXPECT_EQ(BuildingName(static_cast<std::uint8_t>(n)), "???");
  for (const int n : {0, 14, 255}) EXPECT_EQ(TroopName(static_cast<std::uint8_t>(n)), "???");
  for (const int n : {0, 37, 255}) EXPECT_EQ(GoodName(static_cast<std::uint8_t>(n)), "???");
  // A good outside the table has no question marks to show, so its card is worth 0.
  for (const int n : {0, 37, 255}) EXPECT_EQ(TradeCardValue(static_cast<std::uint8_t>(n)), 0);
}

// The card value falls by 300 from group to group, from 3000; the groups hold 7, 7, 6, 5, 4,
// 3, 2, 1 and 1 goods.
TEST(TradeCardValue, FallsByThreeHundredFromGroupToGroup) {
  // The sizes add up to 36, one for each good, and the nine groups run from 3000 down to 600.
  const int groups[] = {7, 7, 6, 5, 4, 3, 2, 1, 1};
  int good = 1;
  int value = 3000;
  for (const int size : groups) {
    for (int i = 0; i < size; ++i, ++good) {
      EXPECT_EQ(TradeCardValue(static_cast<std::uint8_t>(good)), value) << "good " << good;
    }
    value -= 300;
  }
  // The counter ends one past the last good, which proves that the group sizes cover goods 1 to 36
  // without a gap.
  EXPECT_EQ(good, 37);
  // Fixed numbers beside the computed ones: the border between the first two groups and the last
  // good.
  EXPECT_EQ(TradeCardValue(7), 3000);
  EXPECT_EQ(TradeCardValue(8), 2700);
  EXPECT_EQ(TradeCardValue(36), 600);
}

// Builds an Objekt with these IDs and Typ on a field, and camouflage children of these Typen
// in this order.
Objekt& Thing(std::initializer_list<std::string_view> ids, std::int16_t typ,
              std::initializer_list<std::int16_t> camouflages = {}) {
  // Everything lands on the same Master field, so a test can build several Things side by side and
  // keep references to them.
  Objekt& o = test::Put(test::MasterFeld(4, 4), ids, {.Typ = typ});
  // Put inside the new Objekt, not beside it, because only an Objekt's own children can camouflage
  // it.
  for (const std::int16_t c : camouflages) test::Put(o, {"Tarnung"}, {.Typ = c});
  return o;
}

// The resize cuts as well as pads, so a longer name would come out at 15 characters too.
std::string Padded(std::string_view label) {
  std::string s(label);
  s.resize(15, ' ');
  return s;
}

// Forschungsinstitut has 18 letters and loses the last three. Geld ignores its Typ, while a
// Tarnung shows the whole signed number: 300 stays 300, where a Truppe of 258 is looked up as 2.
TEST(TypeLabel, NamesTheFamilyMemberPaddedOrCutToFifteen) {
  test::FreshWorld();
  const struct {
    const Objekt* objekt;
    std::string label;
  } cases[] = {
      {&Thing({"Gebäude"_cp}, 6), "Forschungsinsti"},
      {&Thing({"Gebäude"_cp}, 3), "Dorf           "},
      {&Thing({"Gebäude"_cp}, 0), Padded("???")},
      {&Thing({"Truppe"}, 9), Padded("Heerführer"_cp)},
      {&Thing({"Truppe"}, 258), Padded("Krieger")},  // only the low 8 bits are looked up
      {&Thing({"Truppe"}, 14), Padded("???")},
      {&Thing({"Handkart"}, 15), Padded("Öl"_cp)},
      {&Thing({"Handkart"}, -1), Padded("???")},
      {&Thing({"Geld"}, 0), "Goldmuenzen    "},
      {&Thing({"Geld"}, 12), "Goldmuenzen    "},
      {&Thing({"Tarnung"}, -3), "-3             "},
      {&Thing({"Tarnung"}, -32768), Padded("-32768")},
      {&Thing({"Tarnung"}, 300), Padded("300")},
      {&Thing({"Schatz", "Wahlding"}, 2), Padded("Schatz")},
      {&Thing({"Kiste"}, 2), Padded("???")},           // none of the seven families
      {&Thing({"truppe", "geld"}, 2), Padded("???")},  // IDs are case-sensitive
      {&Thing({}, 2), Padded("???")},
  };
  for (const auto& c : cases) {
    const Text<15> label = TypeLabel(*c.objekt);
    EXPECT_EQ(label.size(), 15u);
    EXPECT_EQ(label.view(), c.label) << "label of " << JoinIds(c.objekt->Ids).view();
  }
}

// One field is given a new Typ for each case, so the label must follow the present value. "Terra
// Inkognita" fills the 15 characters exactly and needs no padding; 16 and -1, which is looked up
// as 255, lie past the last terrain.
TEST(TypeLabel, FieldsNameTheirTerrainByTheLowEightBits) {
  test::FreshWorld();
  Objekt& feld = test::MasterFeld(1, 1);
  const std::vector<std::pair<std::int16_t, std::string>> cases = {
      {0, "Terra Inkognita"},    {2, Padded("Tiefland")}, {15, Padded("Gebirge-Wüste"_cp)},
      {258, Padded("Tiefland")}, {16, Padded("???")},     {-1, Padded("???")}};
  for (const auto& [typ, label] : cases) {
    feld.Typ = typ;
    EXPECT_EQ(TypeLabel(feld).view(), label) << typ;
  }
}

// The order of the families decides, not the order of the IDs: Truppe with Geld reads the same
// both ways round. Each case picks a Typ for which the losing family would give another label.
TEST(TypeLabel, TheLastMatchingFamilyWins) {
  test::FreshWorld();
  EXPECT_EQ(TypeLabel(Thing({"Truppe", "Geld"}, 2)).view(), "Goldmuenzen    ");
  EXPECT_EQ(TypeLabel(Thing({"Geld", "Truppe"}, 2)).view(), "Goldmuenzen    ");
  // As a Gebäude this would read Burg.
  EXPECT_EQ(TypeLabel(Thing({"Gebäude"_cp, "Tarnung"}, 4)).view(), Padded("4"));
  EXPECT_EQ(TypeLabel(Thing({"Feld", "Gebäude"_cp}, 1)).view(), Padded("Hauptstadt"));
  // As a Truppe this would read Krieger.
  EXPECT_EQ(TypeLabel(Thing({"Truppe", "Handkart"}, 2)).view(), Padded("Felle"));
  // Wahlding wins here and shows the first ID, which happens to be Handkart; the family Handkart
  // would give Felle.
  EXPECT_EQ(TypeLabel(Thing({"Handkart", "Wahlding"}, 2)).view(), Padded("Handkart"));
  EXPECT_EQ(TypeLabel(Thing({"Wahlding", "Geld"}, 2)).view(), Padded("Wahlding"));
  // Tarnung comes after Wahlding too, which would have shown the ID Tarnung instead of the number.
  EXPECT_EQ(TypeLabel(Thing({"Tarnung", "Wahlding"}, 2)).view(), Padded("2"));
}

TEST(TypeLabel, ACamouflageDecidesTheMemberButNotTheFamily) {
  test::FreshWorld();
  // A Tiefland field under a camouflage of Typ 1 reads as water; the later camouflage counts.
  Objekt& feld = test::MasterFeld(2, 2);
  feld.Typ = 2;
  test::Put(feld, {"Tarnung"}, {.Typ = 1});
  EXPECT_EQ(TypeLabel(feld).view(), Padded("Wasser"));
  test::Put(feld, {"Tarnung"}, {.Typ = 13});
  EXPECT_EQ(TypeLabel(feld).view(), Padded("Gebirge"));
  // The family is taken from the Objekt's own IDs, not from the camouflage's.
  Objekt& kiste = Thing({"Kiste"}, 2);
  // If the camouflage's IDs chose the family, the Kiste would read Krieger.
  test::Put(kiste, {"Tarnung", "Truppe"}, {.Typ = 2});
  EXPECT_EQ(TypeLabel(kiste).view(), Padded("???"));
  // The Truppe has Typ 2, Krieger, but the camouflage's 5 is looked up among the troops.
  EXPECT_EQ(TypeLabel(Thing({"Truppe"}, 2, {5})).view(), Padded("Sklaven"));
  EXPECT_EQ(TypeLabel(Thing({"Handkart"}, 1, {36})).view(), Padded("Schmuck"));
  // Geld has one label for every Typ, so a camouflage changes nothing.
  EXPECT_EQ(TypeLabel(Thing({"Geld"}, 1, {3})).view(), "Goldmuenzen    ");
  // A camouflage shows its own number even when it holds a camouflage itself.
  EXPECT_EQ(TypeLabel(Thing({"Tarnung"}, -3, {9})).view(), "-3             ");
  // A Wahlding shows the first ID of what it appears as.
  Objekt& ding = Thing({"Wahlding", "Schatz"}, 0);
  EXPECT_EQ(TypeLabel(ding).view(), Padded("Wahlding"));
  // Tarnung may stand anywhere among the child's first ten IDs to make it a camouflage; the label
  // still takes the child's first ID, Kelch.
  test::Put(ding, {"Kelch", "Tarnung"}, {.Typ = 0});
  EXPECT_EQ(TypeLabel(ding).view(), Padded("Kelch"));
}

}  // namespace
}  // namespace sl
