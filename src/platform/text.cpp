// Conversion of code page 437 texts to and from UTF-8.
#include "platform/text.h"

namespace sl {

std::optional<std::string> Cp437FromUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const auto c = DecodeUtf8(utf8, pos);
    if (!c) return std::nullopt;
    const auto byte = Cp437FromUnicode(*c);
    if (!byte) return std::nullopt;
    out.push_back(static_cast<char>(*byte));
  }
  return out;
}

std::string Utf8FromCp437(std::string_view cp437) {
  std::string out;
  out.reserve(cp437.size() * 2);
  for (const char ch : cp437) {
    const auto byte = static_cast<unsigned char>(ch);
    // Bytes 1..31 and 127 become the pictures the screen shows for them, so a text never
    // carries a control character into a file name or a log line.
    const char32_t c = kCp437Unicode[byte];
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace sl
