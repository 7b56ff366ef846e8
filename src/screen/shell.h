// The screen shell: graphics start-up, the numbered status lines below the map, the number
// field, the text field and the wait for Return or Esc.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace sl {

// Opens the graphics screen; a screen that cannot be opened is the fatal error 1.
void GraphStart();
// Gives the screen back (the program's end).
void GraphEnd();

// The top pixel row of status line n: maxY - 115 + 15 n.
int StatusLineTop(int n);
// Clears the band of line n and writes the text in white at x 5.
void StatusLine(std::int16_t n, std::string_view cp437);
void ClearStatusLines();

// The number field: up to five digits, at (x + 10 i, y); gives the number typed. Esc or an
// empty field give 0.
std::int16_t ReadNumber(int x, int y);
// The text field: up to twenty characters of a fixed set; gives the first fifteen typed, or
// none when it was left with Esc. Where dropped is given, it gets the characters typed that
// are not of the set (they are ignored in the field, as ever).
std::optional<Text<15>> ReadText(int x, int y, std::string* dropped = nullptr);
// A field like the text field, of up to length characters of those accepts takes; gives all
// typed, or none after Esc.
std::optional<std::string> ReadEntry(int x, int y, std::size_t length,
                                     bool (*accepts)(std::uint8_t), std::string* dropped = nullptr);
// Reads keys until Return or Esc.
void WaitKey();
// Reads one key (an extended key whole) and tells whether it was a capital "J".
bool AskYes();

}  // namespace sl
