// The screen shell and the input fields.
#include "screen/shell.h"

#include <string>

#include "platform/backend.h"
#include "platform/errors.h"
#include "platform/keyboard.h"
#include "platform/screen.h"

namespace sl {

namespace {

constexpr int kFieldPitch = 10;  // pixels per character in an input field
constexpr std::size_t kNumberDigits = 5;
constexpr std::size_t kTextChars = 20;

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

void StatusLine(std::int16_t n, std::string_view cp437) {
  const int top = StatusLineTop(n);
  SetColour(0);
  for (int i = 0; i <= 10; ++i) DrawLine(0, top + i, MaxX(), top + i);
  SetColour(15);
  DrawText(5, top, cp437);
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
  do {
    k = ReadKey();
    if (accepts(k) && buffer.size() < length) {
      DrawFieldChar(x, y, buffer.size(), static_cast<char>(k));
      buffer.push_back(static_cast<char>(k));
    } else if (k == kBackspace && !buffer.empty()) {
      EraseLast(x, y, buffer);
    } else if (dropped != nullptr && k >= 32 && k != 127 && !accepts(k)) {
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
  return k == 'J';
}

void WaitKey() {
  std::uint8_t k = 0;
  do {
    k = ReadKey();
  } while (k != kReturn && k != kEsc);
}

}  // namespace sl
