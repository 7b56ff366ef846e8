// Tests of the rasteriser: clipping, lines, circles, text and the 8 x 8 font.
#include "platform/screen.h"

#include <gtest/gtest.h>

#include <zlib.h>
#include "support/pixels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "platform/font.h"
#include "platform/text.h"

namespace sl {
namespace {

using test::FillScreen;
using test::Pixel;
using test::PixelsNot;

// MaxX and MaxY give the last valid coordinates, not the sizes, so loops over the screen run up to
// and including them.
TEST(Screen, IsSixHundredFortyByFourHundredEighty) {
  EXPECT_EQ(MaxX(), 639);
  EXPECT_EQ(MaxY(), 479);
}

TEST(Screen, ClearScreenBlackensEveryPixel) {
  // Starting from colour 9 gives the clear something to do; a ClearScreen that did nothing would
  // leave every pixel in the set.
  FillScreen(9);
  ClearScreen();
  EXPECT_TRUE(PixelsNot(0).empty());
}

TEST(Clipping, PixelsOutsideTheScreenChangeNothing) {
  ClearScreen();
  SetColour(12);
  // Each point lies outside at least one edge. In a buffer stored row by row, an unclipped (640,
  // 0) would light (0, 1) and (-1, 479) would light (639, 478), so a wrong write can land on
  // screen far from its cause.
  for (const auto& [x, y] : std::vector<Pixel>{
           {-1, 0}, {640, 0}, {0, -1}, {0, 480}, {640, 479}, {-1, 479}, {-5000, -5000}}) {
    PutPixel(x, y);
  }
  EXPECT_TRUE(PixelsNot(0).empty());
}

TEST(Clipping, HorizontalLinePastBothEdgesFillsExactlyItsRow) {
  ClearScreen();
  SetColour(3);
  DrawLine(-20, 479, 700, 479);
  DrawLine(700, 0, -20, 0);  // drawn right to left
  // Rows -1 and 480 lie just outside the screen, so these two lines must add nothing, although
  // part of their x range is visible.
  DrawLine(-50, -1, 700, -1);
  DrawLine(-50, 480, 700, 480);
  const std::set<Pixel> lit = PixelsNot(0);
  // The count and the loop belong together: 1280 pixels are lit in all and the loop finds 1280 of
  // them on rows 0 and 479, so none can be anywhere else.
  EXPECT_EQ(lit.size(), 2u * 640u);
  for (int x = 0; x <= 639; ++x) {
    EXPECT_EQ(PixelAt(x, 0), 3) << x;
    EXPECT_EQ(PixelAt(x, 479), 3) << x;
  }
}

TEST(Clipping, SlantedLineLeavingTheRightEdgeDoesNotWrapIntoTheNextRows) {
  ClearScreen();
  SetColour(5);
  // Step 10 would be (640, 20), which in a buffer of 640 pixels a row is the same place as (0,
  // 21). Clipping has to test x for each pixel, not just the position in the buffer.
  DrawLine(630, 10, 650, 30);  // a diagonal: on screen for x 630..639, y 10..19
  const std::set<Pixel> lit = PixelsNot(0);
  std::set<Pixel> expected;
  for (int i = 0; i <= 9; ++i) expected.insert({630 + i, 10 + i});
  EXPECT_EQ(lit, expected);
}

TEST(Clipping, CircleAcrossTheCornerKeepsOnlyItsVisiblePart) {
  ClearScreen();
  SetColour(7);
  // The ring spans -3 to 5 on both axes. A coordinate of -3 that wrapped would turn up near the
  // far edge, where the upper bounds below catch it.
  DrawCircle(1, 1, 4);
  for (const auto& [x, y] : PixelsNot(0)) {
    EXPECT_LE(x, 5);
    EXPECT_LE(y, 5);
  }
  EXPECT_EQ(PixelAt(5, 1), 7);  // the rightmost point of the ring
  EXPECT_EQ(PixelAt(1, 5), 7);  // the lowest point
}

TEST(Clipping, TextPastTheRightAndBottomEdgesIsCutNotWrapped) {
  ClearScreen();
  SetColour(15);
  const auto& glyph = kFont8x8['W'];
  // Only columns 636 to 639 and rows 476 to 479 of the first W fit. The second W would start at x
  // 644, so it must leave no trace at all.
  DrawText(636, 476, "WW");
  for (const auto& [x, y] : PixelsNot(0)) {
    EXPECT_GE(x, 636) << "wrapped to x " << x;
    EXPECT_GE(y, 476) << "wrapped to y " << y;
  }
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      // The highest bit of a font row is its leftmost pixel: column 0 tests 0x80 and column 3
      // tests 0x10.
      const bool set = (glyph[static_cast<std::size_t>(row)] & (0x80u >> col)) != 0;
      EXPECT_EQ(PixelAt(636 + col, 476 + row), set ? 15 : 0) << col << "," << row;
    }
  }
}

