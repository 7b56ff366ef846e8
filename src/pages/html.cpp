// What every page shares.
#include "pages/html.h"

#include <array>
#include <cstdio>
#include <ctime>

#include "platform/screen.h"
#include "platform/text.h"

namespace sl::pages {

namespace {

// The Gregorian rule: a century is a leap year only when 400 divides it, so 2000 has a 29 February
// and 1900 has none.
bool LeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be from 1 to 12, because it indexes the array without a check. ParseDate keeps to
// this by testing the month before it asks for the days.
int DaysOf(int year, int month) {
  constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && LeapYear(year)) return 29;
  return kDays[static_cast<std::size_t>(month - 1)];
}

// The style of every page: readable on a small screen, the map as wide as the screen allows;
// the evaluation laid out only once it is scrolled to, so that a realm of thousands of troops
// opens as fast as its map.
constexpr std::string_view kStyle =
    R"(body{font-family:sans-serif;margin:0 auto;padding:0.5em;max-width:72em;color:#111;background:#fff}
h1{font-size:1.4em;margin:0.3em 0}
h2{font-size:1.15em;margin:1em 0 0.4em}
h3{font-size:1em;margin:0.8em 0 0.2em}
.untertitel{margin:0 0 0.6em;color:#333}
.knoepfe{margin:0.4em 0}
.knoepfe button{font-size:1em;padding:0.3em 0.8em;margin-right:0.3em}
.karte{overflow:auto;border:1px solid #999;background:#000;max-height:80vh}
.karte svg{display:block;width:100%;height:auto}
.feld{cursor:pointer}
.feld.gewaehlt polygon{stroke:#FF55FF;stroke-width:1.2}
#auskunft{border:1px solid #999;padding:0.4em 0.6em;margin:0.5em 0;min-height:3em;background:#f4f4f4}
#auskunft table{border-collapse:collapse}
#auskunft td,#auskunft th{padding:0.1em 0.5em 0.1em 0;text-align:left;vertical-align:top}
.legende{display:flex;flex-wrap:wrap;gap:0.2em 1.2em;padding:0;list-style:none;margin:0.3em 0}
.legende li{display:flex;align-items:center;gap:0.4em}
.legende svg{width:2.4em;height:2.4em;flex:none}
table.statistik{border-collapse:collapse;font-size:0.9em}
table.statistik th,table.statistik td{border:1px solid #999;padding:0.2em 0.4em;text-align:right}
table.statistik th:first-child,table.statistik td:first-child{text-align:left}
.tabelle{overflow:auto}
#karte text{font-family:sans-serif;font-size:3.6px;text-anchor:middle;pointer-events:none}
#karte .namen text{paint-order:stroke;stroke-width:0.7px;stroke-linejoin:round}
#karte text.buchstabe,.legende text.buchstabe{font-size:6.5px;font-weight:bold;font-family:monospace;text-anchor:middle}
#karte[data-ansicht=gelaende] .politisch,#karte[data-ansicht=politisch] .gelaende{display:none}
.knoepfe button[aria-pressed=true]{background:#335;color:#fff}
dl.abkuerzungen{display:grid;grid-template-columns:auto 1fr;gap:0.2em 1em}
dl.abkuerzungen dt{font-weight:bold}
dl.abkuerzungen dd{margin:0}
.knoepfe button{color:#111;background:#eee;border:1px solid #777}
#auswertung{content-visibility:auto;contain-intrinsic-size:auto 100em}
table.auswertung{border-collapse:collapse;margin:0.3em 0 1em;min-width:min(100%,28em)}
table.auswertung caption{text-align:left;font-weight:bold;padding:0.2em 0}
table.auswertung th,table.auswertung td{border:1px solid #bbb;padding:0.2em 0.5em;text-align:left;vertical-align:top}
table.auswertung .zahl{text-align:right}
table.auswertung thead th{background:#eee}
table.auswertung thead button{font:inherit;font-weight:bold;color:inherit;background:none;border:0;padding:0;cursor:pointer}
table.auswertung th[aria-sort=ascending] button::after{content:" \25B2"}
table.auswertung th[aria-sort=descending] button::after{content:" \25BC"}
table.auswertung tr.gruppe th{background:#f4f4f4}
table.auswertung tr.summe th,table.auswertung tr.summe td{font-weight:bold}
table.auswertung tr[data-stufe="2"] td:first-child{padding-left:1.5em}
table.auswertung tr[data-stufe="3"] td:first-child{padding-left:2.5em}
table.auswertung tr[data-stufe] td:first-child::before{color:#555}
table.auswertung tr[data-stufe="2"] td:first-child::before,table.auswertung tr[data-stufe="3"] td:first-child::before{content:"\21B3  "}
.ohne-name{color:#555;font-style:italic}
.fussnote{max-width:40em}
@media (max-width:40em){
table.sortierbar,table.sortierbar caption,table.sortierbar thead,table.sortierbar tbody,table.sortierbar tfoot,table.sortierbar th,table.sortierbar td{display:block}
table.sortierbar{border:1px solid #bbb}
table.sortierbar caption{padding:0.3em 0.5em}
table.sortierbar thead tr{display:flex;flex-wrap:wrap;gap:0.3em;padding:0.3em 0.5em}
table.sortierbar thead th{border:1px solid #bbb}
table.sortierbar tr{display:flex;flex-wrap:wrap;column-gap:0.8em;border-top:1px solid #bbb;padding:0.2em 0}
table.sortierbar th,table.sortierbar td{border:0;padding:0.1em 0.5em}
table.sortierbar td::before{font-weight:bold}
table.sortierbar tr[data-stufe="2"],table.sortierbar tr[data-stufe="3"]{margin-left:1.5em}
table.sortierbar tr[data-stufe] td:first-child{padding-left:0.5em}
}
)";

}  // namespace

std::optional<Date> ParseDate(std::string_view text) {
  // The length is tested first, so that characters 4 and 7 are read only when they exist. An empty
  // text ends here, and so does "2026-1-5" with its eight characters: the zeros are required.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Every place except the two hyphens must hold a digit. This refuses signs and spaces, and it
    // lets the lambda below subtract '0' without looking again.
    if (i != 4 && i != 7 && (text[i] < '0' || text[i] > '9')) return std::nullopt;
  }
  // Builds the number digit by digit: "2026" goes through 2, 20, 202 and 2026. At most four digits
  // are read, so the int cannot overflow.
  const auto number = [&](std::size_t from, std::size_t length) {
    int n = 0;
    for (std::size_t i = from; i < from + length; ++i) n = n * 10 + (text[i] - '0');
    return n;
  };
  const Date date{number(0, 4), number(5, 2), number(8, 2)};
  // The order of the tests matters: DaysOf is reached only with a month from 1 to 12. The 29th of
  // February 2025 is refused because DaysOf gives 28, and the year 0000 because years begin at 1.
  if (date.year < 1 || date.month < 1 || date.month > 12 || date.day < 1 ||
      date.day > DaysOf(date.year, date.month)) {
    return std::nullopt;
  }
  return date;
}

Date Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  // The Windows function takes the result first, the POSIX one takes the time first. Both fill the
  // caller's own tm instead of the static one that std::localtime shares.
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  // The C library counts years from 1900 and months from 0, so 126 and 11 become 2026 and 12. The
  // day already counts from 1.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// Day and month are padded to two digits and the year to four: 5, 1, 2026 gives 05.01.2026. A date
// from ParseDate needs ten characters and the closing null; snprintf would cut a text too long for
// the array.
std::string DateText(const Date& date) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%02d.%02d.%04d", date.day, date.month, date.year);
  return text.data();
}

// Going byte by byte is right for UTF-8, since every byte of a longer character is 0x80 or above
// and cannot equal one of these five. A text must pass through here once: a second pass would turn
// &lt; into &amp;lt; and the reader would see the entity.
std::string Escaped(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (const char c : utf8) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// For texts still in code page 437. A text that is UTF-8 already belongs in Escaped, because
// converting it a second time would garble its umlauts.
std::string EscapedCp437(std::string_view cp437) {
  return Escaped(Utf8FromCp437(cp437));
}

std::string PaletteColour(int colour) {
  // The mask keeps the index from 0 to 15 whatever number comes in: 16 gives colour 0, and -1
  // gives colour 15.
  const std::uint32_t rgb = kPalette[static_cast<std::size_t>(colour) & 15u];
  // Room for the #, six hexadecimal digits and the closing null, which is enough for a colour of
  // 24 bits.
  std::array<char, 8> text{};
  std::snprintf(text.data(), text.size(), "#%06X", static_cast<unsigned>(rgb));
  return text.data();
}

std::string PageHead(std::string_view titleUtf8) {
  return PageHead(titleUtf8, {});
}

// The title is escaped here, so callers pass it plain. The additional style goes in as it is and
// must be finished CSS; coming after the common style, its rules win over equally specific ones
// there. The body stays open for the caller's content until PageEnd closes it.
std::string PageHead(std::string_view titleUtf8, std::string_view moreStyle) {
  return "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
         Escaped(titleUtf8) + "</title>\n<style>\n" + std::string(kStyle) + std::string(moreStyle) +
         "</style>\n</head>\n<body>\n";
}

std::string PageEnd() {
  return "</body>\n</html>\n";
}

}  // namespace sl::pages
