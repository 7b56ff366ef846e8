// The software rasteriser over the 640 x 480 frame of palette indices.
#include "platform/screen.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "platform/backend.h"
#include "platform/font.h"

namespace sl {

namespace {
// Row-major, one byte per pixel: (x, y) lies at y * kScreenWidth + x. Whatever writes here must
// also note its rows through Drawn or DrawnUnder, or TakeDrawnRows and RowStamp will miss the
// change.
Frame frame{};
std::uint8_t colour = 15;
// While set, Plot appends points here instead of touching the frame. The vector belongs to the
// caller and must outlive the recording, which ends with RecordPixels(nullptr).
std::vector<PlottedPixel>* recording = nullptr;
ScreenRows drawn;                // what was drawn since TakeDrawnRows
// First greater than last means that nothing was drawn, so the loops over this range then run zero
// times.
int drawnFirst = kScreenHeight;  // the rows of it
int drawnLast = -1;
// Only the pointer is kept, so the caller's rows must stay alive until ClipToRows is given
// something else; null means no clip.
const ScreenRows* clip = nullptr;  // the hull of each row that drawing may set
bool quiet = false;
std::array<std::uint64_t, kScreenHeight> rowStamps{};
// Raised before each use, so a drawn row has a stamp of 1 or more and 0 marks a row never drawn. A
// later drawing always carries a higher stamp.
std::uint64_t lastStamp = 0;

// Each byte of a glyph's row as the eight pixels it sets, left to right, one byte each.
constexpr std::array<std::uint64_t, 256> kGlyphRowMasks = [] {
  std::array<std::uint64_t, 256> masks{};
  for (unsigned bits = 0; bits < 256; ++bits) {
    for (unsigned col = 0; col < 8; ++col) {
      // The glyph's leftmost pixel is its highest bit, and it goes to the lowest byte: 0x80 gives
      // 0xFF, 0x01 gives 0xFF << 56. The lowest byte comes first in memory only on a little-endian
      // machine, which is why DrawText checks for one.
      if ((bits & (0x80u >> col)) != 0) masks[bits] |= std::uint64_t{0xFF} << (8 * col);
    }
  }
  return masks;
}();

// Row y drawn from column from to column to, under the given stamp; the range of rows drawn is
// widened by whoever calls this.
inline void DrawnUnder(std::uint64_t stamp, int y, int from, int to) {
  rowStamps[static_cast<std::size_t>(y)] = stamp;
  RowHull& row = drawn[static_cast<std::size_t>(y)];
  // One hull per row, so gaps are swallowed: pixels at 10 and 600 give 10 to 600. It only grows
  // until the rows are taken or forgotten.
  row.left = std::min(row.left, from);
  row.right = std::max(row.right, to);
}

inline void Drawn(int y, int from, int to) {
  DrawnUnder(++lastStamp, y, from, to);
  drawnFirst = std::min(drawnFirst, y);
  drawnLast = std::max(drawnLast, y);
}

inline void Plot(int x, int y) {
  // Tested before the bounds and the clip, so a recording also holds points off the screen.
  if (recording != nullptr) {
    recording->push_back({x, y});
    return;
  }
  if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return;
  if (clip != nullptr) {
    const RowHull& row = (*clip)[static_cast<std::size_t>(y)];
    if (x < row.left || x > row.right) return;
  }
  frame[static_cast<std::size_t>(y * kScreenWidth + x)] = colour;
  Drawn(y, x, x);
}

// Whether the 8 x 8 cell at (x, y) lies wholly within the clip, when there is one.
inline bool WithinClip(int x, int y) {
  if (clip == nullptr) return true;
  // The rows index the clip unchecked, so the caller must first know that y to y + 7 are on the
  // screen.
  for (int row = y; row < y + 8; ++row) {
    const RowHull& hull = (*clip)[static_cast<std::size_t>(row)];
    if (x < hull.left || x + 7 > hull.right) return false;
  }
  return true;
}

// n pixels in the current colour from at on: a short run (most of the map's) eight at a time, a
// long one by memset.
inline void SetRun(std::uint8_t* at, int n) {
  if (n >= 64) {
    std::memset(at, colour, static_cast<std::size_t>(n));
    return;
  }
  // A short run in words of the colour, the last word ending where the run ends (it may set
  // again some pixels of the word before, to the same colour).
  const std::uint64_t pattern = std::uint64_t{colour} * 0x0101010101010101u;
  if (n >= 8) {
    // For n = 13 the loop sets pixels 0 to 7 and leaves n = 5; the last word then starts 3 pixels
    // back and sets 5 to 12. Stopping at 8 rather than 0 leaves the last word something to end on.
    for (; n > 8; n -= 8, at += 8) std::memcpy(at, &pattern, 8);
    std::memcpy(at + n - 8, &pattern, 8);
  } else if (n >= 4) {
    // Two overlapping halves cover 4 to 7 pixels without a loop: for n = 5 they set 0 to 3 and 1
    // to 4.
    std::memcpy(at, &pattern, 4);
    std::memcpy(at + n - 4, &pattern, 4);
  } else if (n >= 2) {
    std::memcpy(at, &pattern, 2);
    std::memcpy(at + n - 2, &pattern, 2);
  } else if (n == 1) {
    *at = colour;
  }
}

// The pixels from x1 to x2 of row y (x1 <= x2), clipped.
inline void Span(int y, int x1, int x2) {
  // Writes to the frame without looking at recording, so callers must deal with a recording before
  // they get here.
  if (y < 0 || y >= kScreenHeight) return;
  int from = std::max(x1, 0);
  int to = std::min(x2, kScreenWidth - 1);
  if (clip != nullptr) {
    const RowHull& row = (*clip)[static_cast<std::size_t>(y)];
    from = std::max(from, row.left);
    to = std::min(to, row.right);
  }
  // Empty when the run lies wholly off the screen or outside the clip; returning here keeps the
  // row unstamped.
  if (from > to) return;
  SetRun(frame.data() + static_cast<std::ptrdiff_t>(y) * kScreenWidth + from, to - from + 1);
  Drawn(y, from, to);
}
}  // namespace

ScreenRows TakeDrawnRows() {
  ScreenRows taken;
  // Only rows in the drawn range can hold anything, so only these are copied and reset. Stamps are
  // left alone, as they must keep rising.
  for (int y = drawnFirst; y <= drawnLast; ++y) {
    RowHull& row = drawn[static_cast<std::size_t>(y)];
    taken[static_cast<std::size_t>(y)] = row;
    row = RowHull{};
  }
  drawnFirst = kScreenHeight;
  drawnLast = -1;
  return taken;
}

void ForgetDrawnRows() {
  for (int y = drawnFirst; y <= drawnLast; ++y) drawn[static_cast<std::size_t>(y)] = RowHull{};
  drawnFirst = kScreenHeight;
  drawnLast = -1;
}

std::uint64_t RowStamp(int y) {
  return rowStamps[static_cast<std::size_t>(y)];
}

void ClipToRows(const ScreenRows* rows) {
  clip = rows;
}

void DrawQuietly(bool q) {
  quiet = q;
}

void TellText(int x, int y, std::string_view cp437) {
  // Reports the text in the current colour without setting a pixel, whatever quiet and recording
  // say.
  BackendTextDrawn(x, y, colour, cp437);
}

void RecordPixels(std::vector<PlottedPixel>* into) {
  recording = into;
}

const Frame& ScreenFrame() {
  return frame;
}
int MaxX() {
  return kScreenWidth - 1;
}
int MaxY() {
  return kScreenHeight - 1;
}

void SetColour(int c) {
  // Keeps the low four bits, so 16 becomes 0 and -1 becomes 15.
  colour = static_cast<std::uint8_t>(c & 15);
}
int CurrentColour() {
  return colour;
}

void PutPixel(int x, int y) {
  Plot(x, y);
}

void DrawLine(int x1, int y1, int x2, int y2) {
  if (y1 == y2 && recording != nullptr) {
    // Recorded point by point, left to right whichever end was given first, because Span does not
    // record.
    for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) Plot(x, y1);
    return;
  }
  if (y1 == y2) {
    // A horizontal line, the bulk of every map: one clipped span.
    Span(y1, std::min(x1, x2), std::max(x1, x2));
    return;
  }
  const int dx = std::abs(x2 - x1);
  const int dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1;
  const int sy = y1 < y2 ? 1 : -1;
  // Bresenham's algorithm, with dy held negative so that one error term serves every direction.
  // From (0, 0) to (3, 1) err starts at 2 and the points are (0, 0), (1, 0), (2, 1), (3, 1).
  int err = dx + dy;
  int x = x1;
  int y = y1;
  for (;;) {
    Plot(x, y);
    // Tested after plotting and before stepping, so both end points are drawn.
    if (x == x2 && y == y2) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void FillRowSpans(const RowSpans& spans, int x, int y) {
  // The unclipped path below rests on this test alone, so the extents in spans must cover every
  // one of its rows; a row reaching further could be written outside the frame.
  const bool inside = x + spans.left >= 0 && x + spans.right < kScreenWidth && y + spans.top >= 0 &&
                      y + spans.bottom < kScreenHeight;
  if (recording != nullptr) {
    for (const RowSpan& row : spans.rows)
      DrawLine(x + row.dx1, y + row.dy, x + row.dx2, y + row.dy);
    return;
  }
  if (!inside || clip != nullptr) {
    for (const RowSpan& row : spans.rows) Span(y + row.dy, x + row.dx1, x + row.dx2);
    return;
  }
  // Drawn() for all rows at once: one stamp for the rows of the shape, the range of rows drawn
  // widened once by the shape's extent.
  std::uint8_t* origin = frame.data() + static_cast<std::ptrdiff_t>(y) * kScreenWidth + x;
  const std::uint64_t stamp = ++lastStamp;
  drawnFirst = std::min(drawnFirst, y + spans.top);
  drawnLast = std::max(drawnLast, y + spans.bottom);
  for (const RowSpan& row : spans.rows) {
    SetRun(origin + static_cast<std::ptrdiff_t>(row.dy) * kScreenWidth + row.dx1,
           row.dx2 - row.dx1 + 1);
    DrawnUnder(stamp, y + row.dy, x + row.dx1, x + row.dx2);
  }
}

TwoShapes ShapesTogether(const RowSpans& first, const RowSpans& second) {
  TwoShapes shapes;
  shapes.first = first;
  shapes.second = second;
  const int left = std::min(first.left, second.left);
  const int top = std::min(first.top, second.top);
  const int right = std::max(first.right, second.right);
  const int bottom = std::max(first.bottom, second.bottom);
  constexpr int kMaskPixels = 32;
  // A difference of 31 is 32 columns and still fits the four words. Anything wider is returned
  // with masked false, and FillTwoShapes then draws the shapes one after the other.
  if (right - left >= kMaskPixels) return shapes;
  shapes.masked = true;
  shapes.left = left;
  shapes.top = top;
  shapes.rows.resize(static_cast<std::size_t>(bottom - top + 1));
  const auto mark = [&](const RowSpans& spans,
                        std::array<std::uint64_t, 4> TwoShapes::Row::*words) {
    for (const RowSpan& span : spans.rows) {
      TwoShapes::Row& row = shapes.rows[static_cast<std::size_t>(span.dy - top)];
      for (int dx = span.dx1; dx <= span.dx2; ++dx) {
        // Column 10 from the left edge falls in word 1, at a shift of 16 bits.
        const int at = dx - left;
        (row.*words)[static_cast<std::size_t>(at / 8)] |= std::uint64_t{0xFF} << (8 * (at % 8));
      }
      // dx1 greater than dx2 marks a row that no span has reached yet, so the first span's start
      // is taken as it is.
      row.dx1 = row.dx1 <= row.dx2 ? std::min(row.dx1, span.dx1) : span.dx1;
      row.dx2 = std::max(row.dx2, span.dx2);
    }
  };
  mark(first, &TwoShapes::Row::first);
  mark(second, &TwoShapes::Row::second);
  return shapes;
}

void FillTwoShapes(const TwoShapes& shapes, int x, int y, int firstColour, int secondColour) {
  const int height = static_cast<int>(shapes.rows.size());
  // All 32 columns are read and written back even for a narrower shape, so all of them must fit on
  // the row. With shapes.left = -5, x may run from 5 to 613.
  const bool inside = shapes.masked && x + shapes.left >= 0 &&
                      x + shapes.left + 31 < kScreenWidth && y + shapes.top >= 0 &&
                      y + shapes.top + height - 1 < kScreenHeight;
  if (!inside || recording != nullptr || clip != nullptr) {
    // The second shape goes last so that it covers the first, and its colour stays current
    // afterwards, as on the masked path.
    SetColour(firstColour);
    FillRowSpans(shapes.first, x, y);
    SetColour(secondColour);
    FillRowSpans(shapes.second, x, y);
    return;
  }
  SetColour(secondColour);
  const std::uint64_t under =
      std::uint64_t{static_cast<std::uint8_t>(firstColour & 15)} * 0x0101010101010101u;
  const std::uint64_t over = std::uint64_t{colour} * 0x0101010101010101u;
  const std::uint64_t stamp = ++lastStamp;
  drawnFirst = std::min(drawnFirst, y + shapes.top);
  drawnLast = std::max(drawnLast, y + shapes.top + height - 1);
  std::uint8_t* at =
      frame.data() + static_cast<std::ptrdiff_t>(y + shapes.top) * kScreenWidth + x + shapes.left;
  for (int r = 0; r < height; ++r, at += kScreenWidth) {
    const TwoShapes::Row& row = shapes.rows[static_cast<std::size_t>(r)];
    // A row between the shapes that neither touches gets no stamp and no hull.
    if (row.dx1 > row.dx2) continue;
    for (std::size_t w = 0; w < 4; ++w) {
      std::uint64_t pixels = 0;
      std::memcpy(&pixels, at + 8 * w, sizeof pixels);
      // Pixels in neither mask keep their value. The second mask is applied to the result of the
      // first, so the second colour wins where they overlap.
      pixels = (pixels & ~row.first[w]) | (under & row.first[w]);
      pixels = (pixels & ~row.second[w]) | (over & row.second[w]);
      std::memcpy(at + 8 * w, &pixels, sizeof pixels);
    }
    DrawnUnder(stamp, y + shapes.top + r, x + row.dx1, x + row.dx2);
  }
}

void DrawCircle(int cx, int cy, int radius) {
  // Midpoint circle: one eighth is stepped and mirrored into the other seven. Radius 2 visits (2,
  // 0) and (2, 1), then stops as x falls below y. Points on the axes are plotted twice, which a
  // recording shows; a negative radius draws nothing.
  int x = radius;
  int y = 0;
  int d = 1 - radius;
  while (x >= y) {
    Plot(cx + x, cy + y);
    Plot(cx + y, cy + x);
    Plot(cx - y, cy + x);
    Plot(cx - x, cy + y);
    Plot(cx - x, cy - y);
    Plot(cx - y, cy - x);
    Plot(cx + y, cy - x);
    Plot(cx + x, cy - y);
    ++y;
    if (d < 0) {
      d += 2 * y + 1;
    } else {
      --x;
      d += 2 * (y - x) + 1;
    }
  }
}

void DrawText(int x, int y, std::string_view cp437) {
  int left = x;
  int setFrom = kScreenWidth;  // the columns of the characters set straight into the frame
  int setTo = -1;
  for (const char ch : cp437) {
    if (left >= kScreenWidth) break;
    const auto& glyph = kFont8x8[static_cast<unsigned char>(ch)];
    // The bounds come before WithinClip, which needs rows that are on the screen. A character cut
    // by an edge or by the clip goes through Plot, which drops the pixels outside.
    if (recording != nullptr || left < 0 || left + 8 > kScreenWidth || y < 0 ||
        y + 8 > kScreenHeight || !WithinClip(left, y) ||
        std::endian::native != std::endian::little) {
      for (int row = 0; row < 8; ++row) {
        const unsigned bits = glyph[static_cast<std::size_t>(row)];
        for (int col = 0; col < 8; ++col) {
          if (bits & (0x80u >> col)) Plot(left + col, y + row);
        }
      }
    } else {
      // Wholly on the screen: each row of the glyph set straight into the frame.
      const std::uint64_t pattern = std::uint64_t{colour} * 0x0101010101010101u;
      std::uint8_t* at = frame.data() + static_cast<std::ptrdiff_t>(y) * kScreenWidth + left;
      for (int row = 0; row < 8; ++row, at += kScreenWidth) {
        const unsigned bits = glyph[static_cast<std::size_t>(row)];
        if (bits == 0) continue;
        const std::uint64_t mask = kGlyphRowMasks[bits];
        std::uint64_t pixels = 0;
        std::memcpy(&pixels, at, sizeof pixels);
        // Only the glyph's set pixels change; the background shows through the rest.
        pixels = (pixels & ~mask) | (mask & pattern);
        std::memcpy(at, &pixels, sizeof pixels);
      }
      // Plot notes its own pixels, but this path does not, so the columns are gathered here and
      // noted once after the loop. Two characters at x = 100 give 100 to 115, blank glyph rows
      // included.
      setFrom = std::min(setFrom, left);
      setTo = left + 7;
    }
    left += 8;
  }
  if (setFrom <= setTo) {
    for (int row = 0; row < 8; ++row) Drawn(y + row, setFrom, setTo);
  }
  // The backend gets the whole string at its original position, even where characters were cut off
  // or clipped away.
  if (recording == nullptr && !quiet) BackendTextDrawn(x, y, colour, cp437);
}

SavedPixels SavePixels(int x, int y, int width, int height) {
  SavedPixels saved;
  // Clamped to the width itself, not the last column, so a rectangle wholly to the right comes out
  // 0 wide. With x = -10 and width = 30, columns 0 to 19 are saved.
  saved.x = std::clamp(x, 0, kScreenWidth);
  saved.y = std::clamp(y, 0, kScreenHeight);
  saved.width = std::clamp(x + width, 0, kScreenWidth) - saved.x;
  saved.height = std::clamp(y + height, 0, kScreenHeight) - saved.y;
  if (saved.width <= 0 || saved.height <= 0) return {saved.x, saved.y, 0, 0, {}};
  for (int row = saved.y; row < saved.y + saved.height; ++row) {
    const auto from = frame.begin() + row * kScreenWidth + saved.x;
    saved.pixels.insert(saved.pixels.end(), from, from + saved.width);
  }
  return saved;
}

void RestorePixels(const SavedPixels& saved) {
  for (int row = 0; row < saved.height; ++row) {
    const auto from = saved.pixels.begin() + row * saved.width;
    // Goes straight to the frame, past both the clip and a recording. The position is not checked
    // again: it relies on SavePixels having cut the rectangle to the screen.
    std::copy(from, from + saved.width, frame.begin() + (saved.y + row) * kScreenWidth + saved.x);
    Drawn(saved.y + row, saved.x, saved.x + saved.width - 1);
  }
}

void ClearScreen() {
  // Sets index 0 whatever the current colour, clip or recording, then marks every row as drawn
  // over its full width.
  frame.fill(0);
  for (int y = 0; y < kScreenHeight; ++y) Drawn(y, 0, kScreenWidth - 1);
  BackendScreenCleared();
}

}  // namespace sl