struct LineCase {
  int x1, y1, x2, y2;
};

// Each LineCase becomes a test of its own, so one failing line does not hide the others.
class Line : public ::testing::TestWithParam<LineCase> {};

// Both end points are drawn, there is one pixel per step along the longer axis, and each pixel
// lies within half a pixel of the ideal line across it.
TEST_P(Line, CoversBothEndPointsOnePixelPerStepNearTheIdealLine) {
  const LineCase c = GetParam();
  ClearScreen();
  SetColour(14);
  DrawLine(c.x1, c.y1, c.x2, c.y2);
  const std::set<Pixel> lit = PixelsNot(0);
  EXPECT_TRUE(lit.count({c.x1, c.y1})) << "first end point";
  EXPECT_TRUE(lit.count({c.x2, c.y2})) << "last end point";
  const int dx = c.x2 - c.x1;
  const int dy = c.y2 - c.y1;
  // The longer axis sets the number of steps. From (100, 50) to (103, 44), dx is 3 and dy is -6,
  // so there are 6 steps and 7 pixels with both ends counted.
  const int steps = std::max(std::abs(dx), std::abs(dy));
  EXPECT_EQ(lit.size(), static_cast<std::size_t>(steps + 1));
  // A diagonal counts as shallow. The choice also keeps the division below away from zero: the
  // longer axis has a zero difference only when the line is a single point.
  const bool shallow = std::abs(dx) >= std::abs(dy);
  std::set<int> major;
  for (const auto& [x, y] : lit) {
    major.insert(shallow ? x : y);
    // For a single point dx and dy are both 0, so the division below has no meaning.
    if (steps == 0) continue;
    // The cast forces floating-point division. On the line from (3, 3) to (30, 12), x = 4 gives 3
    // + 9 * 1 / 27 = 3.33, so y = 3 is off by 0.33 and passes.
    const double off = shallow ? c.y1 + static_cast<double>(dy) * (x - c.x1) / dx - y
                               : c.x1 + static_cast<double>(dx) * (y - c.y1) / dy - x;
    // Exactly half a pixel is allowed, so a tie may round either way: on the line from (100, 50)
    // to (103, 44) the ideal x at y = 49 is 100.5, and both 100 and 101 pass.
    EXPECT_LE(std::abs(off), 0.5) << "pixel " << x << "," << y;
  }
  // The pixel count alone would accept a step drawn twice if another were left out; distinct
  // positions along the longer axis rule that out.
  EXPECT_EQ(major.size(), lit.size()) << "two pixels on one step of the longer axis";
}

// A reversed line has to meet the same conditions as its counterpart, but it is not required to
// light the very same pixels.
INSTANTIATE_TEST_SUITE_P(Screen, Line,
                         ::testing::Values(LineCase{10, 10, 10, 10},    // a single point
                                           LineCase{20, 5, 20, 40},     // vertical
                                           LineCase{40, 30, 40, 2},     // vertical, upwards
                                           LineCase{5, 7, 60, 7},       // horizontal
                                           LineCase{3, 3, 30, 12},      // shallow
                                           LineCase{30, 12, 3, 3},      // the same, reversed
                                           LineCase{100, 50, 103, 44},  // steep, as a hex edge
                                           LineCase{13, 22, 17, 28},    // steep, down-right
                                           LineCase{50, 50, 10, 90}));  // diagonal

