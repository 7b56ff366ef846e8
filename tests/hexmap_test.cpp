// Tests of the hex map: cell fill and frame, terrain and owner colours, troop letters,
// building symbols, and whole maps.
#include "screen/hexmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "editing/history.h"
#include "platform/font.h"
#include "platform/headless/headless.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "support/literal_map.h"
#include "support/pixels.h"
#include "support/world_builder.h"

namespace sl {
namespace {

// The world (and history) these tests build and work on.
World& world = test::TestWorld();

using test::FillScreen;
using test::Pixel;
using test::PixelsNot;
// The cell size most tests draw at. The tables in HexPixels and FramePixels hold for this size
// alone, so a change here needs new tables.
constexpr std::int16_t S = 14;

// The left and top bases of a cell at S = 14: even columns sit half a cell lower.
int Left(int c) {
  return 14 * c;
}
// Cell (5, 3) has its top at 42, cell (4, 2) at 28 + 7 = 35.
int Top(int c, int r) {
  return 14 * r + (c % 2 == 0 ? 7 : 0);
}

// The pixels of a filled cell, row by row (j 1..13; 0 is unused) as spans relative to its left
// base.
std::set<Pixel> HexPixels(int c, int r) {
  // Each entry is the first and last x of a row, both included. Entry 0 ends before it begins and
  // so stands for no pixels. In cell (1, 1) row 6 runs from x 14 - 1 = 13 to 29 at y 20.
  constexpr int kSpan[14][2] = {{0, -1},  {2, 12}, {1, 13}, {1, 13}, {0, 14}, {0, 14}, {-1, 15},
                                {-1, 15}, {0, 14}, {0, 14}, {1, 13}, {1, 13}, {2, 12}, {2, 12}};
  std::set<Pixel> pixels;
  for (int j = 1; j <= 13; ++j) {
    for (int x = kSpan[j][0]; x <= kSpan[j][1]; ++x) pixels.insert({Left(c) + x, Top(c, r) + j});
  }
  return pixels;
}

// The double outline of a cell: its twelve lines at S = 14, relative to the left and top bases.
std::set<Pixel> FramePixels(int c, int r) {
  // The outline is drawn with DrawLine on the real screen and read back, which wipes the picture
  // there. Callers must take it before they draw what they want to test.
  constexpr int kLines[12][4] = {{2, 1, 12, 1},  {2, 2, 12, 2},   {3, 13, 11, 13}, {3, 12, 11, 12},
                                 {-1, 7, 2, 1},  {-1, 7, 3, 13},  {0, 7, 3, 1},    {0, 7, 4, 13},
                                 {12, 1, 15, 7}, {11, 13, 15, 7}, {11, 1, 14, 7},  {10, 13, 14, 7}};
  ClearScreen();
  SetColour(15);
  const int L = Left(c);
  const int T = Top(c, r);
  for (const auto& l : kLines) DrawLine(L + l[0], T + l[1], L + l[2], T + l[3]);
  return PixelsNot(0);
}

// The highest bit of a font row is its leftmost pixel: column 0 asks for 0x80, column 7 for 0x01.
// The cast to unsigned char keeps characters above 127 from becoming a negative index.
bool GlyphBit(char ch, int col, int row) {
  return (kFont8x8[static_cast<unsigned char>(ch)][static_cast<std::size_t>(row)] &
          (0x80u >> col)) != 0;
}

TEST(DrawHex, FillsTheRowSpansOfTheCellAndNothingElse) {
  // Odd and even columns, the first cell and the last row are covered. The sets are compared
  // whole, so a missing pixel fails as much as one too many.
  for (const auto& [c, r] : std::vector<Pixel>{{3, 2}, {4, 2}, {1, 1}, {42, 25}, {43, 25}}) {
    SCOPED_TRACE(testing::Message() << "cell " << c << "," << r);
    ClearScreen();
    DrawHex(static_cast<std::int16_t>(c), static_cast<std::int16_t>(r), S, 5);
    EXPECT_EQ(PixelsNot(0), HexPixels(c, r));
    EXPECT_EQ(PixelAt(Left(c) + 7, Top(c, r) + 7), 5);
  }
}

TEST(DrawHex, EvenColumnsSitSevenPixelsLower) {
  ClearScreen();
  DrawHex(1, 1, S, 3);
  const std::set<Pixel> odd = PixelsNot(0);
  ClearScreen();
  DrawHex(2, 1, S, 3);
  const std::set<Pixel> even = PixelsNot(0);
  // One column to the right is 14 pixels and the even column's drop is 7, so the odd cell moved by
  // both must give the even one.
  std::set<Pixel> shifted;
  for (const auto& [x, y] : odd) shifted.insert({x + 14, y + 7});
  EXPECT_EQ(even, shifted);
  // The top rows: column 1, row 1 starts at y 15, column 2, row 1 at y 22.
  const auto byRow = [](const Pixel& a, const Pixel& b) { return a.second < b.second; };
  EXPECT_EQ(std::min_element(odd.begin(), odd.end(), byRow)->second, 15);
  EXPECT_EQ(std::min_element(even.begin(), even.end(), byRow)->second, 22);
}

TEST(DrawHexFrame, DrawsTheTwelveLinesOfTheDoubleOutline) {
  for (const auto& [c, r] : std::vector<Pixel>{{4, 3}, {5, 3}}) {
    SCOPED_TRACE(testing::Message() << "cell " << c << "," << r);
    // Taken before the screen is cleared for the frame under test, since FramePixels draws on the
    // same screen.
    const std::set<Pixel> expected = FramePixels(c, r);
    ClearScreen();
    DrawHexFrame(static_cast<std::int16_t>(c), static_cast<std::int16_t>(r), S, 15);
    EXPECT_EQ(PixelsNot(0), expected);
    // The middle row holds only the two tips of the outline.
    for (int x = Left(c) + 1; x <= Left(c) + 13; ++x) EXPECT_EQ(PixelAt(x, Top(c, r) + 7), 0);
  }
}

// A terrain number and the colours expected of it. The number is wider than 8 bits, so that values
// such as 258 and -1 can be tried.
struct TerrainCase {
  std::int16_t terrain;
  int fill, frame;
};

class TerrainColours : public ::testing::TestWithParam<TerrainCase> {};

TEST_P(TerrainColours, FollowTheTerrainTable) {
  const TerrainCase t = GetParam();
  EXPECT_EQ(TerrainFillColour(t.terrain), t.fill);
  EXPECT_EQ(TerrainFrameColour(t.terrain), t.frame);
}

INSTANTIATE_TEST_SUITE_P(
    Hexmap, TerrainColours,
    ::testing::Values(TerrainCase{0, 0, 15}, TerrainCase{1, 1, 1}, TerrainCase{2, 10, 10},
                      TerrainCase{3, 2, 2}, TerrainCase{4, 5, 5}, TerrainCase{5, 14, 14},
                      TerrainCase{6, 6, 6}, TerrainCase{7, 2, 6}, TerrainCase{8, 5, 6},
                      TerrainCase{9, 14, 6}, TerrainCase{10, 7, 7}, TerrainCase{11, 2, 7},
                      TerrainCase{12, 14, 7}, TerrainCase{13, 8, 8}, TerrainCase{14, 2, 8},
                      TerrainCase{15, 14, 8},
                      // Outside the table by the low 8 bits: a black cell in a red frame.
                      TerrainCase{16, 0, 4}, TerrainCase{255, 0, 4}, TerrainCase{-1, 0, 4},
                      // Only the low 8 bits count: 258 is Tiefland, 263 Hochland-Wald.
                      TerrainCase{258, 10, 10}, TerrainCase{263, 2, 6}));

class TerrainCell : public ::testing::TestWithParam<TerrainCase> {};

TEST_P(TerrainCell, IsTheFillWithTheFrameOverIt) {
  const TerrainCase t = GetParam();
  test::FreshWorld();
  test::MasterFeld(5, 3).Typ = t.terrain;
  // Both sets are worked out before FillScreen, because FramePixels clears the screen and would
  // wipe the background.
  const std::set<Pixel> frame = FramePixels(5, 3);
  const std::set<Pixel> cell = HexPixels(5, 3);
  // Colour 9 is no fill or frame colour of these cases. Against black, the black fill of terrain 0
  // could not be told from a pixel left alone.
  FillScreen(9);
  DrawTerrainCell(world.Master, 5, 3, S);
  // The frame must stay within the pixels of the fill, or the set would be larger.
  EXPECT_EQ(PixelsNot(9), cell);
  for (const Pixel& p : cell) {
    ASSERT_EQ(PixelAt(p.first, p.second), frame.count(p) ? t.frame : t.fill)
        << p.first << "," << p.second;
  }
}

INSTANTIATE_TEST_SUITE_P(Hexmap, TerrainCell,
                         ::testing::Values(TerrainCase{0, 0, 15}, TerrainCase{7, 2, 6},
                                           TerrainCase{13, 8, 8}, TerrainCase{20, 0, 4}));

// DrawHex covers the whole cell, symbols included, and the second DrawTerrainCell has to bring
// back each pixel from the world's data. The frame saved before is the measure.
TEST(DrawTerrainCell, RestoresTheCellUnderTheCursorWithItsSymbols) {
  test::FreshWorld();
  test::Put(test::MasterFeld(4, 2), {"Truppe"}, {.Typ = 2, .Besitz = 1});
  FillScreen(9);
  DrawTerrainCell(world.Master, 4, 2, S);
  const Frame before = ScreenFrame();
  DrawHex(4, 2, S, 14);  // the cursor
  DrawTerrainCell(world.Master, 4, 2, S);
  EXPECT_TRUE(ScreenFrame() == before);
  EXPECT_TRUE(PixelsNot(9) == HexPixels(4, 2));
  EXPECT_EQ(PixelAt(Left(4) + 2, Top(4, 2) + 2), 15);  // the troop's box is back
}

TEST(DrawTerrainCell, SymbolsStandOverTheFrame) {
  test::FreshWorld();
  Objekt& feld = test::MasterFeld(5, 3);
  feld.Typ = 13;  // Gebirge: fill and frame 8
  test::Put(feld, {"Truppe"}, {.Typ = 0});
  ClearScreen();
  DrawTerrainCell(world.Master, 5, 3, S);
  // Row T + 2 is the inner top edge of the frame; the box covers it from L + 2 to L + 10.
  for (int x = Left(5) + 2; x <= Left(5) + 12; ++x) {
    // The box ends at L + 10, so L + 11 and L + 12 still show the frame.
    EXPECT_EQ(PixelAt(x, Top(5, 3) + 2), x <= Left(5) + 10 ? 15 : 8) << x - Left(5);
  }
}

TEST(DrawTerrainCell, ChildrenOfChildrenGetNoSymbol) {
  test::FreshWorld();
  Objekt& feld = test::MasterFeld(6, 4);
  feld.Typ = 2;  // Tiefland: fill and frame both 10
  // A Gebäude of Typ 5 has no symbol of its own. A pixel other than 10 could therefore come only
  // from the troop or the Hauptstadt standing inside.
  Objekt& schule = test::Put(feld, {"Gebäude"_cp}, {.Typ = 5});
  test::Put(schule, {"Truppe"}, {.Typ = 2, .Besitz = 3});
  Objekt& burg = test::Put(feld, {"Gebäude"_cp}, {.Typ = 5});
  test::Put(burg, {"Gebäude"_cp}, {.Typ = 1});
  FillScreen(9);
  DrawTerrainCell(world.Master, 6, 4, S);
  for (const auto& [x, y] : HexPixels(6, 4)) ASSERT_EQ(PixelAt(x, y), 10) << x << "," << y;
  EXPECT_TRUE(TextLog().empty());
}

struct PoliticalCase {
  std::int16_t terrain;
  std::uint8_t owner;
  int colour;
};

class Political : public ::testing::TestWithParam<PoliticalCase> {};

TEST_P(Political, ColourIsBlackForUnknownAndWaterWhiteForNobodyElseTheOwner) {
  const PoliticalCase p = GetParam();
  test::FreshWorld();
  Objekt& feld = test::MasterFeld(7, 5);
  feld.Typ = p.terrain;
  feld.Besitz = p.owner;
  EXPECT_EQ(PoliticalColour(feld), p.colour);
  // The political cell is the fill alone, without a frame.
  FillScreen(9);
  DrawPoliticalCell(world.Master, 7, 5, S);
  EXPECT_EQ(PixelsNot(9), HexPixels(7, 5));
  for (const auto& [x, y] : HexPixels(7, 5)) ASSERT_EQ(PixelAt(x, y), p.colour) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(
    Hexmap, Political,
    ::testing::Values(PoliticalCase{0, 3, 0}, PoliticalCase{1, 3, 0},  // unknown and water
                      PoliticalCase{-4, 3, 0}, PoliticalCase{2, 0, 15}, PoliticalCase{2, 3, 3},
                      PoliticalCase{15, 15, 15}, PoliticalCase{10, 14, 14},
                      // Owners above 15 take the colours 1..15 again.
                      PoliticalCase{2, 16, 1}, PoliticalCase{2, 30, 15}, PoliticalCase{2, 31, 1}));

// From 1 on the colour is (owner - 1) mod 15 + 1: 31 gives 30 mod 15 + 1 = 1 and 255 gives 254 mod
// 15 + 1 = 15. Owner 0 keeps colour 0.
TEST(OwnerColour, OwnersAboveFifteenCycleThroughOneToFifteen) {
  const std::vector<std::pair<int, int>> cases = {{0, 0},   {1, 1},   {15, 15}, {16, 1},  {17, 2},
                                                  {29, 14}, {30, 15}, {31, 1},  {255, 15}};
  for (const auto& [owner, colour] : cases) EXPECT_EQ(OwnerColour(owner), colour) << owner;
}

struct TroopCase {
  std::int16_t typ;
  const char* letter;  // "" for none
};

class TroopLetter : public ::testing::TestWithParam<TroopCase> {};

TEST_P(TroopLetter, StandsInTheWhiteBoxInTheOwnersColour) {
  const TroopCase t = GetParam();
  test::FreshWorld();
  const Objekt& troop = test::Put(test::MasterFeld(5, 3), {"Truppe"}, {.Typ = t.typ, .Besitz = 2});
  FillScreen(9);
  DrawObjektSymbol(troop, S);
  const int L = Left(5);
  const int T = Top(5, 3);
  const std::string letter = t.letter;
  // The window reaches past the box on every side, so its edges are checked against the background
  // as well.
  for (int y = T; y <= T + 11; ++y) {
    for (int x = L + 1; x <= L + 11; ++x) {
      const bool box = x >= L + 2 && x <= L + 10 && y >= T + 2 && y <= T + 10;
      // The 8 by 8 letter starts one pixel inside the box, at (L + 3, T + 3), and ends in its last
      // corner. The bounds come before GlyphBit, which must not be asked for a negative column or
      // for the letter of an empty text.
      const bool ink = box && !letter.empty() && x >= L + 3 && y >= T + 3 &&
                       GlyphBit(letter[0], x - L - 3, y - T - 3);
      ASSERT_EQ(PixelAt(x, y), ink ? 2 : box ? 15 : 9) << x - L << "," << y - T;
    }
  }
  // 9 by 9 pixels: with the window checked above, this shows that nothing was painted elsewhere.
  EXPECT_EQ(PixelsNot(9).size(), 81u);
  if (letter.empty()) {
    EXPECT_TRUE(TextLog().empty());
  } else {
    ASSERT_EQ(TextLog().size(), 1u);
    EXPECT_EQ(test::LastTextAt(L + 3, T + 3), letter);
    EXPECT_EQ(TextLog()[0].colour, 2);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Hexmap, TroopLetter,
    ::testing::Values(TroopCase{1, "H"}, TroopCase{2, "K"}, TroopCase{3, "R"}, TroopCase{4, "S"},
                      TroopCase{5, "A"}, TroopCase{6, "P"}, TroopCase{7, "G"}, TroopCase{8, "E"},
                      TroopCase{9, "H"}, TroopCase{10, "H"}, TroopCase{11, "H"}, TroopCase{12, "H"},
                      TroopCase{13, "H"},
                      // Outside 1..13 the box stands alone; the whole Typ counts, not 8 bits.
                      TroopCase{0, ""}, TroopCase{14, ""}, TroopCase{-1, ""}, TroopCase{258, ""}));

TEST(TroopLetter, OwnerDecidesTheLetterColourNobodysTroopIsBlack) {
  // Owner 17 wraps to colour 2 as in OwnerColour. The letter of owner 15 is white on the white
  // box, so there the colour in the text log is what tells that it was drawn.
  const std::vector<std::pair<std::uint8_t, int>> cases = {{0, 0}, {4, 4}, {15, 15}, {17, 2}};
  for (const auto& [owner, colour] : cases) {
    test::FreshWorld();
    const Objekt& troop =
        test::Put(test::MasterFeld(2, 1), {"Truppe"}, {.Typ = 2, .Besitz = owner});
    FillScreen(9);
    DrawObjektSymbol(troop, S);
    ASSERT_EQ(TextLog().size(), 1u);
    EXPECT_EQ(TextLog()[0].colour, colour) << int{owner};
    // Column 2 lies 7 pixels lower: the letter stands at (L + 3, T + 3) with T = 14 + 7.
    EXPECT_EQ(TextLog()[0].x, 28 + 3);
    EXPECT_EQ(TextLog()[0].y, 21 + 3);
    EXPECT_EQ(PixelAt(28 + 2, 21 + 2), 15);
    // 'K' has its top-left pixel set.
    ASSERT_TRUE(GlyphBit('K', 0, 0));
    EXPECT_EQ(PixelAt(28 + 3, 21 + 3), colour);
  }
}

struct BuildingCase {
  std::int16_t typ;
  int fill, outline;
  bool square;  // a disc otherwise
};

class BuildingSymbol : public ::testing::TestWithParam<BuildingCase> {};

TEST_P(BuildingSymbol, IsASquareOrADiscInItsColours) {
  const BuildingCase b = GetParam();
  test::FreshWorld();
  const Objekt& building = test::Put(test::MasterFeld(5, 3), {"Gebäude"_cp}, {.Typ = b.typ});
  FillScreen(9);
  DrawObjektSymbol(building, S);
  const int L = Left(5);
  const int T = Top(5, 3);
  if (b.square) {
    for (int y = T; y <= T + 12; ++y) {
      for (int x = L + 2; x <= L + 12; ++x) {
        // The square is 7 pixels wide, L + 4 to L + 10, and 8 high, T + 3 to T + 10, which makes
        // the 56 pixels counted below.
        const bool inside = x >= L + 4 && x <= L + 10 && y >= T + 3 && y <= T + 10;
        const bool edge = x == L + 4 || x == L + 10 || y == T + 3 || y == T + 10;
        ASSERT_EQ(PixelAt(x, y), !inside ? 9 : edge ? b.outline : b.fill) << x - L << "," << y - T;
      }
    }
    EXPECT_EQ(PixelsNot(9).size(), 7u * 8u);
  } else {
    // Centre (L + 7, T + 7), radius 3: the ring in the outline colour, filled inside.
    const int cx = L + 7;
    const int cy = T + 7;
    for (const auto& [x, y] : PixelsNot(9)) {
      EXPECT_LE(std::abs(x - cx), 3);
      EXPECT_LE(std::abs(y - cy), 3);
    }
    // A few points of the ring are listed; the signs and the swap of dx and dy mirror them about
    // the centre. {3, 1} gives (3, 1), (-3, 1), (1, 3) and so on.
    for (const auto& [dx, dy] : std::vector<Pixel>{{3, 0}, {3, 1}, {2, 2}, {1, 3}}) {
      for (const int sx : {-1, 1}) {
        for (const int sy : {-1, 1}) {
          EXPECT_EQ(PixelAt(cx + sx * dx, cy + sy * dy), b.outline);
          EXPECT_EQ(PixelAt(cx + sx * dy, cy + sy * dx), b.outline);
        }
      }
    }
    for (const int d : {1, 2}) {
      for (const auto& [x, y] :
           std::vector<Pixel>{{cx + d, cy}, {cx - d, cy}, {cx, cy + d}, {cx, cy - d}}) {
        EXPECT_EQ(PixelAt(x, y), b.fill) << x - cx << "," << y - cy;
      }
    }
  }
  EXPECT_TRUE(TextLog().empty());
}

INSTANTIATE_TEST_SUITE_P(Hexmap, BuildingSymbol,
                         ::testing::Values(BuildingCase{1, 0, 15, true},     // Hauptstadt
                                           BuildingCase{2, 4, 0, true},      // Stadt
                                           BuildingCase{3, 4, 0, false},     // Dorf
                                           BuildingCase{4, 0, 15, false}));  // Burg

TEST(DrawObjektSymbol, DrawsNothingForOtherBuildingsAndOtherKinds) {
  struct Case {
    // At least one ID is needed, since the failure message names ids[0].
    std::vector<std::string_view> ids;
    std::int16_t typ;
  };
  const std::vector<Case> cases = {
      {{"Gebäude"_cp}, 5},  // Dipi-Schule
      {{"Gebäude"_cp}, 6},  // Forschungsinstitut
      {{"Gebäude"_cp}, 0},
      {{"Gebäude"_cp}, 7},
      {{"Gebäude"_cp}, 257},  // the whole Typ counts, not its low 8 bits
      {{"Geld"}, 1},
      {{"truppe", "gebäude"_cp}, 1},  // IDs are case-sensitive
      {{"Handkart", "Feld"}, 2},
  };
  for (const Case& c : cases) {
    test::FreshWorld();
    Objekt& o = test::Put(test::MasterFeld(5, 3), {}, {.Typ = c.typ});
    for (const std::string_view id : c.ids) AddId(world.pool, o, id);
    FillScreen(9);
    DrawObjektSymbol(o, S);
    EXPECT_TRUE(PixelsNot(9).empty()) << c.ids[0] << " " << c.typ;
    EXPECT_TRUE(TextLog().empty());
  }
}

// Typ 1 counts for both kinds, giving the letter H and the square of the Hauptstadt. The square
// starts at L + 4 and T + 3, so of the box the top row and the two left columns stay visible.
TEST(DrawObjektSymbol, ATroopThatIsAlsoABuildingGetsBothTheBuildingOnTop) {
  test::FreshWorld();
  const Objekt& o =
      test::Put(test::MasterFeld(5, 3), {"Truppe", "Gebäude"_cp}, {.Typ = 1, .Besitz = 2});
  FillScreen(9);
  DrawObjektSymbol(o, S);
  const int L = Left(5);
  const int T = Top(5, 3);
  EXPECT_EQ(test::LastTextAt(L + 3, T + 3), "H");
  EXPECT_EQ(PixelAt(L + 2, T + 2), 15);    // the box outside the square
  for (int y = T + 3; y <= T + 10; ++y) {  // the letter's first column lies left of the square
    EXPECT_EQ(PixelAt(L + 3, y), GlyphBit('H', 0, y - T - 3) ? 2 : 15) << y - T;
  }
  EXPECT_EQ(PixelAt(L + 4, T + 3), 15);  // the Hauptstadt outline
  for (int y = T + 4; y <= T + 9; ++y) {
    for (int x = L + 5; x <= L + 9; ++x) EXPECT_EQ(PixelAt(x, y), 0) << x - L << "," << y - T;
  }
}

// A child with the ID Tarnung stands in for its parent: the symbol follows the child's IDs, Typ
// and Besitz. With no Truppe or Gebäude among those IDs there is nothing to draw.
TEST(DrawObjektSymbol, ACamouflagedObjektIsDrawnAsItsCamouflage) {
  const int L = Left(5);
  const int T = Top(5, 3);
  {
    SCOPED_TRACE("troop under a plain camouflage: no symbol");
    test::FreshWorld();
    Objekt& troop = test::Put(test::MasterFeld(5, 3), {"Truppe"}, {.Typ = 2, .Besitz = 1});
    test::Put(troop, {"Tarnung"}, {.Typ = 2});
    FillScreen(9);
    DrawObjektSymbol(troop, S);
    EXPECT_TRUE(PixelsNot(9).empty());
    EXPECT_TRUE(TextLog().empty());
  }
  {
    SCOPED_TRACE("troop disguised as a Dorf");
    test::FreshWorld();
    Objekt& troop = test::Put(test::MasterFeld(5, 3), {"Truppe"}, {.Typ = 2, .Besitz = 1});
    test::Put(troop, {"Tarnung", "Gebäude"_cp}, {.Typ = 3});
    FillScreen(9);
    DrawObjektSymbol(troop, S);
    EXPECT_EQ(PixelAt(L + 2, T + 2), 9);   // no box
    EXPECT_EQ(PixelAt(L + 10, T + 7), 0);  // the Dorf's ring
    EXPECT_TRUE(TextLog().empty());
  }
  {
    SCOPED_TRACE("Hauptstadt disguised as Reiter of owner 4; the last camouflage counts");
    test::FreshWorld();
    Objekt& stadt = test::Put(test::MasterFeld(5, 3), {"Gebäude"_cp}, {.Typ = 1, .Besitz = 1});
    test::Put(stadt, {"Tarnung", "Truppe"}, {.Typ = 2, .Besitz = 3});
    // Were the first camouflage used, the letter would be K in colour 3; with none it would be the
    // square of a Hauptstadt.
    test::Put(stadt, {"Tarnung", "Truppe"}, {.Typ = 3, .Besitz = 4});
    FillScreen(9);
    DrawObjektSymbol(stadt, S);
    ASSERT_EQ(TextLog().size(), 1u);
    EXPECT_EQ(TextLog()[0].text, "R");
    EXPECT_EQ(TextLog()[0].colour, 4);
    EXPECT_EQ(PixelAt(L + 2, T + 2), 15);
    for (int y = T + 3; y <= T + 10; ++y) {
      for (int x = L + 3; x <= L + 10; ++x) {
        ASSERT_EQ(PixelAt(x, y), GlyphBit('R', x - L - 3, y - T - 3) ? 4 : 15);
      }
    }
  }
}

// The square lies wholly within the box, so white on all 81 pixels means that the troop, put last,
// was drawn last. In the other order the black square would remain.
TEST(DrawTerrainCell, LaterChildrenDrawOverEarlierOnes) {
  test::FreshWorld();
  Objekt& feld = test::MasterFeld(5, 3);
  test::Put(feld, {"Gebäude"_cp}, {.Typ = 1});
  test::Put(feld, {"Truppe"}, {.Typ = 0});  // a box without a letter, over the square
  FillScreen(9);
  DrawTerrainCell(world.Master, 5, 3, S);
  for (int y = Top(5, 3) + 2; y <= Top(5, 3) + 10; ++y) {
    for (int x = Left(5) + 2; x <= Left(5) + 10; ++x) ASSERT_EQ(PixelAt(x, y), 15);
  }
}

TEST(DrawTerrainMap, CoversTheMapAreaWithoutClearingTheGapsBetweenCells) {
  test::FreshWorld();
  FillScreen(9);
  DrawTerrainMap(S, world.Master);
  int minX = 640, maxX = -1, minY = 480, maxY = -1;
  for (int y = 0; y <= MaxY(); ++y) {
    for (int x = 0; x <= MaxX(); ++x) {
      if (PixelAt(x, y) == 9) continue;
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
  }
  // The limits follow from the corner cells: 14 - 1 = 13 and 602 + 15 = 617 across, 14 + 1 = 15
  // and 350 + 7 + 13 = 370 down, the 7 coming from the even columns.
  EXPECT_EQ(minX, 13);
  EXPECT_EQ(maxX, 617);
  EXPECT_EQ(minY, 15);
  EXPECT_EQ(maxY, 370);
  // Between rows 1 and 2 of column 1, left of column 2, no cell reaches.
  for (int x = 13; x <= 26; ++x) EXPECT_EQ(PixelAt(x, 28), 9) << x;
  // Every field is Terra Inkognita: black with a white frame.
  EXPECT_EQ(PixelAt(Left(20) + 7, Top(20, 10) + 7), 0);
  EXPECT_EQ(PixelAt(Left(20) + 7, Top(20, 10) + 1), 15);
  for (const TextLogEntry& entry : TextLog()) EXPECT_FALSE(entry.clear);
}

// The troops are put in another order than they are drawn, so the log shows the walk over the map
// and not the order of making. Rows outside and columns inside would give SKRE.
TEST(DrawTerrainMap, WalksColumnsOuterAndRowsInner) {
  test::FreshWorld();
  test::Put(test::MasterFeld(2, 1), {"Truppe"}, {.Typ = 2});    // K
  test::Put(test::MasterFeld(1, 2), {"Truppe"}, {.Typ = 3});    // R
  test::Put(test::MasterFeld(1, 1), {"Truppe"}, {.Typ = 4});    // S
  test::Put(test::MasterFeld(43, 25), {"Truppe"}, {.Typ = 8});  // E
  for (const bool political : {false, true}) {
    // Emptied for each map, so that the second order does not start with the letters of the first.
    ClearTextLog();
    if (political) {
      DrawPoliticalMap(S, world.Master);
    } else {
      DrawTerrainMap(S, world.Master);
    }
    std::string order;
    for (const TextLogEntry& entry : TextLog()) order += entry.text;
    EXPECT_EQ(order, "SRKE") << (political ? "political" : "terrain");
  }
}

TEST(DrawPoliticalMap, FillsEachCellWithItsPoliticalColourAndItsSymbols) {
  test::FreshWorld();
  auto set = [](int x, int y, std::int16_t typ, std::uint8_t owner) {
    test::MasterFeld(x, y).Typ = typ;
    test::MasterFeld(x, y).Besitz = owner;
  };
  set(10, 5, 2, 3);  // Tiefland of owner 3
  set(11, 5, 1, 3);  // water owned: still black
  set(12, 5, 6, 0);  // herrenlos Hochland: white
  test::Put(test::MasterFeld(13, 5), {"Truppe"}, {.Typ = 1, .Besitz = 5});
  FillScreen(9);
  DrawPoliticalMap(S, world.Master);
  EXPECT_EQ(PixelAt(Left(10) + 7, Top(10, 5) + 7), 3);
  EXPECT_EQ(PixelAt(Left(10) + 7, Top(10, 5) + 1), 3);  // no frame
  EXPECT_EQ(PixelAt(Left(11) + 7, Top(11, 5) + 7), 0);
  EXPECT_EQ(PixelAt(Left(12) + 7, Top(12, 5) + 1), 15);
  EXPECT_EQ(PixelAt(Left(13) + 2, Top(13, 5) + 2), 15);  // the troop's box
  EXPECT_EQ(test::LastTextAt(Left(13) + 3, Top(13, 5) + 3), "H");
  // At x 20 there is column 1 alone: its row 1 ends at y 27 and its row 2 begins at 29.
  EXPECT_EQ(PixelAt(20, 28), 9);  // a gap between cells keeps its pixels
}

// The map as drawn, against the map drawn literally, line by line and symbol by symbol: random
// worlds of every terrain, owners beyond 15, and fields holding many children of every kind
// (troops of any type, buildings of any type, camouflage, things of both kinds, children that
// stand on another cell), at the map's cell size and at another; and with the plans kept
// across random changes through the history, taken back and done again.
void RandomMapWorld(std::mt19937& random) {
  test::FreshWorld();
  // Gives 0 to below - 1, so below must not be 0. Plain remainders of the generator's numbers let
  // a seed repeat its world without a library distribution.
  const auto pick = [&random](int below) {
    return static_cast<int>(random() % static_cast<unsigned>(below));
  };
  static const std::vector<std::vector<std::string_view>> kinds = {
      {"Truppe"}, {"Gebäude"_cp}, {"Truppe", "Gebäude"_cp}, {"Geld"}, {"Tarnung"}, {"Wahlding"}};
  for (Objekt* feld : world.Master.cells) {
    // Typ runs to 17 and so past the terrain table, Besitz to 19 and so into the owners whose
    // colours wrap.
    feld->Typ = static_cast<std::int16_t>(pick(18));
    feld->Besitz = static_cast<std::uint8_t>(pick(20));
    // About one field in three gets children, 0 to 11 of them; the rest stay bare.
    for (int n = pick(3) == 0 ? pick(12) : 0; n > 0; --n) {
      const auto& ids = kinds[static_cast<std::size_t>(pick(static_cast<int>(kinds.size())))];
      Objekt& child = test::Put(*feld, {},
                                {.Typ = static_cast<std::int16_t>(pick(16)),
                                 .Besitz = static_cast<std::uint8_t>(pick(20))});
      for (const std::string_view id : ids) AddId(world.pool, child, id);
      if (pick(4) == 0) {
        // About a quarter of the children get a plain camouflage, and half of those a second one
        // dressed as a troop or building. The later counts, so both outcomes can turn up: no
        // symbol and a false one.
        test::Put(child, {"Tarnung"}, {.Typ = static_cast<std::int16_t>(pick(6))});
        if (pick(2) == 0) {
          test::Put(child, {"Tarnung", pick(2) == 0 ? "Truppe" : "Gebäude"_cp},
                    {.Typ = static_cast<std::int16_t>(pick(6)),
                     .Besitz = static_cast<std::uint8_t>(pick(20))});
        }
      }
      if (pick(40) == 0) {  // a child standing on another cell, as a file made elsewhere has it
        // The coordinates alone change; the child stays in the contents of its own field.
        child.x = static_cast<std::uint8_t>(1 + pick(kColumns));
        child.y = static_cast<std::uint8_t>(1 + pick(kRows));
      }
    }
  }
}

Frame Drawn(bool political, std::int16_t size, bool literal) {
  // The same background under both ways of drawing makes the frames comparable, also where cells
  // leave gaps.
  FillScreen(9);
  if (literal) {
    political ? test::LiteralPoliticalMap(size, world.Master)
              : test::LiteralTerrainMap(size, world.Master);
  } else {
    political ? DrawPoliticalMap(size, world.Master) : DrawTerrainMap(size, world.Master);
  }
  return ScreenFrame();
}

void ExpectSamePicture(const std::string& what) {
  for (const bool political : {false, true}) {
    for (const std::int16_t size : {S, std::int16_t{10}}) {
      const Frame literal = Drawn(political, size, true);
      const Frame drawn = Drawn(political, size, false);
      // Counts the pixels up to the first that differs; if none does, it reaches the size and the
      // check passes. The index goes row by row, so its remainder by the width is x and its
      // quotient y.
      std::size_t first = 0;
      while (first < drawn.size() && drawn[first] == literal[first]) ++first;
      EXPECT_EQ(first, drawn.size()) << what << (political ? ", political" : ", terrain")
                                     << ", cell size " << size << ": first pixel that differs at x "
                                     << first % kScreenWidth << ", y " << first / kScreenWidth;
    }
  }
}

TEST(DrawMap, IsPixelForPixelTheMapDrawnLiterallyOnRandomWorlds) {
  // Each seed gives another world, and each world four comparisons: two kinds of map at two sizes,
  // 48 in all.
  for (unsigned seed = 1; seed <= 12; ++seed) {
    std::mt19937 random(seed);
    RandomMapWorld(random);
    ExpectSamePicture("seed " + std::to_string(seed));
  }
}

// One random world and 60 random changes through the history, the kept plans against the
// literal drawing every ten changes and once everything is taken back.
void ExpectKeptPlansFollowTheChanges(unsigned seed) {
  std::mt19937 random(seed);
  RandomMapWorld(random);
  History& history = test::TestHistory();
  const std::string name = "seed " + std::to_string(seed) + ", kept";
  ExpectSamePicture(name + ", at the start");
  const auto pick = [&random](int below) {
    return static_cast<int>(random() % static_cast<unsigned>(below));
  };
  for (int step = 0; step < 60; ++step) {
    const ObjektPath field = FieldPath({}, 1 + pick(kColumns), 1 + pick(kRows));
    const Objekt& feld = Find(world, field);
    int children = 0;
    for (const Objekt* n = feld.Inhalt; n != nullptr; n = n->next) ++children;
    switch (pick(5)) {
      case 0: {
        Objekt* made = AllocateObjekt();
        InitObjekt(*made);
        AddId(world.pool, *made, pick(2) == 0 ? "Truppe" : "Gebäude"_cp);
        made->Typ = static_cast<std::int16_t>(pick(6));
        made->x = feld.x;
        made->y = feld.y;
        Record(world, history, "Neu", MapRef{}, {Create{field, kAtTheEnd, made}});
        break;
      }
      case 1:
        if (children > 0) {
          Record(world, history, "Weg", MapRef{},
                 {Destroy{ChildPath(field, static_cast<std::size_t>(pick(children)))}});
        }
        break;
      case 2:
        if (children > 0) {
          Record(world, history, "Typ", MapRef{},
                 {SetNumber{ChildPath(field, static_cast<std::size_t>(pick(children))),
                            NumberField::Typ, static_cast<std::int16_t>(pick(6))}});
        }
        break;
      case 3:
        if (children > 0) {
          const ObjektPath child = ChildPath(field, static_cast<std::size_t>(pick(children)));
          Record(world, history, "Tarnung", MapRef{},
                 {SetIds{child, ParseIdText(pick(2) == 0 ? "Tarnung|Truppe|" : "Gebäude|"_cp)}});
        }
        break;
      default:
        if (pick(2) == 0) {
          Undo(world, history);
        } else {
          Redo(world, history);
        }
        break;
    }
    if (step % 10 == 9) ExpectSamePicture(name + ", after step " + std::to_string(step));
  }
  while (Undo(world, history)) {
  }
  ExpectSamePicture(name + ", everything taken back");
}

TEST(DrawMap, KeptPlansFollowEveryChangeTakenBackAndDoneAgain) {
  KeepSymbolPlans(true);
  for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 77u}) {
    ExpectKeptPlansFollowTheChanges(seed);
  }
  KeepSymbolPlans(false);
}

// ShowMap against the whole map drawn over the same screen: random worlds, random steps
// through the history (taken back and done again), the cursor drawn and its cell restored over
// its neighbours, boxes drawn over the map and put back, stray lines, the colourings and the maps
// switched, worlds loaded anew. Each time the picture, the texts told and the colour left must
// be the whole map's.
void ExpectShownAsWhole(const Spielfeld& map, Colouring colouring, const std::string& what) {
  // The whole map over the screen as it stands; then the screen put back as it stood, with the
  // rows drawn over it since marked again for ShowMap to find.
  const ScreenRows over = TakeDrawnRows();
  const SavedPixels before = SavePixels(0, 0, kScreenWidth, kScreenHeight);
  ClearTextLog();
  colouring == Colouring::Political ? DrawPoliticalMap(S, map) : DrawTerrainMap(S, map);
  const Frame whole = ScreenFrame();
  const std::string wholeTexts = TextLogAsTsv();
  const int wholeColour = CurrentColour();
  RestorePixels(before);
  TakeDrawnRows();
  for (int y = 0; y < kScreenHeight; ++y) {
    const RowHull& row = over[static_cast<std::size_t>(y)];
    if (row.left <= row.right) RestorePixels(SavePixels(row.left, y, row.right - row.left + 1, 1));
  }
  ClearTextLog();
  ShowMap(S, map, colouring);
  const Frame& shown = ScreenFrame();
  std::size_t first = 0;
  while (first < shown.size() && shown[first] == whole[first]) ++first;
  ASSERT_EQ(first, shown.size()) << what << ": first pixel that differs at x "
                                 << first % kScreenWidth << ", y " << first / kScreenWidth;
  EXPECT_EQ(TextLogAsTsv(), wholeTexts) << what;
  EXPECT_EQ(CurrentColour(), wholeColour) << what;
}

// A second map beside the Master: its terrain, but on every seventh field another, and no
// children.
void OtherMap(Spielfeld& other, std::mt19937& random) {
  NewSpielfeld(world, other);
  for (std::size_t cell = 0; cell < other.cells.size(); ++cell) {
    other.cells[cell]->Typ = random() % 7 == 0 ? static_cast<std::int16_t>(random() % 16)
                                               : world.Master.cells[cell]->Typ;
    other.cells[cell]->Besitz = world.Master.cells[cell]->Besitz;
  }
}

void ExpectShownMapFollowsEverything(unsigned seed) {
  std::mt19937 random(seed);
  const auto pick = [&random](int below) {
    return static_cast<int>(random() % static_cast<unsigned>(below));
  };
  RandomMapWorld(random);
  static Spielfeld other;
  OtherMap(other, random);
  History& history = test::TestHistory();
  const Spielfeld* map = &world.Master;
  Colouring colouring = Colouring::Terrain;
  FillScreen(9);
  const std::string name = "seed " + std::to_string(seed);
  ExpectShownAsWhole(*map, colouring, name + ", at the start");
  for (int step = 0; step < 80; ++step) {
    const std::string what = name + ", step " + std::to_string(step);
    const auto c = static_cast<std::int16_t>(1 + pick(kColumns));
    const auto r = static_cast<std::int16_t>(1 + pick(kRows));
    const ObjektPath field = FieldPath({}, c, r);
    int children = 0;
    for (const Objekt* n = Find(world, field).Inhalt; n != nullptr; n = n->next) ++children;
    const auto child = [&] { return ChildPath(field, static_cast<std::size_t>(pick(children))); };
    const auto small = [&](int below) { return static_cast<std::int16_t>(pick(below)); };
    switch (pick(12)) {
      case 0: {
        Objekt* made = AllocateObjekt();
        InitObjekt(*made);
        AddId(world.pool, *made, pick(2) == 0 ? "Truppe" : "Gebäude"_cp);
        made->Typ = small(6);
        made->Besitz = static_cast<std::uint8_t>(pick(20));
        made->x = static_cast<std::uint8_t>(c);
        made->y = static_cast<std::uint8_t>(r);
        Record(world, history, "Neu", MapRef{}, {Create{field, kAtTheEnd, made}});
        break;
      }
      case 1:
        if (children > 0) Record(world, history, "Weg", MapRef{}, {Destroy{child()}});
        break;
      case 2:
        if (children > 0) {
          Record(world, history, "Typ", MapRef{}, {SetNumber{child(), NumberField::Typ, small(6)}});
        }
        break;
      case 3:
        Record(
            world, history, "Feld", MapRef{},
            {SetNumber{field, pick(2) == 0 ? NumberField::Typ : NumberField::Besitz, small(18)}});
        break;
      case 4:
        Undo(world, history);
        break;
      case 5:
        Redo(world, history);
        break;
      case 6:
      case 7:
        // The cursor on a field and the field restored, as the views draw them at each key.
        for (int moves = pick(4); moves >= 0; --moves) {
          const auto x = static_cast<std::int16_t>(1 + pick(kColumns));
          const auto y = static_cast<std::int16_t>(1 + pick(kRows));
          DrawHex(x, y, S, colouring == Colouring::Political ? 14 : 15);
          colouring == Colouring::Political ? DrawPoliticalCell(*map, x, y, S)
                                            : DrawTerrainCell(*map, x, y, S);
        }
        continue;
      case 8: {
        // A box over the map put back, or a line left standing over it.
        const int x = pick(kScreenWidth);
        const int y = pick(400);
        const SavedPixels under = SavePixels(x, y, 30, 20);
        SetColour(pick(16));
        for (int i = 0; i < 20; ++i) DrawLine(x, y + i, x + 29, y + i);
        if (pick(2) == 0) RestorePixels(under);
        DrawLine(x, y, pick(kScreenWidth), pick(400));
        continue;
      }
      case 9:
        colouring = pick(2) == 0 ? Colouring::Terrain : Colouring::Political;
        map = pick(2) == 0 ? &world.Master : &other;
        break;
      case 10:
        if (pick(4) == 0) {  // a world loaded anew
          RandomMapWorld(random);
          OtherMap(other, random);
          map = pick(2) == 0 ? &world.Master : &other;
        }
        break;
      default: {
        // The marks taken away, or put on some fields of the map shown or of the other map.
        const int how = pick(3);
        if (how == 0) {
          ClearMarks();
          break;
        }
        std::vector<std::uint16_t> cells;
        for (int n = pick(40); n > 0; --n) {
          cells.push_back(static_cast<std::uint16_t>(pick(kColumns * kRows)));
        }
        MarkFields(how == 1 ? *map : (map == &other ? world.Master : other), cells);
        break;
      }
    }
    ExpectShownAsWhole(*map, colouring, what);
    if (testing::Test::HasFatalFailure()) return;
  }
}

TEST(ShowMap, IsPixelForPixelTheWholeMapAfterEveryStepCursorAndSwitch) {
  KeepSymbolPlans(true);
  for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 77u}) {
    ExpectShownMapFollowsEverything(seed);
  }
  KeepSymbolPlans(false);
  // The plans worked out anew each time: the looks of every cell are compared.
  ExpectShownMapFollowsEverything(5);
  ClearMarks();
}

// A marked field: its frame in the mark colour in place of the terrain's, and by owner (which
// has no frame) over the fill, the symbols over it; the same field unmarked, or marked on
// another map, as it always was.
TEST(MarkFields, FrameTheFieldInTheMarkColourOnItsOwnMapInEitherColouring) {
  test::FreshWorld();
  Objekt& feld = test::MasterFeld(5, 3);
  feld.Typ = 2;  // Tiefland: fill and frame 10
  feld.Besitz = 3;
  static Spielfeld other;
  NewSpielfeld(world, other);
  const std::set<Pixel> frame = FramePixels(5, 3);
  const std::set<Pixel> cell = HexPixels(5, 3);
  const std::uint16_t marked[] = {CellIndex(5, 3)};
  const struct {
    bool political;
    const Spielfeld* marks;  // none: no marks
    int fill, frame;
  } cases[] = {
      {false, &world.Master, 10, kMarkColour}, {false, &other, 10, 10}, {false, nullptr, 10, 10},
      {true, &world.Master, 3, kMarkColour},   {true, &other, 3, 3},    {true, nullptr, 3, 3},
  };
  for (const auto& c : cases) {
    c.marks != nullptr ? MarkFields(*c.marks, marked) : ClearMarks();
    EXPECT_EQ(IsMarked(world.Master, 5, 3), c.marks == &world.Master);
    EXPECT_FALSE(IsMarked(world.Master, 5, 4));
    FillScreen(9);
    c.political ? DrawPoliticalCell(world.Master, 5, 3, S) : DrawTerrainCell(world.Master, 5, 3, S);
    ASSERT_EQ(PixelsNot(9), cell);
    for (const Pixel& p : cell) {
      ASSERT_EQ(PixelAt(p.first, p.second), frame.count(p) ? c.frame : c.fill)
          << (c.political ? "by owner" : "by terrain") << ", " << p.first << "," << p.second;
    }
  }
  // A troop's box stands over the mark as over the terrain's frame.
  test::Put(feld, {"Truppe"}, {.Typ = 2, .Besitz = 1});
  MarkFields(world.Master, marked);
  FillScreen(9);
  DrawTerrainCell(world.Master, 5, 3, S);
  EXPECT_EQ(PixelAt(Left(5) + 2, Top(5, 3) + 2), 15);
  EXPECT_EQ(PixelAt(Left(5) + 7, Top(5, 3) + 1), kMarkColour);
  ClearMarks();
  ReleaseFields(other);
}

// Which cell each pixel of the screen shows, as the map's drawing paints it: every cell drawn in
// the map's order into a recording of its own, the last to set a pixel owning it. The world has
// every terrain and, on some fields, troops and buildings, so that the frames and the symbols
// count too.
std::vector<std::optional<HexCell>> PaintedCells(bool political) {
  test::FreshWorld();
  for (std::int16_t c = 1; c <= kColumns; ++c) {
    for (std::int16_t r = 1; r <= kRows; ++r) {
      Objekt& feld = test::MasterFeld(c, r);
      feld.Typ = static_cast<std::int16_t>((c * 7 + r) % 16);
      feld.Besitz = static_cast<std::uint8_t>(c % 5);
      if ((c + r) % 3 == 0) test::Put(feld, {"Truppe"}, {.Typ = static_cast<std::int16_t>(r % 9)});
      if ((c + r) % 4 == 0)
        test::Put(feld, {"Gebäude"_cp}, {.Typ = static_cast<std::int16_t>(c % 5)});
    }
  }
  std::vector<std::optional<HexCell>> painted(
      static_cast<std::size_t>(kScreenWidth * kScreenHeight));
  // The shapes are worked out by a recording of their own at their first drawing: before this
  // one starts.
  DrawTerrainCell(world.Master, 1, 1, S);
  std::vector<PlottedPixel> pixels;
  for (std::int16_t c = 1; c <= kColumns; ++c) {
    for (std::int16_t r = 1; r <= kRows; ++r) {
      pixels.clear();
      RecordPixels(&pixels);
      political ? DrawPoliticalCell(world.Master, c, r, S) : DrawTerrainCell(world.Master, c, r, S);
      RecordPixels(nullptr);
      for (const PlottedPixel& p : pixels) {
        if (p.x < 0 || p.x >= kScreenWidth || p.y < 0 || p.y >= kScreenHeight) continue;
        painted[static_cast<std::size_t>(p.y * kScreenWidth + p.x)] = HexCell{c, r};
      }
    }
  }
  return painted;
}

// The cell the drawing paints at a pixel; none outside the screen or where no cell paints.
std::optional<HexCell> PaintedAt(const std::vector<std::optional<HexCell>>& painted, int x, int y) {
  if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return std::nullopt;
  return painted[static_cast<std::size_t>(y * kScreenWidth + x)];
}

TEST(CellAt, IsTheCellTheDrawingPaintsAtEveryPixelOfTheScreen) {
  for (const bool political : {false, true}) {
    const auto painted = PaintedCells(political);
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        ASSERT_EQ(CellAt(x, y), PaintedAt(painted, x, y))
            << x << "," << y << (political ? ", political" : ", terrain");
      }
    }
  }
}

