// The key script parser.
#include "platform/headless/key_script.h"

#include <array>
#include <charconv>

#include "platform/keyboard.h"
#include "platform/text.h"

namespace sl {

namespace {

std::string Where(std::size_t line, std::size_t column) {
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

std::optional<std::string> ParseKeyScript(std::string_view script, std::string& error,
                                          std::vector<std::size_t>* closes) {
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
      } else if (name == "Close" && closes != nullptr) {
        closes->push_back(keys.size());
      } else if (const auto bytes = NamedKeyBytes(name)) {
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
