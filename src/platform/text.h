// Code page 437 texts: the fixed-capacity Text<N>, the _cp literal, conversion to and from UTF-8.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sl {

// The character each code page 437 byte stands for, with the screen glyphs of 1..31 and 127,
// eight bytes a row.
// clang-format off
inline constexpr std::array<char32_t, 256> kCp437Unicode = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,};
// clang-format on

// The code page 437 byte of a character, if the code page has it. The control characters 1..31
// and 127 are accepted as themselves besides their glyphs.
constexpr std::optional<std::uint8_t> Cp437FromUnicode(char32_t c) {
  if (c < 0x80) return static_cast<std::uint8_t>(c);
  for (std::size_t i = 0x80; i < 256; ++i) {
    if (kCp437Unicode[i] == c) return static_cast<std::uint8_t>(i);
  }
  for (std::size_t i = 1; i < 32; ++i) {
    if (kCp437Unicode[i] == c) return static_cast<std::uint8_t>(i);
  }
  if (c == kCp437Unicode[127]) return std::uint8_t{127};
  return std::nullopt;
}

// Decodes one UTF-8 sequence at text[pos], advancing pos; nullopt for a malformed sequence.
constexpr std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  int extra = 0;
  char32_t c = 0;
  if (lead < 0x80) {
    c = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    c = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    c = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    c = lead & 0x07u;
  } else {
    return std::nullopt;
  }
  if (pos + static_cast<std::size_t>(extra) >= text.size()) return std::nullopt;
  for (int i = 1; i <= extra; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + static_cast<std::size_t>(i)]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (next & 0x3Fu);
  }
  pos += static_cast<std::size_t>(extra) + 1;
  return c;
}

// Hashes texts by their bytes; a map keyed by std::string looks up a string_view without a copy.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>{}(text);
  }
};

// Upper and lower case of the ASCII letters only, as the keyboard and file names see them.
constexpr std::uint8_t UpperCase(std::uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
}
constexpr char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
// Whether two texts are the same but for the case of ASCII letters.
bool SameButForCase(std::string_view a, std::string_view b);

// Whether a text is one or more of the digits 0 to 9.
constexpr bool IsDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}
// A character of code page 437 in the lower case a search ignores case by: A-Z and the umlauts
// Ä, Ö, Ü (142, 153, 154) become a-z and ä, ö, ü (132, 148, 129).
constexpr std::uint8_t FoldForSearch(std::uint8_t c) {
  switch (c) {
    case 142:
      return 132;
    case 153:
      return 148;
    case 154:
      return 129;
    default:
      return static_cast<std::uint8_t>(LowerAscii(static_cast<char>(c)));
  }
}

// A text or a number right-aligned in a width: one blank in front for every character it
// falls short; a longer one is written whole.
std::string RightAligned(std::string_view text, std::size_t width);
std::string RightAligned(long long number, std::size_t width);

// A UTF-8 text in code page 437; nullopt when a character is not in the code page.
std::optional<std::string> Cp437FromUtf8(std::string_view utf8);
// A code page 437 text in UTF-8.
std::string Utf8FromCp437(std::string_view cp437);
// Lines of code page 437 as a text file any editor reads right: a UTF-8 byte order mark, then
// every line in UTF-8 ended by carriage return and line feed.
std::string Utf8TextFile(std::span<const std::string> cp437Lines);

// A text of at most N characters of code page 437. Assigning a longer text keeps the first N;
// the bytes after the significant ones are always zero, so equal texts are equal records.
template <std::size_t N>
struct Text {
  static_assert(N > 0 && N <= 255, "a length byte holds at most 255");
  std::uint8_t length = 0;
  std::array<char, N> chars{};

  constexpr Text() = default;
  constexpr Text(std::string_view text) { assign(text); }  // NOLINT: texts convert freely
  constexpr Text& operator=(std::string_view text) {
    assign(text);
    return *this;
  }
  constexpr void assign(std::string_view text) {
    const std::size_t n = std::min(text.size(), N);
    std::copy_n(text.data(), n, chars.data());
    std::fill(chars.begin() + static_cast<std::ptrdiff_t>(n), chars.end(), '\0');
    length = static_cast<std::uint8_t>(n);
  }
  [[nodiscard]] constexpr std::string_view view() const { return {chars.data(), length}; }
  [[nodiscard]] std::string str() const { return std::string(view()); }
  [[nodiscard]] constexpr std::size_t size() const { return length; }
  [[nodiscard]] constexpr bool empty() const { return length == 0; }
  constexpr operator std::string_view() const { return view(); }  // NOLINT: read as a view
  friend constexpr bool operator==(const Text& a, const Text& b) { return a.view() == b.view(); }
  friend constexpr bool operator==(const Text& a, std::string_view b) { return a.view() == b; }
};

namespace detail {
template <std::size_t N>
struct Utf8Literal {
  std::array<char, N> chars{};
  consteval Utf8Literal(const char (&text)[N]) {  // NOLINT: built from a literal
    std::copy_n(text, N, chars.data());
  }
};

template <std::size_t N>
struct Cp437Bytes {
  std::array<char, N> chars{};
  std::size_t size = 0;
};

template <std::size_t N>
consteval Cp437Bytes<N> ConvertLiteral(const Utf8Literal<N>& literal) {
  Cp437Bytes<N> out;
  const std::string_view text(literal.chars.data(), N - 1);
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto c = DecodeUtf8(text, pos);
    if (!c) throw "malformed UTF-8 in a _cp literal";
    const auto byte = Cp437FromUnicode(*c);
    if (!byte) throw "character outside code page 437 in a _cp literal";
    out.chars[out.size++] = static_cast<char>(*byte);
  }
  return out;
}

template <Utf8Literal L>
struct Cp437Storage {
  static constexpr Cp437Bytes<L.chars.size()> value = ConvertLiteral(L);
};
}  // namespace detail

// "Gebäude"_cp is the code page 437 text of the literal, kept in static storage.
template <detail::Utf8Literal L>
constexpr std::string_view operator""_cp() {
  return {detail::Cp437Storage<L>::value.chars.data(), detail::Cp437Storage<L>::value.size};
}

}  // namespace sl
