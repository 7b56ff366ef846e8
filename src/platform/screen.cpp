// The software rasteriser over the 640 x 480 frame of palette indices.
#include "platform/screen.h"

#include <algorithm>
#include <cstdlib>

#include "platform/backend.h"
#include "platform/font.h"

namespace sl {

namespace {
Frame frame{};
std::uint8_t colour = 15;
std::vector<PlottedPixel>* recording = nullptr;

inline void Plot(int x, int y) {
  if (recording != nullptr) {
    recording->push_back({x, y});
    return;
  }
  if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return;
  frame[static_cast<std::size_t>(y * kScreenWidth + x)] = colour;
}
}  // namespace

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
    for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) Plot(x, y1);
    return;
  }
  if (y1 == y2) {
    // A horizontal line, the bulk of every map: one clipped span.
    if (y1 < 0 || y1 >= kScreenHeight) return;
    const int from = std::max(std::min(x1, x2), 0);
    const int to = std::min(std::max(x1, x2), kScreenWidth - 1);
    if (from > to) return;
    auto row = frame.begin() + y1 * kScreenWidth;
    std::fill(row + from, row + to + 1, colour);
    return;
  }
  const int dx = std::abs(x2 - x1);
  const int dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1;
  const int sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  int x = x1;
  int y = y1;
  for (;;) {
    Plot(x, y);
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
  const bool inside = x + spans.left >= 0 && x + spans.right < kScreenWidth && y + spans.top >= 0 &&
                      y + spans.bottom < kScreenHeight;
  if (!inside || recording != nullptr) {
    for (const RowSpan& row : spans.rows)
      DrawLine(x + row.dx1, y + row.dy, x + row.dx2, y + row.dy);
    return;
  }
  std::uint8_t* origin = frame.data() + static_cast<std::ptrdiff_t>(y) * kScreenWidth + x;
  for (const RowSpan& row : spans.rows) {
    std::uint8_t* at = origin + static_cast<std::ptrdiff_t>(row.dy) * kScreenWidth + row.dx1;
    std::fill(at, at + (row.dx2 - row.dx1 + 1), colour);
  }
}

void DrawCircle(int cx, int cy, int radius) {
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
  for (const char ch : cp437) {
    if (left >= kScreenWidth) break;
    const auto& glyph = kFont8x8[static_cast<unsigned char>(ch)];
    for (int row = 0; row < 8; ++row) {
      const unsigned bits = glyph[static_cast<std::size_t>(row)];
      for (int col = 0; col < 8; ++col) {
        if (bits & (0x80u >> col)) Plot(left + col, y + row);
      }
    }
    left += 8;
  }
  if (recording == nullptr) BackendTextDrawn(x, y, colour, cp437);
}

SavedPixels SavePixels(int x, int y, int width, int height) {
  SavedPixels saved;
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
    std::copy(from, from + saved.width, frame.begin() + (saved.y + row) * kScreenWidth + saved.x);
  }
}

void ClearScreen() {
  frame.fill(0);
  BackendScreenCleared();
}

}  // namespace sl