TEST(Circle, RadiusThreeIsTheSixteenPixelRing) {
  ClearScreen();
  SetColour(4);
  DrawCircle(100, 200, 3);
  std::set<Pixel> expected;
  for (const auto& [dx, dy] : std::vector<Pixel>{{3, 0}, {3, 1}, {2, 2}, {1, 3}}) {
    // The first octant's pixels, mirrored into all eight.
    for (const int sx : {-1, 1}) {
      for (const int sy : {-1, 1}) {
        expected.insert({100 + sx * dx, 200 + sy * dy});
        // Swapping dx and dy mirrors across the diagonal, and the signs do the other axes. The set
        // merges repeats: (3, 0) gives 4 pixels, (3, 1) gives 8, (2, 2) gives 4 and (1, 3) only
        // repeats those of (3, 1), hence 16.
        expected.insert({100 + sx * dy, 200 + sy * dx});
      }
    }
  }
  ASSERT_EQ(expected.size(), 16u);
  EXPECT_EQ(PixelsNot(0), expected);
}

TEST(Circle, EveryRingIsSymmetricAndWithinHalfAPixelOfItsRadius) {
  // Up to radius 25 the ring stays within x 275 to 325 and y 215 to 265, so clipping cannot
  // disturb the symmetry.
  for (int radius = 1; radius <= 25; ++radius) {
    SCOPED_TRACE(radius);
    ClearScreen();
    SetColour(2);
    DrawCircle(300, 240, radius);
    const std::set<Pixel> lit = PixelsNot(0);
    std::set<int> rows;
    for (const auto& [x, y] : lit) {
      const int dx = x - 300;
      const int dy = y - 240;
      rows.insert(dy);
      EXPECT_LE(std::abs(std::hypot(dx, dy) - radius), 0.5) << dx << "," << dy;
      // Left-right, up-down and diagonal mirrors are enough: as they are checked for each lit
      // pixel, their combinations reach all eight octants.
      for (const auto& [mx, my] : std::vector<Pixel>{{-dx, dy}, {dx, -dy}, {dy, dx}}) {
        EXPECT_TRUE(lit.count({300 + mx, 240 + my})) << "mirror of " << dx << "," << dy;
      }
    }
    // The distance check limits dy to -radius..radius, which is 2 * radius + 1 values, 7 for
    // radius 3. Reaching that count means no row of the ring is empty.
    EXPECT_EQ(rows.size(), static_cast<std::size_t>(2 * radius + 1)) << "a row without a pixel";
  }
}

TEST(DrawText, DrawsOnlyTheSetBitsOfEachGlyphFromItsTopLeftCorner) {
  // A background other than 0 shows whether the clear bits of a glyph are left alone or painted
  // black.
  FillScreen(9);
  SetColour(4);
  const std::string_view text = "A\x84";  // "Aä"
  DrawText(100, 50, text);
  std::size_t ink = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Where char is signed, byte 0x84 is negative and would index before the table; the cast makes
    // it 132.
    const auto& glyph = kFont8x8[static_cast<unsigned char>(text[i])];
    for (int row = 0; row < 8; ++row) {
      const unsigned bits = glyph[static_cast<std::size_t>(row)];
      // The sum of set bits is the exact number of pixels the text may change.
      ink += static_cast<std::size_t>(std::popcount(bits));
      for (int col = 0; col < 8; ++col) {
        const int x = 100 + 8 * static_cast<int>(i) + col;
        EXPECT_EQ(PixelAt(x, 50 + row), (bits & (0x80u >> col)) ? 4 : 9) << x << "," << 50 + row;
      }
    }
  }
  // The loop has already found every set bit drawn in colour 4, so a larger count here can only
  // come from pixels outside the cells.
  EXPECT_EQ(PixelsNot(9).size(), ink) << "pixels drawn outside the two character cells";
  EXPECT_EQ(CurrentColour(), 4);
}

