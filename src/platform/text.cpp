// Conversion of code page 437 texts to and from UTF-8.
#include "platform/text.h"

namespace sl {

bool SameButForCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

std::string RightAligned(std::string_view text, std::size_t width) {
  std::string out;
  if (text.size() < width) out.assign(width - text.size(), ' ');
  out += text;
  return out;
}

std::string RightAligned(long long number, std::size_t width) {
  return RightAligned(std::to_string(number), width);
}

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

std::string Utf8TextFile(std::span<const std::string> cp437Lines) {
  std::string out = "\xEF\xBB\xBF";
  for (const std::string& line : cp437Lines) out += Utf8FromCp437(line) + "\r\n";
  return out;
}

}  // namespace sl
