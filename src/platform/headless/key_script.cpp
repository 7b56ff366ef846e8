// The key script parser.
#include "platform/headless/key_script.h"

#include <array>
#include <charconv>

#include "platform/keyboard.h"
#include "platform/text.h"

namespace sl {

namespace {

// Where the parser stands in the script, and what it has made of it so far.
struct Parse {
  std::string_view script;
  std::vector<std::size_t>* closes = nullptr;
  std::string keys;
  std::size_t pos = 0;
  std::size_t line = 1;
  std::size_t lineStart = 0;
  std::string error;
};

// A mistake at the place the parser stands.
bool Mistake(Parse& p, std::size_t column, const std::string& what) {
  p.error = "Zeile " + std::to_string(p.line) + ", Spalte " + std::to_string(column) + ": " + what;
  return false;
}

// <#N>: the byte N.
bool ByteKey(Parse& p, std::size_t column, std::string_view name) {
  unsigned value = 256;
  const std::string_view digits = name.substr(1);
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size() || value > 255) {
    return Mistake(p, column, "<" + std::string(name) + "> ist kein Byte 0..255");
  }
  p.keys.push_back(static_cast<char>(value));
  return true;
}

// A named key <Name> from the "<" at pos on.
bool NamedKeyAt(Parse& p, std::size_t column) {
  const std::size_t close = p.script.find('>', p.pos + 1);
  const std::size_t breakAt = p.script.find('\n', p.pos + 1);
  if (close == std::string_view::npos || close > breakAt) {
    return Mistake(p, column, "\"<\" ohne \">\" (ein \"<\" selbst ist <lt>)");
  }
  const std::string_view name = p.script.substr(p.pos + 1, close - p.pos - 1);
  p.pos = close + 1;
  if (!name.empty() && name.front() == '#') return ByteKey(p, column, name);
  if (name == "Close" && p.closes != nullptr) {
    p.closes->push_back(p.keys.size());
    return true;
  }
  if (const auto bytes = NamedKeyBytes(name)) {
    p.keys.append(*bytes);
    return true;
  }
  return Mistake(p, column, "unbekannte Taste <" + std::string(name) + ">");
}

// One UTF-8 character from pos on, as its key in code page 437.
bool CharacterKeyAt(Parse& p, std::size_t column) {
  const std::size_t start = p.pos;
  const auto decoded = DecodeUtf8(p.script, p.pos);
  if (!decoded) return Mistake(p, column, "kein UTF-8");
  const auto byte = Cp437FromUnicode(*decoded);
  if (!byte || *byte == 0) {
    return Mistake(p, column,
                   "\"" + std::string(p.script.substr(start, p.pos - start)) +
                       "\" gibt es in Codepage 437 nicht");
  }
  p.keys.push_back(static_cast<char>(*byte));
  return true;
}

}  // namespace

std::optional<std::string> ParseKeyScript(std::string_view script, std::string& error,
                                          std::vector<std::size_t>* closes, std::size_t firstLine) {
  Parse p;
  p.script = script;
  p.closes = closes;
  p.line = firstLine;
  // A script saved by an editor as "UTF-8 with BOM" begins with the byte order mark, which is
  // no key: it is skipped, and the columns count from after it.
  if (firstLine == 1 && script.starts_with("\xEF\xBB\xBF")) p.pos = p.lineStart = 3;
  while (p.pos < script.size()) {
    const char c = script[p.pos];
    const std::size_t column = p.pos - p.lineStart + 1;
    bool ok = true;
    if (c == '\n') {
      ++p.pos;
      ++p.line;
      p.lineStart = p.pos;
    } else if (c == '\r') {
      ++p.pos;
    } else if (c == '<') {
      ok = NamedKeyAt(p, column);
    } else {
      ok = CharacterKeyAt(p, column);
    }
    if (!ok) {
      error = std::move(p.error);
      return std::nullopt;
    }
  }
  return std::move(p.keys);
}

}  // namespace sl