TEST(Font, LettersDigitsAndUmlautsAreDistinctVisibleGlyphs) {
  const std::string_view chars = "AHKRSPGE0123456789\x84\x94\x81\x8e\x99\x9a\xe1";  // äöüÄÖÜß
  std::set<std::array<std::uint8_t, 8>> seen;
  for (const char ch : chars) {
    const auto& glyph = kFont8x8[static_cast<unsigned char>(ch)];
    EXPECT_TRUE(std::any_of(glyph.begin(), glyph.end(), [](std::uint8_t r) { return r != 0; }))
        << "empty glyph for byte " << static_cast<int>(static_cast<unsigned char>(ch));
    // Equal glyphs collapse into one entry of the set, so its size falls below the number of
    // characters if two of them look the same.
    seen.insert(glyph);
  }
  EXPECT_EQ(seen.size(), chars.size());
  const auto& blank = kFont8x8[' '];
  EXPECT_TRUE(std::all_of(blank.begin(), blank.end(), [](std::uint8_t r) { return r == 0; }));
}

// The console font the screen font is made from: its glyphs and, for each glyph, the
// characters its Unicode table gives it.
struct ConsoleFont {
  std::vector<std::array<std::uint8_t, 8>> glyphs;
  // Pairs of character and glyph index. A glyph can have several characters, and a character can
  // appear with more than one glyph, so this is a list and not a map.
  std::vector<std::pair<char32_t, std::size_t>> characters;
};

// Appends to font and returns true, or returns false with font untouched if the file cannot be
// opened or fails a format or size check. Pass an empty font: the glyph indices count from 0 and
// match only then.
bool ReadConsoleFont(const char* path, ConsoleFont& font) {
  gzFile file = gzopen(path, "rb");
  if (file == nullptr) return false;
  std::vector<std::uint8_t> d;
  std::array<std::uint8_t, 4096> buffer{};
  int n = 0;
  // gzread returns 0 at the end and a negative number on an error, and both end the loop. It also
  // passes on a file that is not compressed.
  while ((n = gzread(file, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
    d.insert(d.end(), buffer.begin(), buffer.begin() + n);
  }
  gzclose(file);
  // A PSF1 font: magic 36 04, mode (1: 512 glyphs, 2: a Unicode table), glyph height.
  if (d.size() < 4 || d[0] != 0x36 || d[1] != 0x04 || (d[2] & 2) == 0 || d[3] != 8) return false;
  const std::size_t count = (d[2] & 1) ? 512 : 256;
  // The copies below read 8 bytes per glyph without checking, so the data must be long enough
  // first: 2052 bytes for 256 glyphs, 4100 for 512.
  if (d.size() < 4 + count * 8) return false;
  for (std::size_t g = 0; g < count; ++g) {
    std::array<std::uint8_t, 8> rows{};
    std::copy_n(d.begin() + static_cast<std::ptrdiff_t>(4 + g * 8), 8, rows.begin());
    font.glyphs.push_back(rows);
  }
  std::size_t glyph = 0;
  bool sequence = false;
  // The Unicode table starts right after the glyphs and is read in units of two bytes; at + 1
  // keeps a single trailing byte from being read as half a unit.
  for (std::size_t at = 4 + count * 8; at + 1 < d.size() && glyph < count; at += 2) {
    // The low byte comes first: 41 00 is U+0041, the letter A.
    const auto u = static_cast<char32_t>(d[at] | d[at + 1] << 8);
    // 0xFFFF closes the entry of one glyph. It is counted even when the entry is empty, which
    // keeps the index in step with the glyphs.
    if (u == 0xFFFF) {
      ++glyph;
      sequence = false;
    } else if (u == 0xFFFE) {
      // 0xFFFE opens combinations of several characters. Their parts do not stand for the glyph
      // singly, so they are skipped until the next 0xFFFF.
      sequence = true;
    } else if (!sequence) {
      font.characters.emplace_back(u, glyph);
    }
  }
  return true;
}

// What a box over the map covered comes back pixel for pixel, and nothing beside it: also a
// rectangle that passes the screen's edge (kept as far as it lies on the screen) or lies off it.
TEST(SavedPixels, PutBackExactlyTheRectangleOnTheScreen) {
  const auto pattern = [](int x, int y) { return (x * 7 + y * 3) % 16; };
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      SetColour(pattern(x, y));
      PutPixel(x, y);
    }
  }
  const SavedPixels corner = SavePixels(600, 450, 100, 100);
  EXPECT_EQ(corner.width, 40);
  EXPECT_EQ(corner.height, 30);
  const SavedPixels off = SavePixels(-50, 100, 40, 10);
  EXPECT_TRUE(off.pixels.empty());
  FillScreen(3);
  RestorePixels(corner);
  RestorePixels(off);
  std::size_t restored = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const bool inside = x >= 600 && y >= 450;
      ASSERT_EQ(PixelAt(x, y), inside ? pattern(x, y) : 3) << x << "," << y;
      restored += inside ? 1u : 0u;
    }
  }
  EXPECT_EQ(restored, 40u * 30u);
}

