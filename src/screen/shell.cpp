// The screen shell, the input fields, the wait and its marker.
#include "screen/shell.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/backend.h"
#include "platform/errors.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace sl {

namespace {

constexpr int kFieldPitch = 10;  // pixels per character in an input field
constexpr std::size_t kNumberDigits = 5;
constexpr std::size_t kTextChars = 20;
constexpr std::string_view kCut = "...";

// The wait marker, the Return key's bent arrow in one column: the font's arrow, one row lower,
// meets the corner of its box lines, three pixels to the right.
constexpr std::string_view kMarkerArrow = "\x1b";
constexpr std::string_view kMarkerCorner = "\xd9";
constexpr int kMarkerWidth = 8;
constexpr int kCornerShift = 3;
constexpr int kMarkerColour = 15;
constexpr int kFlashColour = 12;

// The rows of a status line's band, and what each of lines 1 to 7 was drawn with last: its
// text and the stamps of the band's rows as it left them.
constexpr int kBandRows = 11;
constexpr std::size_t kKeptLines = 8;
struct KeptLine {
  bool drawn = false;
  std::string text;
  std::array<std::uint64_t, kBandRows> stamps{};  // of the band's rows as the line left them
};
std::array<KeptLine, kKeptLines> keptLines;
std::uint64_t line7Writes = 0;

// The first character of a word is its lowest byte: the words below are compared whole.
static_assert(std::endian::native == std::endian::little);

// How many characters two texts have the same from their starts, compared a word at a time.
std::size_t SameFromTheStart(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  std::size_t i = 0;
  for (; i + 8 <= common; i += 8) {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::memcpy(&x, a.data() + i, 8);
    std::memcpy(&y, b.data() + i, 8);
    if (x != y) return i + static_cast<std::size_t>(std::countr_zero(x ^ y) / 8);
  }
  while (i < common && a[i] == b[i]) ++i;
  return i;
}

// How many characters two texts of one length have the same from their ends.
std::size_t SameFromTheEnd(std::string_view a, std::string_view b) {
  std::size_t same = 0;
  for (; same + 8 <= a.size(); same += 8) {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::memcpy(&x, a.data() + a.size() - same - 8, 8);
    std::memcpy(&y, b.data() + b.size() - same - 8, 8);
    if (x != y) return same + static_cast<std::size_t>(std::countl_zero(x ^ y) / 8);
  }
  while (same < a.size() && a[a.size() - same - 1] == b[b.size() - same - 1]) ++same;
  return same;
}

bool BandKept(const KeptLine& line, int top) {
  for (int i = 0; i < kBandRows; ++i) {
    if (RowStamp(top + i) != line.stamps[static_cast<std::size_t>(i)]) return false;
  }
  return true;
}

void DrawWaitMarker(int colour) {
  const int x = WaitMarkerX();
  const int top = StatusLineTop(7);
  SetColour(colour);
  DrawText(x, top + 1, kMarkerArrow);
  DrawText(x + kCornerShift, top, kMarkerCorner);
  SetColour(15);
}

bool IsDigit(std::uint8_t k) {
  return k >= '0' && k <= '9';
}

void DrawFieldChar(int x, int y, std::size_t index, char c) {
  DrawText(x + kFieldPitch * static_cast<int>(index), y, std::string_view(&c, 1));
}

// Backspace: the last character drawn again in black, which erases it from the black band.
void EraseLast(int x, int y, std::string& buffer) {
  SetColour(0);
  DrawFieldChar(x, y, buffer.size() - 1, buffer.back());
  SetColour(15);
  buffer.pop_back();
}

}  // namespace

bool InTextSet(std::uint8_t k) {
  if (IsDigit(k) || (k >= 'A' && k <= 'Z') || (k >= 'a' && k <= 'z')) return true;
  switch (k) {
    case ' ':
    case '"':
    case '&':
    case '-':
    case 129:  // ü
    case 132:  // ä
    case 142:  // Ä
    case 148:  // ö
    case 153:  // Ö
    case 154:  // Ü
    case 225:  // ß
      return true;
    default:
      return false;
  }
}

void GraphStart() {
  std::string why;
  if (!BackendOpenScreen(why)) {
    throw FatalError{kNoDisplay, "Der Grafikbildschirm kann nicht geöffnet werden (" + why + ")"};
  }
}

void GraphEnd() {
  BackendCloseScreen();
}

int StatusLineTop(int n) {
  return MaxY() - 115 + 15 * n;
}

std::uint64_t Line7Writes() {
  return line7Writes;
}

