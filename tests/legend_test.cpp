// Tests of the legend of a map picture: which colours and symbols it lists for the part of the
// map shown, in which order, and what it says each means.
#include "screen/legend.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "platform/text.h"
#include "support/world_builder.h"

namespace sl {
namespace {

using test::MasterFeld;
using test::Put;

// The range U11 to W13 of the Master, the part the legends below are made of.
constexpr FieldRange kPart = {21, 23, 11, 13};

// An entry as the tests compare it: the kind of sample, its colours or type and owner, and the
// text in UTF-8.
using Seen = std::tuple<LegendEntry::Sample, int, int, int, int, std::string>;

std::vector<Seen> Legend(MapColouring colouring) {
  std::vector<Seen> seen;
  for (const LegendEntry& e :
       MapLegend(test::TestWorld(), test::TestWorld().Master, colouring, kPart)) {
    seen.emplace_back(e.sample, e.fill, e.frame, e.typ, e.owner, Utf8FromCp437(e.text));
  }
  return seen;
}

constexpr auto kField = LegendEntry::Sample::Field;
constexpr auto kTroop = LegendEntry::Sample::Troop;
constexpr auto kBuilding = LegendEntry::Sample::Building;

class MapLegendOf : public testing::Test {
 protected:
  void SetUp() override {
    test::FreshWorld();
    test::AddPlayer("Anna", "Nordmark");
    test::AddPlayer("Bert", "Ostmark");
    // The fields outside the part are of a terrain and an owner that are not listed.
    MasterFeld(20, 12).Typ = 13;
    MasterFeld(20, 12).Besitz = 2;
    Put(MasterFeld(24, 12), {"Reiter", "Truppe"}, {.Typ = 3, .Besitz = 1});
    MasterFeld(21, 11).Typ = 1;  // water
    MasterFeld(21, 12).Typ = 5;  // herrenlos
    MasterFeld(22, 11).Typ = 2;
    MasterFeld(22, 11).Besitz = 2;  // Ostmark
    MasterFeld(22, 12).Typ = 2;
    MasterFeld(22, 12).Besitz = 1;   // Nordmark
    MasterFeld(23, 13).Typ = 258;    // Tiefland, by its low 8 bits
    MasterFeld(23, 13).Besitz = 17;  // a number of no realm, coloured as 2
  }
};

TEST_F(MapLegendOf, TheTerrainColouringListsTheTerrainsShownByNumber) {
  EXPECT_EQ(Legend(MapColouring::Terrain),
            (std::vector<Seen>{{kField, 0, 15, 0, 0, "Terra Inkognita"},
                               {kField, 1, 1, 0, 0, "Wasser"},
                               {kField, 10, 10, 0, 0, "Tiefland"},
                               {kField, 14, 14, 0, 0, "Tiefland-Wüste"}}));
}

TEST_F(MapLegendOf, ThePoliticalColouringListsTheDarkTheMasterlessAndEveryOwnerShown) {
  EXPECT_EQ(Legend(MapColouring::Political),
            (std::vector<Seen>{{kField, 0, 8, 0, 0, "Wasser, Terra Inkognita"},
                               {kField, 15, 8, 0, 0, "herrenlos"},
                               {kField, 1, 8, 0, 0, "Nordmark"},
                               {kField, 2, 8, 0, 0, "Ostmark"},
                               {kField, 2, 8, 0, 0, "17"}}));
}

// Troops by type and owner, then buildings by type, each once, as the map draws them: by their
// appearance, and only the field's direct children.
TEST_F(MapLegendOf, SymbolsAreListedOnceByTypeAndOwnerAsTheyAppear) {
  for (int x = 21; x <= 23; ++x) {
    for (int y = 11; y <= 13; ++y) MasterFeld(x, y).Typ = 2;
  }
  Put(MasterFeld(21, 11), {"Krieger", "Truppe"}, {.Typ = 2, .Besitz = 2});
  Put(MasterFeld(23, 13), {"Krieger", "Truppe"}, {.Typ = 2, .Besitz = 2});
  Put(MasterFeld(22, 12), {"Krieger", "Truppe"}, {.Typ = 2, .Besitz = 1});
  Objekt& burg = Put(MasterFeld(21, 12), {"Burg", "Gebäude"_cp}, {.Typ = 4});
  Put(burg, {"Sklaven", "Truppe"}, {.Typ = 5, .Besitz = 1});        // inside: no symbol of its own
  Put(MasterFeld(21, 13), {"Dipi-Sch", "Gebäude"_cp}, {.Typ = 5});  // no symbol
  Put(MasterFeld(22, 13), {"Heer", "Truppe"}, {.Typ = 9});
  // A troop under a camouflage that is a town shows the town.
  Objekt& hidden = Put(MasterFeld(23, 11), {"Spion", "Truppe"}, {.Typ = 11, .Besitz = 1});
  Put(hidden, {"Tarnung", "Gebäude"_cp}, {.Typ = 2});

  std::vector<Seen> legend = Legend(MapColouring::Terrain);
  ASSERT_FALSE(legend.empty());
  legend.erase(legend.begin());  // Tiefland
  EXPECT_EQ(legend, (std::vector<Seen>{{kTroop, 0, 0, 2, 1, "Krieger (Nordmark)"},
                                       {kTroop, 0, 0, 2, 2, "Krieger (Ostmark)"},
                                       {kTroop, 0, 0, 9, 0, "Heerführer (herrenlos)"},
                                       {kBuilding, 0, 0, 2, 0, "Stadt"},
                                       {kBuilding, 0, 0, 4, 0, "Burg"}}));
}

}  // namespace
}  // namespace sl