// Rows of random spans within width pixels right of dx0, on the rows from dy0 down.
RowSpans RandomShape(std::uint32_t& seed, int dx0, int dy0, int width, int height) {
  const auto next = [&seed](int n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
  };
  RowSpans shape;
  shape.rows.push_back({dy0, dx0, dx0 + width - 1});  // the whole width on the first row
  for (int dy = dy0 + 1; dy < dy0 + height; ++dy) {
    for (int dx = dx0 + next(4); dx < dx0 + width; dx += 2 + next(6)) {
      const int to = std::min(dx0 + width - 1, dx + next(9));
      shape.rows.push_back({dy, dx, to});
      dx = to;
    }
  }
  for (const RowSpan& row : shape.rows) {
    shape.left = std::min(shape.left, row.dx1);
    shape.right = std::max(shape.right, row.dx2);
    shape.top = std::min(shape.top, row.dy);
    shape.bottom = std::max(shape.bottom, row.dy);
  }
  return shape;
}

TEST(TwoShapes, DrawnTogetherSetWhatTheyDrawOneAfterTheOther) {
  struct Case {
    const char* where;
    int x, y;
    int width;     // of the shapes: up to 32 pixels they go as masks
    bool clipped;  // drawn while a clip is set
  };
  // The shapes reach 5 pixels left of the point and 4 rows above it, 14 rows in all: the 32
  // pixels of their masks lie on the screen for x from 5 to 613 (640 - 32 + 5), their rows for
  // y from 4 to 470.
  const Case cases[] = {
      {"inside", 300, 200, 20, false},
      {"the widest masked", 300, 200, 32, false},
      {"too wide for masks", 300, 200, 33, false},
      {"the last place at the left edge", 5, 100, 20, false},
      {"over the left edge", 4, 100, 20, false},
      {"the last place at the right edge", 613, 100, 20, false},
      {"over the right edge", 614, 100, 20, false},
      {"the last place at the top", 100, 4, 20, false},
      {"over the top edge", 100, 3, 20, false},
      {"the last place at the bottom", 100, 470, 20, false},
      {"over the bottom edge", 100, 471, 20, false},
      {"clipped", 300, 200, 20, true},
      {"clipped, the widest masked", 300, 200, 32, true},
      {"clipped at the right edge", 613, 100, 20, true},
  };
  std::uint32_t seed = 7;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    const RowSpans first = RandomShape(seed, -5, -4, c.width, 14);
    const RowSpans second = RandomShape(seed, -5, -3, c.width, 12);
    const TwoShapes together = ShapesTogether(first, second);
    EXPECT_EQ(together.masked, c.width <= 32);
    // A clip of every kind of row: none of it, all of it, a few pixels anywhere near the point.
    ScreenRows clip;
    for (int y = 0; y < kScreenHeight; ++y) {
      seed = seed * 1664525u + 1013904223u;
      const int from = c.x - 8 + static_cast<int>((seed >> 8) % 40u);
      const int kind = static_cast<int>((seed >> 20) % 4u);
      clip[static_cast<std::size_t>(y)] = kind == 0   ? RowHull{}
                                          : kind == 1 ? RowHull{0, kScreenWidth - 1}
                                                      : RowHull{from, from + kind * 2 - 4};
    }
    // The pixels, the rows drawn and the rows whose stamps changed.
    struct Drawing {
      Frame pixels;
      ScreenRows rows;
      std::array<bool, kScreenHeight> stamped{};
    };
    const auto draw = [&](bool asOne) {
      FillScreen(9);
      ForgetDrawnRows();
      std::array<std::uint64_t, kScreenHeight> before{};
      for (int y = 0; y < kScreenHeight; ++y) before[static_cast<std::size_t>(y)] = RowStamp(y);
      if (c.clipped) ClipToRows(&clip);
      if (asOne) {
        FillTwoShapes(together, c.x, c.y, 4, 14);
      } else {
        SetColour(4);
        FillRowSpans(first, c.x, c.y);
        SetColour(14);
        FillRowSpans(second, c.x, c.y);
      }
      ClipToRows(nullptr);
      Drawing d{ScreenFrame(), TakeDrawnRows(), {}};
      for (std::size_t y = 0; y < d.stamped.size(); ++y)
        d.stamped[y] = RowStamp(static_cast<int>(y)) != before[y];
      return d;
    };
    const Drawing apart = draw(false);
    const Drawing one = draw(true);
    EXPECT_EQ(CurrentColour(), 14);
    EXPECT_TRUE(one.pixels == apart.pixels);
    EXPECT_EQ(one.stamped, apart.stamped);
    for (int y = 0; y < kScreenHeight; ++y) {
      const RowHull& a = apart.rows[static_cast<std::size_t>(y)];
      const RowHull& b = one.rows[static_cast<std::size_t>(y)];
      ASSERT_EQ(a.left <= a.right, b.left <= b.right) << "row " << y;
      if (a.left <= a.right) {
        EXPECT_EQ(a.left, b.left) << "row " << y;
        EXPECT_EQ(a.right, b.right) << "row " << y;
      }
    }
  }
}