TEST(CellAt, EachSideOfABorderIsItsOwnCellAndTheGapsAreNone) {
  const auto painted = PaintedCells(false);
  const struct {
    int x, y;
    std::optional<HexCell> cell;
    const char* where;
  } cases[] = {
      // U12 (21,12): top 168, left 294; the rows of a column meet across a gap of one pixel.
      {300, 167, HexCell{21, 11}, "the last row of U11"},
      {300, 168, std::nullopt, "the gap between U11 and U12"},
      {300, 169, HexCell{21, 12}, "the first row of U12"},
      // The sloping side towards V12 (22,12), half a cell lower: a gap of one pixel.
      {308, 176, HexCell{21, 12}, "U12 at its right side"},
      {309, 176, std::nullopt, "the gap between U12 and V12"},
      {310, 176, HexCell{22, 12}, "V12 at its left side"},
      // The widest row of U12 touches V11 without a gap, and ends on the gap below V11.
      {309, 174, HexCell{21, 12}, "the right tip of U12"},
      {310, 174, HexCell{22, 11}, "V11 beside the tip"},
      {310, 175, std::nullopt, "the gap between V11 and V12"},
      {292, 175, std::nullopt, "left of the left tip of U12"},
      {293, 175, HexCell{21, 12}, "the left tip of U12"},
      // The edges of the map.
      {12, 21, std::nullopt, "left of A1"},
      {13, 21, HexCell{1, 1}, "the left tip of A1"},
      {15, 15, std::nullopt, "the top left corner of A1"},
      {16, 15, HexCell{1, 1}, "the top row of A1"},
      {604, 363, HexCell{43, 25}, "the bottom row of QQ25"},
      {604, 364, std::nullopt, "below QQ25"},
      {590, 370, HexCell{42, 25}, "the bottom row of PP25, the lowest of the map"},
      {590, 371, std::nullopt, "below the map"},
      {617, 357, HexCell{43, 25}, "the right tip of QQ25"},
      {618, 357, std::nullopt, "right of the map"},
      {-1, 20, std::nullopt, "left of the screen"},
      {640, 20, std::nullopt, "right of the screen"},
      {300, -1, std::nullopt, "above the screen"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CellAt(c.x, c.y), c.cell) << c.where;
    EXPECT_EQ(PaintedAt(painted, c.x, c.y), c.cell) << c.where << ": not what the drawing paints";
  }
}

}  // namespace
}  // namespace sl
