// Tests of finding one's way: positions as typed, and the Objekte a text finds.
#include "modes/finding.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/text.h"
#include "support/world_builder.h"

namespace sl {
namespace {

// The same world that test::Put and test::MasterFeld fill, so FindMatches searches what a test has
// just built.
World& world = test::TestWorld();

// Single letters count the columns 1 to 26 and doubled ones go on from 27: HH is 26 + 8 = 34, QQ
// is 26 + 17 = 43, the last column. Rows run from 1 to 25. Two different letters, as in AB3, name
// no column.
TEST(ParsePosition, TakesThePanelsLabelsInAnyCaseOrTwoNumbers) {
  const struct {
    const char* typed;
    std::optional<MapPosition> at;
  } cases[] = {
      {"U12", MapPosition{21, 12}},
      {"u12", MapPosition{21, 12}},
      {" hh5 ", MapPosition{34, 5}},
      {"A1", MapPosition{1, 1}},
      {"Z25", MapPosition{26, 25}},
      {"AA1", MapPosition{27, 1}},
      {"QQ25", MapPosition{43, 25}},
      {"21,12", MapPosition{21, 12}},
      {" 43 , 25", MapPosition{43, 25}},
      {"RR1", std::nullopt},  // column 44
      {"Z26", std::nullopt},
      {"A0", std::nullopt},
      {"AB3", std::nullopt},
      {"ABC1", std::nullopt},
      {"12", std::nullopt},
      {"U", std::nullopt},
      {"0,5", std::nullopt},
      {"5,", std::nullopt},
      {"U12x", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParsePosition(c.typed), c.at) << c.typed;
}

TEST(FindMatches, FindsNamesAndIdsIgnoringCaseAndSaysTheWayThere) {
  test::FreshWorld();
  Objekt& burg = test::Put(test::MasterFeld(22, 12), {"Burg", "Gebäude"_cp}, {.Typ = 4});
  Objekt& reiter = test::Put(burg, {"Reiter", "Truppe"}, {.Typ = 3});
  test::Put(reiter, {"Heerführ"_cp, "Person", "Truppe"}, {.Typ = 9});
  test::Put(test::MasterFeld(2, 3), {"Wahlding"}, {.Name = "Eichenhain"});
  test::MasterFeld(40, 1).Name = "Waldeck";

  // Turns each match into one text, way@x,y, in UTF-8, so that the matches and their order can be
  // compared at once.
  const auto where = [](const std::vector<Match>& matches) {
    std::vector<std::string> named;
    for (const Match& m : matches) {
      named.push_back(Utf8FromCp437(m.where) + "@" + std::to_string(m.at.x) + "," +
                      std::to_string(m.at.y));
    }
    return named;
  };
  // The ID Truppe is matched without regard to case, and the Reiter comes before the Heerführer
  // inside it.
  EXPECT_EQ(where(FindMatches(world, MapRef{}, "truppe")),
            (std::vector<std::string>{"Burg > Reiter@22,12", "Burg > Reiter > Heerführer@22,12"}));
  // Umlauts in either case; a name as well as an ID; the field itself; in the cell order.
  EXPECT_EQ(where(FindMatches(world, MapRef{}, *Cp437FromUtf8("HEERFÜHR"))),
            std::vector<std::string>{"Burg > Reiter > Heerführer@22,12"});
  EXPECT_EQ(where(FindMatches(world, MapRef{}, "EICH")),
            std::vector<std::string>{"Eichenhain@2,3"});
  // The text may stand anywhere in a name, here at the end of Waldeck.
  EXPECT_EQ(where(FindMatches(world, MapRef{}, "ck")), std::vector<std::string>{"Waldeck@40,1"});
  EXPECT_TRUE(FindMatches(world, MapRef{}, "nirgends").empty());

  EXPECT_TRUE(FindMatches(world, MapRef{}, "unbenannt").empty());  // that is no name

  const std::vector<Match> matches = FindMatches(world, MapRef{}, "ei");
  ASSERT_EQ(matches.size(), 2u);  // Eichenhain on B3, the Reiter on V12
  // FirstMatchAfter gives an index into the list. From 21,12 the next match is in column 22; from
  // 22,12 itself that match no longer counts as after.
  EXPECT_EQ(matches[FirstMatchAfter(matches, {21, 12})].at, (MapPosition{22, 12}));
  EXPECT_EQ(matches[FirstMatchAfter(matches, {22, 12})].at, (MapPosition{2, 3}));  // wraps round
}

}  // namespace
}  // namespace sl