TEST(Font, EveryCodePageCharacterTheConsoleFontHasIsItsGlyph) {
  ConsoleFont font;
  // The font the screen font was built from; the build needs it, so it is always there.
  ASSERT_TRUE(ReadConsoleFont(SPIELLEITER_CONSOLE_FONT, font)) << SPIELLEITER_CONSOLE_FONT;
  int compared = 0;
  for (std::size_t byte = 1; byte < 256; ++byte) {
    const char32_t u = kCp437Unicode[byte];
    std::vector<std::array<std::uint8_t, 8>> candidates;
    for (const auto& [c, g] : font.characters) {
      // All glyphs listed for the character are gathered, and the screen font may match any one of
      // them.
      if (c == u) candidates.push_back(font.glyphs[g]);
    }
    // A character the console font lacks cannot be compared, so it is passed over and not counted.
    if (candidates.empty()) continue;
    ++compared;
    EXPECT_NE(std::find(candidates.begin(), candidates.end(), kFont8x8[byte]), candidates.end())
        << "byte " << byte << " (U+" << std::hex << static_cast<unsigned>(u) << ")";
  }
  // Letters, umlauts, ß and the box drawing characters must all have been among them.
  for (const char32_t u : {U'A', U'z', U'ä', U'Ö', U'ß', U'═'}) {
    EXPECT_TRUE(std::any_of(font.characters.begin(), font.characters.end(), [&](const auto& entry) {
      return entry.first == u;
    })) << static_cast<unsigned>(u);
  }
  // Without a lower limit the loop would also pass if it had skipped nearly everything.
  EXPECT_GT(compared, 200);
}

}  // namespace
}  // namespace sl
