// The screen shell: graphics start-up, the numbered status lines below the map, the number
// field, the text field, the wait for Return or Esc with its marker, and the questions answered
// with "J".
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
// Clears the band of line n and writes the text in white at x 5; line 7's text as FitLine7
// fits it.
void StatusLine(std::int16_t n, std::string_view cp437);
void ClearStatusLines();

// Line 7 holds 78 columns of text; right of them stands the marker of a wait (WaitKey).
constexpr std::size_t kLine7Columns = 78;
// How many texts line 7 has been given (StatusLine) since the program started: whoever keeps a
// text of its own there knows by it whether anything else was written over it since.
std::uint64_t Line7Writes();
// Whether a text fits on line 7 as it is.
bool FitsLine7(std::string_view cp437);
// The one rule for every text of line 7: one that does not fit is cut, "..." marking the cut;
// a short last clause (after ", ", ": " or " (") stays and the text before it is cut. Whoever
// can say it shorter asks FitsLine7 first.
std::string FitLine7(std::string_view cp437);

// The number field: up to five digits, at (x + 10 i, y); gives the number typed, 0 to 99999.
// Esc or an empty field give 0. Whether the number fits where it goes is the caller's to ask
// (NumberRange): a field that stores it refuses what its destination cannot hold.
int ReadNumber(int x, int y);

// The numbers a field's destination holds, and the word line 7 names the field by when it
// refuses one beyond them. A field stores exactly the number typed or nothing, never a part of
// it: the owner of an Objekt is a byte, its other numbers are 16 bits, of which the digits of
// a field reach 0 to 32767.
struct NumberRange {
  std::string_view what;  // code page 437, as the field's prompt names it
  long long lowest = 0;
  long long highest = 0;
};
inline constexpr long long kLargestNumber = 32767;
constexpr NumberRange ByteRange(std::string_view what) {
  return {what, 0, 255};
}
constexpr NumberRange Int16Range(std::string_view what) {
  return {what, 0, kLargestNumber};
}
// The refusal of a number the range does not hold, for line 7 ("Besitz: 0 bis 255"); none for
// a number it holds.
std::optional<std::string> RangeRefusal(const NumberRange& range, long long value);
// Whether a character belongs to the text field's set (digits, letters, blank, '"', '&', '-',
// the umlauts and ß).
bool InTextSet(std::uint8_t k);
// The text field: up to twenty characters of a fixed set; gives the first fifteen typed, or
// none when it was left with Esc. Where dropped is given, it gets the characters typed that
// are not of the set (they are ignored in the field, as ever).
std::optional<Text<15>> ReadText(int x, int y, std::string* dropped = nullptr);
// A field like the text field, of up to length characters of those accepts takes; gives all
// typed, or none after Esc.
std::optional<std::string> ReadEntry(int x, int y, std::size_t length,
                                     bool (*accepts)(std::uint8_t), std::string* dropped = nullptr);
// Reads keys until Return or Esc. Meanwhile a marker at the end of line 7, the Return key's
// bent arrow made of the font's arrow and box corner, shows that the workbench waits; every
// other key is taken and makes the marker flash once. The marker goes when the wait ends.
void WaitKey();
// The x of the wait marker on line 7.
int WaitMarkerX();
// Reads one key (an extended key whole) and tells whether it was "J" or "j".
bool AskYes();
// Whether a key answers a question as "J" does.
constexpr bool IsYes(std::uint8_t key) {
  return key == 'J' || key == 'j';
}

}  // namespace sl
