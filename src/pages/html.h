// What every page shares: texts escaped for HTML, the colours of the screen's palette, the
// date of a page, and the frame of a page (head with its style, and the end).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sl::pages {

// A date of the calendar, for the title of a page.
struct Date {
  int year = 1970;
  int month = 1;
  int day = 1;
};

// The date of YYYY-MM-DD, or none when the text is no such date of the calendar.
std::optional<Date> ParseDate(std::string_view text);
// Today by the local clock.
Date Today();
// As a German reader writes it: 24.12.2026.
std::string DateText(const Date& date);

// A UTF-8 text with &, <, >, " and ' written as entities, for element text and attributes.
std::string Escaped(std::string_view utf8);
// Code page 437 to UTF-8, escaped.
std::string EscapedCp437(std::string_view cp437);
// The colour of a palette number as #RRGGBB.
std::string PaletteColour(int colour);

// The beginning of a page up to the opening of its body: the title, the style of all pages.
std::string PageHead(std::string_view titleUtf8);
// The same with more style after that of all pages, for what only some pages hold.
std::string PageHead(std::string_view titleUtf8, std::string_view moreStyle);
// The end of a page.
std::string PageEnd();

}  // namespace sl::pages
