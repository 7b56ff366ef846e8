// The key script parser.
#include "platform/headless/key_script.h"

#include <array>
#include <charconv>
#include <cstdlib>

#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/text.h"

namespace sl {

namespace {

constexpr int kMostWheelSteps = 99;

// Where the parser stands in the script, and what it has made of it so far.
struct Parse {
  std::string_view script;
  ScriptEvents* events = nullptr;
  std::string keys;
  std::size_t pos = 0;
  std::size_t line = 1;
  // Byte offset just after the last line break. Columns are counted from it in bytes, so a key
  // after a two-byte "ä" at the start of a line is at column 3.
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
  // The end check refuses trailing characters, as in <#12x>, and the range check refuses <#256>.
  // <#0> passes.
  if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size() || value > 255) {
    return Mistake(p, column, "<" + std::string(name) + "> ist kein Byte 0..255");
  }
  p.keys.push_back(static_cast<char>(value));
  return true;
}

// A whole number of the script: an optional minus and digits, nothing else.
std::optional<int> WholeNumber(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool IsMouseKey(std::string_view name) {
  const std::string_view word = name.substr(0, name.find(' '));
  return word == "Click" || word == "DoubleClick" || word == "Wheel" || word == "ShiftWheel";
}

// The mouse: <Click X,Y> and <DoubleClick X,Y> at a pixel of the picture, <Wheel N> and
// <ShiftWheel N> the wheel turned N steps (negative: up, or left). A double click is what the
// window gives for one: a click, then the double click at the same place.
bool MouseKey(Parse& p, std::size_t column, std::string_view name) {
  const std::size_t blank = name.find(' ');
  const std::string_view word = name.substr(0, blank);
  const std::string_view argument =
      blank == std::string_view::npos ? std::string_view() : name.substr(blank + 1);
  const std::string key = "<" + std::string(name) + ">";
  if (word == "Click" || word == "DoubleClick") {
    const std::size_t comma = argument.find(',');
    const std::optional<int> x = WholeNumber(argument.substr(0, comma));
    const std::optional<int> y =
        comma == std::string_view::npos ? std::nullopt : WholeNumber(argument.substr(comma + 1));
    if (!x || !y || *x < 0 || *x >= kScreenWidth || *y < 0 || *y >= kScreenHeight) {
      return Mistake(p, column, key + " ist kein Punkt X,Y im Bild (X 0..639, Y 0..479)");
    }
    if (p.events == nullptr) return Mistake(p, column, key + " wird hier nicht angenommen");
    const int clicks = word == "Click" ? 1 : 2;
    for (int n = 1; n <= clicks; ++n) {
      p.keys.append(ExtendedKeyBytes(n == 1 ? kScanClick : kScanDoubleClick));
      p.events->clicks.push_back({p.keys.size() - 1, *x, *y});
    }
    return true;
  }
  // The wheel.
  const std::optional<int> steps = WholeNumber(argument);
  if (!steps || *steps == 0 || *steps < -kMostWheelSteps || *steps > kMostWheelSteps) {
    return Mistake(p, column, key + " ist keine Zahl von Schritten -99..99 außer 0");
  }
  const bool rows = word == "Wheel";
  const std::uint8_t scan = *steps < 0 ? (rows ? kScanWheelUp : kScanWheelLeft)
                                       : (rows ? kScanWheelDown : kScanWheelRight);
  for (int n = 0; n < std::abs(*steps); ++n) p.keys.append(ExtendedKeyBytes(scan));
  return true;
}

// A named key <Name> from the "<" at pos on.
bool NamedKeyAt(Parse& p, std::size_t column) {
  // Only the text up to the ">" is looked at, so that a long line of named keys is read in
  // one pass: the line's end is no concern unless it comes before the ">".
  const std::size_t close = p.script.find('>', p.pos + 1);
  if (close == std::string_view::npos ||
      p.script.substr(p.pos + 1, close - p.pos - 1).find('\n') != std::string_view::npos) {
    return Mistake(p, column, "\"<\" ohne \">\" (ein \"<\" selbst ist <lt>)");
  }
  const std::string_view name = p.script.substr(p.pos + 1, close - p.pos - 1);
  p.pos = close + 1;
  if (!name.empty() && name.front() == '#') return ByteKey(p, column, name);
  if (name == "Close" && p.events != nullptr) {
    p.events->closes.push_back(p.keys.size());
    return true;
  }
  if (IsMouseKey(name)) return MouseKey(p, column, name);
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
  // A zero byte is refused here, so the key 0 can be written only as <#0>.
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
                                          ScriptEvents* events, std::size_t firstLine) {
  Parse p;
  p.script = script;
  p.events = events;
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
