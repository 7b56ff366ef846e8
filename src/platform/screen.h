// The 16-colour 640 x 480 screen: a frame of palette indices and the software rasteriser.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace sl {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// The standard 16-colour palette as 0xRRGGBB.
inline constexpr std::array<std::uint32_t, 16> kPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

using Frame = std::array<std::uint8_t, kScreenWidth * kScreenHeight>;

// The picture on the screen, row by row, one palette index per pixel.
const Frame& ScreenFrame();
inline std::uint8_t PixelAt(int x, int y) {
  return ScreenFrame()[static_cast<std::size_t>(y * kScreenWidth + x)];
}

int MaxX();
int MaxY();
void SetColour(int colour);
int CurrentColour();
// Everything below draws in the current colour; what falls outside the screen is clipped.
void PutPixel(int x, int y);
void DrawLine(int x1, int y1, int x2, int y2);        // Bresenham, both end points drawn
void DrawCircle(int cx, int cy, int radius);          // midpoint outline
void DrawText(int x, int y, std::string_view cp437);  // 8 x 8 font, top-left corner at (x, y)
void ClearScreen();                                   // all pixels colour 0
// Tells the backend of a text as DrawText does, without drawing it: a text that stands on the
// screen as drawn before, where a redraw leaves it standing.
void TellText(int x, int y, std::string_view cp437);

// A rectangle of the frame as it stands, to be put back pixel for pixel: what a box drawn over
// the map covered comes back exactly, whatever drew it.
struct SavedPixels {
  int x = 0, y = 0, width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
};
// The part of the rectangle that lies on the screen.
SavedPixels SavePixels(int x, int y, int width, int height);
void RestorePixels(const SavedPixels& saved);

// Rows of pixels relative to a point, drawn together in the current colour (a shape worked out
// once): each row dy below the point, from dx1 to dx2 right of it.
struct RowSpan {
  int dy = 0, dx1 = 0, dx2 = 0;
};
struct RowSpans {
  std::vector<RowSpan> rows;
  int left = 0, right = 0, top = 0, bottom = 0;  // the extent of all rows, relative
};
void FillRowSpans(const RowSpans& spans, int x, int y);

// Two shapes of rows, the second drawn over the first, each in a colour of its own: also as
// masks of the bytes each sets of every row, over the 32 pixels from their common left edge,
// which draw a row of both in one pass.
struct TwoShapes {
  RowSpans first, second;
  bool masked = false;    // both lie within 32 pixels of a row: the masks are there
  int left = 0, top = 0;  // the first pixel of the masks, relative
  struct Row {
    std::array<std::uint64_t, 4> first{}, second{};  // eight pixels a word, left to right
    int dx1 = 0, dx2 = -1;                           // what both set of the row (none: dx1 > dx2)
  };
  std::vector<Row> rows;  // from top down
};
TwoShapes ShapesTogether(const RowSpans& first, const RowSpans& second);
// As FillRowSpans of the first in the first colour, then of the second in the second, which
// stays the current colour.
void FillTwoShapes(const TwoShapes& shapes, int x, int y, int firstColour, int secondColour);

// Of each row of the screen, the columns from left to right, both drawn: the hull of what was
// drawn on the row since the rows were last taken (none while left > right), or the part of the
// row a drawing is clipped to.
struct RowHull {
  int left = kScreenWidth, right = -1;
};
using ScreenRows = std::array<RowHull, kScreenHeight>;
// What was drawn since the last call, row by row, whoever drew it; the next call starts anew.
// The map finds what was drawn over its cells this way.
ScreenRows TakeDrawnRows();
// The same where what was drawn does not matter: the next call starts anew.
void ForgetDrawnRows();
// A stamp of a row of the screen, changed by everything drawn on it: rows that keep their stamps
// still hold what was drawn on them.
std::uint64_t RowStamp(int y);
// While rows are given, drawing sets only the pixels within each row's hull; none ends it.
void ClipToRows(const ScreenRows* rows);
// While quiet, texts are drawn without being told to the backend.
void DrawQuietly(bool quiet);

// While a recording is given, what is drawn goes into it as pixels instead of onto the screen
// (texts too, without being told to the backend); none ends it. The hex map works out the
// pixels of its shapes once this way.
struct PlottedPixel {
  int x = 0, y = 0;
};
void RecordPixels(std::vector<PlottedPixel>* into);

}  // namespace sl