void StatusLine(std::int16_t n, std::string_view cp437) {
  if (n == 7) ++line7Writes;
  const int top = StatusLineTop(n);
  const std::string fitted = n == 7 && !FitsLine7(cp437) ? FitLine7(cp437) : std::string();
  const std::string_view text = fitted.empty() ? cp437 : std::string_view(fitted);
  // The panel shows much the same lines key after key: while nothing else was drawn on a
  // line's band since, only the characters that differ are drawn again, and the line is told
  // whole as ever.
  const bool kept =
      n >= 1 && static_cast<std::size_t>(n) < kKeptLines && top + kBandRows <= kScreenHeight;
  KeptLine* line = kept ? &keptLines[static_cast<std::size_t>(n)] : nullptr;
  if (line != nullptr && line->drawn && BandKept(*line, top)) {
    // The characters from the first to the last that differ: their cells cleared in one
    // rectangle, the new ones set in one text.
    const std::size_t length = std::max(text.size(), line->text.size());
    const std::size_t first = SameFromTheStart(text, line->text);
    // A character past the end of either text differs.
    const std::size_t last =
        text.size() == line->text.size()
            ? length -
                  SameFromTheEnd(text.substr(first), std::string_view(line->text).substr(first))
            : length;
    DrawQuietly(true);
    if (first < last) {
      const int left = 5 + 8 * static_cast<int>(first);
      const int right = 5 + 8 * static_cast<int>(last) - 1;
      SetColour(0);
      for (int row = 0; row < 8; ++row) DrawLine(left, top + row, right, top + row);
      SetColour(15);
      if (first < text.size()) {
        DrawText(left, top, text.substr(first, std::min(last, text.size()) - first));
      }
    }
    DrawQuietly(false);
    SetColour(15);
    TellText(5, top, text);
  } else {
    SetColour(0);
    for (int i = 0; i < kBandRows; ++i) DrawLine(0, top + i, MaxX(), top + i);
    SetColour(15);
    DrawText(5, top, text);
  }
  if (line != nullptr) {
    line->drawn = true;
    line->text = text;
    for (int i = 0; i < kBandRows; ++i)
      line->stamps[static_cast<std::size_t>(i)] = RowStamp(top + i);
  }
}

bool FitsLine7(std::string_view cp437) {
  return cp437.size() <= kLine7Columns;
}

std::string FitLine7(std::string_view cp437) {
  if (FitsLine7(cp437)) return std::string(cp437);
  // The last clause often says what came of it ("..., nichts geladen", "(Fehler 101)", "(in
  // der Karte von Nordmark)"): when it is short it stays, and the text before it is cut.
  std::size_t last = std::string_view::npos;
  for (const std::string_view separator : {", ", ": ", " ("}) {
    const std::size_t at = cp437.rfind(separator);
    if (at != std::string_view::npos && (last == std::string_view::npos || at > last)) last = at;
  }
  const std::size_t room = kLine7Columns - kCut.size();
  if (last != std::string_view::npos && cp437.size() - last <= kLine7Columns / 2) {
    const std::string_view tail = cp437.substr(last);
    return std::string(cp437.substr(0, room - tail.size())) + std::string(kCut) + std::string(tail);
  }
  return std::string(cp437.substr(0, room)) + std::string(kCut);
}

void ClearStatusLines() {
  for (std::int16_t n = 1; n <= 8; ++n) StatusLine(n, {});
}

int ReadNumber(int x, int y) {
  std::string buffer;
  SetColour(15);
  std::uint8_t k = 0;
  do {
    k = ReadKey();
    if (IsDigit(k) && buffer.size() < kNumberDigits) {
      DrawFieldChar(x, y, buffer.size(), static_cast<char>(k));
      buffer.push_back(static_cast<char>(k));
    } else if (k == kBackspace && !buffer.empty()) {
      EraseLast(x, y, buffer);
    }
  } while (k != kReturn && k != kEsc);
  if (k == kEsc || buffer.empty()) return 0;
  return std::stoi(buffer);
}

std::optional<std::string> RangeRefusal(const NumberRange& range, long long value) {
  if (value >= range.lowest && value <= range.highest) return std::nullopt;
  return std::string(range.what) + ": " + std::to_string(range.lowest) + " bis " +
         std::to_string(range.highest);
}

std::optional<std::string> ReadEntry(int x, int y, std::size_t length,
                                     bool (*accepts)(std::uint8_t), std::string* dropped) {
  std::string buffer;
  SetColour(15);
  std::uint8_t k = 0;
  bool extended = false;
  do {
    // The byte after the 0 of an extended key is its scan code (a click, the wheel ...), not a
    // character typed: it is never taken for one that was lost.
    const bool scanCode = extended;
    k = ReadKey();
    extended = k == 0 && !scanCode;
    if (accepts(k) && buffer.size() < length) {
      DrawFieldChar(x, y, buffer.size(), static_cast<char>(k));
      buffer.push_back(static_cast<char>(k));
    } else if (k == kBackspace && !buffer.empty()) {
      EraseLast(x, y, buffer);
    } else if (dropped != nullptr && k >= 32 && k != 127 && !scanCode && !accepts(k)) {
      dropped->push_back(static_cast<char>(k));
    }
  } while (k != kReturn && k != kEsc);
  if (k == kEsc) return std::nullopt;
  return buffer;
}

std::optional<Text<15>> ReadText(int x, int y, std::string* dropped) {
  const std::optional<std::string> typed = ReadEntry(x, y, kTextChars, InTextSet, dropped);
  if (!typed) return std::nullopt;
  return Text<15>(*typed);
}

bool AskYes() {
  const std::uint8_t k = ReadKey();
  if (k == 0) {
    ReadKey();
    return false;
  }
  return IsYes(k);
}

int WaitMarkerX() {
  return MaxX() + 1 - kMarkerWidth;
}

void WaitKey() {
  DrawWaitMarker(kMarkerColour);
  for (;;) {
    const std::uint8_t k = ReadKey();
    if (k == kReturn || k == kEsc) break;
    // Taken, as ever, but not without a sign: the marker flashes, once for an extended key too
    // (at its scan code).
    if (k == 0) continue;
    DrawWaitMarker(kFlashColour);
    BackendShowForAMoment();
    DrawWaitMarker(kMarkerColour);
  }
  DrawWaitMarker(0);
}

}  // namespace sl
