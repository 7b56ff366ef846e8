// The key script parser.
#include "platform/headless/key_script.h"

#include <array>
#include <charconv>

#include "platform/text.h"

namespace sl {

namespace {

struct NamedKey {
  std::string_view name;
  std::string_view bytes;
};

using namespace std::string_view_literals;

constexpr std::array<NamedKey, 26> kNamedKeys = {{
    {"Esc", "\x1b"sv},    {"Ret", "\r"sv},       {"BS", "\b"sv},       {"Tab", "\t"sv},
    {"Space", " "sv},     {"lt", "<"sv},         {"Up", "\0\x48"sv},   {"Down", "\0\x50"sv},
    {"Left", "\0\x4b"sv}, {"Right", "\0\x4d"sv}, {"Home", "\0\x47"sv}, {"End", "\0\x4f"sv},
    {"PgUp", "\0\x49"sv}, {"PgDn", "\0\x51"sv},  {"Ins", "\0\x52"sv},  {"Del", "\0\x53"sv},
    {"F1", "\0\x3b"sv},   {"F2", "\0\x3c"sv},    {"F3", "\0\x3d"sv},   {"F4", "\0\x3e"sv},
    {"F5", "\0\x3f"sv},   {"F6", "\0\x40"sv},    {"F7", "\0\x41"sv},   {"F8", "\0\x42"sv},
    {"F9", "\0\x43"sv},   {"F10", "\0\x44"sv},
}};

std::optional<std::string_view> Lookup(std::string_view name) {
  for (const NamedKey& key : kNamedKeys) {
    if (key.name == name) return key.bytes;
  }
  return std::nullopt;
}

std::string Where(std::size_t line, std::size_t column) {
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

std::optional<std::string> ParseKeyScript(std::string_view script, std::string& error) {
  std::string keys;
  std::size_t pos = 0;
  std::size_t line = 1;
  std::size_t lineStart = 0;
  while (pos < script.size()) {
    const char c = script[pos];
    const std::size_t column = pos - lineStart + 1;
    if (c == '\n') {
      ++pos;
      ++line;
      lineStart = pos;
      continue;
    }
    if (c == '\r') {
      ++pos;
      continue;
    }
    if (c == '<') {
      const std::size_t close = script.find('>', pos + 1);
      const std::size_t breakAt = script.find('\n', pos + 1);
      if (close == std::string_view::npos || close > breakAt) {
        error = Where(line, column) + ": \"<\" without \">\" (a literal \"<\" is <lt>)";
        return std::nullopt;
      }
      const std::string_view name = script.substr(pos + 1, close - pos - 1);
      if (!name.empty() && name.front() == '#') {
        unsigned value = 256;
        const auto digits = name.substr(1);
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size() ||
            value > 255) {
          error = Where(line, column) + ": <" + std::string(name) + "> is no byte 0..255";
          return std::nullopt;
        }
        keys.push_back(static_cast<char>(value));
      } else if (const auto bytes = Lookup(name)) {
        keys.append(*bytes);
      } else {
        error = Where(line, column) + ": unknown key <" + std::string(name) + ">";
        return std::nullopt;
      }
      pos = close + 1;
      continue;
    }
    const std::size_t start = pos;
    const auto decoded = DecodeUtf8(script, pos);
    if (!decoded) {
      error = Where(line, column) + ": not UTF-8";
      return std::nullopt;
    }
    const auto byte = Cp437FromUnicode(*decoded);
    if (!byte || *byte == 0) {
      error = Where(line, column) + ": \"" + std::string(script.substr(start, pos - start)) +
              "\" is not in code page 437";
      return std::nullopt;
    }
    keys.push_back(static_cast<char>(*byte));
  }
  return keys;
}

}  // namespace sl
