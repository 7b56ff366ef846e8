// Tests of the information panel: the six lines, the contents text, and position labels.
#include "screen/panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "support/world_builder.h"

namespace sl {
namespace {

// The world (and history) these tests build and work on.
World& world = test::TestWorld();

const std::string kMore = "               : ";  // 15 blanks, a colon and a blank

// Reads the store's figures at the moment of the call. A test must therefore call it with no
// Objekt added or removed since its PanelLines call, or the expected figures differ from those in
// the line.
std::string MemoryPart() {
  return "          Max/Mem:" + std::to_string(StoreLargestFree()) + "/" +
         std::to_string(StoreTotalFree());
}

class Panel : public ::testing::Test {
 protected:
  // The order of the two calls matters: Besitz 1 means the first player added, Nordreich, and
  // Besitz 2 the second, Südmark.
  void SetUp() override {
    test::FreshWorld();
    test::AddPlayer("Hans", "Nordreich");
    test::AddPlayer("Eva", "Südmark"_cp);
  }
};

TEST_F(Panel, AnObjektWithoutChildrenShowsSixExactLines) {
  Objekt& feld = test::MasterFeld(21, 12);
  feld.Typ = 2;
  feld.Besitz = 1;
  feld.Name = "Ebene";
  feld.Anzahl = 7;
  feld.Wert = -12;
  const auto lines = PanelLines(world, feld);
  EXPECT_EQ(lines[0], "1) Name : Ebene    2) Pos : U12    4) Besitz :Nordreich");
  EXPECT_EQ(lines[1], "3) Inhalt      : ");
  EXPECT_EQ(lines[2], " ");
  EXPECT_EQ(lines[3], " ");
  EXPECT_EQ(lines[4], "5) Typ         : Tiefland       " + MemoryPart());
  EXPECT_EQ(lines[5], "6) Anz/Wert (7):     7/  -12");
}

TEST_F(Panel, OwnerZeroIsHerrenlosAndOtherOwnersTheirReich) {
  Objekt& feld = test::MasterFeld(1, 1);
  EXPECT_EQ(PanelLines(world, feld)[0],
            "1) Name : unbenannt    2) Pos : A1    4) Besitz :herrenlos");
  feld.Besitz = 2;
  EXPECT_EQ(PanelLines(world, feld)[0],
            "1) Name : unbenannt    2) Pos : A1    4) Besitz :Südmark"_cp);
}

// The figures must be fetched anew for each panel, not kept from an earlier one.
TEST_F(Panel, MemoryFiguresAreTheLiveFiguresOfTheObjectStore) {
  Objekt& feld = test::MasterFeld(3, 3);
  const std::string before = PanelLines(world, feld)[4];
  EXPECT_EQ(before, "5) Typ         : Terra Inkognita" + MemoryPart());
  const std::size_t totalBefore = StoreTotalFree();
  for (int i = 0; i < 3; ++i) test::Put(feld, {"Geld"}, {.Anzahl = 1});
  // Without a change in the store the comparison of before and after would prove nothing, so the
  // test stops here if the three new Objekte cost no memory.
  ASSERT_NE(StoreTotalFree(), totalBefore);
  const std::string after = PanelLines(world, feld)[4];
  EXPECT_EQ(after, "5) Typ         : Terra Inkognita" + MemoryPart());
  EXPECT_NE(after, before);
}

TEST_F(Panel, ContentsListTypeLabelAndCountOfEachDirectChild) {
  Objekt& feld = test::MasterFeld(5, 5);
  Objekt& krieger = test::Put(feld, {"Truppe"}, {.Typ = 2, .Anzahl = 120});
  test::Put(krieger, {"Geld"}, {.Anzahl = 99});  // a child of a child is not listed
  test::Put(feld, {"Geld"}, {.Typ = 7, .Anzahl = -5});
  test::Put(feld, {"Handkart"}, {.Typ = 6, .Anzahl = 1});
  EXPECT_EQ(PanelLines(world, feld)[1],
            "3) Inhalt      : Krieger        (120),Goldmuenzen    (-5),Käse           (1),"_cp);
  EXPECT_EQ(PanelLines(world, feld)[2], " ");
}

// A piece is the 15-character label, two brackets, a comma and the digits; counts of 1, 100 and
// 100 thus give 19 + 21 + 21 = 61.
struct ContentsCase {
  std::vector<std::int16_t> counts;  // of money children, each piece 18 + digits long
  std::size_t length;
};

class PanelContents : public ::testing::TestWithParam<ContentsCase> {};

// Lines 2 to 4 carry characters 1-61, 62-122 and 123-183 of the contents text; a line
// without any of them is a single blank.
TEST_P(PanelContents, SplitsTheContentsTextOverThreeLinesOfSixtyOne) {
  const ContentsCase c = GetParam();
  test::FreshWorld();
  Objekt& feld = test::MasterFeld(9, 9);
  std::string contents;
  for (const std::int16_t n : c.counts) {
    test::Put(feld, {"Geld"}, {.Anzahl = n});
    contents += "Goldmuenzen    (" + std::to_string(n) + "),";
  }
  // Guards the table of cases: a wrong length there would move the boundary the case is meant to
  // hit.
  ASSERT_EQ(contents.size(), c.length);
  const auto lines = PanelLines(world, feld);
  EXPECT_EQ(lines[1], "3) Inhalt      : " + contents.substr(0, 61));
  // The comparison must be strict. With exactly 61 characters substr(61, 61) would give an empty
  // string and so a bare heading, but the panel writes a single blank. For shorter contents the
  // substr at 122 would throw.
  EXPECT_EQ(lines[2], c.length > 61 ? kMore + contents.substr(61, 61) : " ");
  EXPECT_EQ(lines[3], c.length > 122 ? kMore + contents.substr(122, 61) : " ");
  // 17 characters of heading plus 61 of contents make 78, the widest a contents line can get.
  for (const std::string& line : lines) EXPECT_LE(line.size(), 78u);
}

// Two pairs of cases sit on either side of a line's end. The last case has 200 characters, more
// than the 3 x 61 = 183 that fit, so its final 17 appear nowhere.
INSTANTIATE_TEST_SUITE_P(
    Panel, PanelContents,
    ::testing::Values(ContentsCase{{1, 100, 100}, 61},                // fills line 2 exactly
                      ContentsCase{{1, 100, 1000}, 62},               // the 62nd on line 3
                      ContentsCase{{10, 11, 12, 13, 14, 1000}, 122},  // fills line 3 exactly
                      ContentsCase{{10, 11, 12, 13, 14, 10000}, 123},
                      ContentsCase{{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, 200}));

struct NumbersCase {
  std::int16_t anzahl, wert;
  const char* line;
};

class PanelNumbers : public ::testing::TestWithParam<NumbersCase> {};

// Five places are a minimum, not a limit: -1234 fills them exactly, and -12345 needs six and
// pushes the rest of the line to the right instead of being cut.
TEST_P(PanelNumbers, CountAndValueAreRightAlignedInFiveOrWrittenInFull) {
  const NumbersCase c = GetParam();
  test::FreshWorld();
  Objekt& feld = test::MasterFeld(2, 2);
  feld.Anzahl = c.anzahl;
  feld.Wert = c.wert;
  EXPECT_EQ(PanelLines(world, feld)[5], c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Panel, PanelNumbers,
    ::testing::Values(NumbersCase{7, -12, "6) Anz/Wert (7):     7/  -12"},
                      NumbersCase{0, 0, "6) Anz/Wert (7):     0/    0"},
                      NumbersCase{32767, -1234, "6) Anz/Wert (7): 32767/-1234"},
                      NumbersCase{-12345, -32768, "6) Anz/Wert (7): -12345/-32768"}));

// Name, owner, type, count and value come from the Tarnung child, so the troop of Nordreich reads
// as herrenlos. Position and contents stay the troop's own, and its contents therefore list the
// camouflage itself, labelled with the bare number 5.
TEST_F(Panel, ACamouflagedObjektShowsItsCamouflageButItsOwnPositionAndContents) {
  Objekt& feld = test::MasterFeld(30, 7);
  Objekt& troop =
      test::Put(feld, {"Truppe"}, {.Typ = 2, .Anzahl = 50, .Wert = 3, .Besitz = 1, .Name = "Heer"});
  test::Put(troop, {"Tarnung"},
            {.Typ = 5, .Anzahl = 7, .Wert = -12, .Besitz = 0, .Name = "Bauern"});
  const auto lines = PanelLines(world, troop);
  EXPECT_EQ(lines[0], "1) Name : Bauern    2) Pos : DD7    4) Besitz :herrenlos");
  EXPECT_EQ(lines[1], "3) Inhalt      : 5              (7),");
  EXPECT_EQ(lines[4], "5) Typ         : Sklaven        " + MemoryPart());
  EXPECT_EQ(lines[5], "6) Anz/Wert (7):     7/  -12");
  // The field lists the troop as it appears, with the camouflage's count.
  EXPECT_EQ(PanelLines(world, feld)[1], "3) Inhalt      : Sklaven        (7),");
}

TEST_F(Panel, ShowObjektWritesTheSixLinesOnStatusLinesOneToSixAndLeavesLineSeven) {
  Objekt& feld = test::MasterFeld(43, 25);
  test::Put(feld, {"Truppe"}, {.Typ = 9, .Anzahl = 1});
  SetColour(9);
  // Paints the whole screen in colour 9, so that a pixel later tells whether it was cleared (0) or
  // left alone (9).
  for (int y = 0; y <= MaxY(); ++y) DrawLine(0, y, MaxX(), y);
  ClearTextLog();
  // Taken before drawing, and compared with the memory figures too, so ShowObjekt must leave the
  // store's free space unchanged.
  const auto expected = PanelLines(world, feld);
  ShowObjekt(world, feld);
  const std::vector<TextLogEntry>& log = TextLog();
  ASSERT_EQ(log.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(log[i].x, 5);
    EXPECT_EQ(log[i].y, 379 + 15 * static_cast<int>(i));
    EXPECT_EQ(log[i].colour, 15);
    EXPECT_EQ(log[i].text, expected[i]);
    // The right edge lies beyond the text, so a 0 there shows that the full width was cleared and
    // not just the part under the letters.
    EXPECT_EQ(PixelAt(639, 379 + 15 * static_cast<int>(i)), 0) << "line " << i + 1 << " cleared";
  }
  // The sixth line starts at 379 + 5 * 15 = 454 and ends at 468; the rows from 469 down, and row
  // 378 above the first line, must keep their colour.
  for (int y = 469; y <= 479; ++y) EXPECT_EQ(PixelAt(320, y), 9) << "line 7 touched";
  EXPECT_EQ(PixelAt(320, 378), 9);
  EXPECT_EQ(log[0].text, "1) Name : unbenannt    2) Pos : QQ25    4) Besitz :herrenlos");
}

// After Z the letter is doubled, not counted on as in a spreadsheet: column 28 is BB, not AB, and
// column 43 is 43 - 26 = 17, the letter Q twice.
TEST(PositionLabel, NamesColumnsByLettersDoubledFromTwentySeven) {
  const struct {
    std::int16_t x, y;
    const char* label;
  } cases[] = {{1, 1, "A1"},   {21, 12, "U12"}, {26, 3, "Z3"},    {27, 7, "AA7"},
               {28, 1, "BB1"}, {30, 7, "DD7"},  {43, 25, "QQ25"}, {2, 10, "B10"}};
  for (const auto& c : cases) EXPECT_EQ(PositionLabel(c.x, c.y), c.label) << c.x << "," << c.y;
}

}  // namespace
}  // namespace sl
