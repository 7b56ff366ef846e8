// The key table of the Windows window: virtual keys by the names of the keyboard's key table,
// and the characters of WM_CHAR turned from UTF-16 into code page 437.
#include "platform/win32/win32_keys.h"

#include <array>
#include <string_view>

#include "platform/keyboard.h"
#include "platform/text.h"

namespace sl {

namespace {

// Which keys count: the cursor block's keys only with the extended bit, as the SDL window
// gives nothing for the keypad's keys without NumLock; the others from either place (Return
// also on the keypad).
enum class Place { Anywhere, CursorBlock };

struct KeyName {
  unsigned key;
  Place place;
  std::string_view name;
};

constexpr std::array<KeyName, 24> kKeyTable = {{
    {vk::kReturn, Place::Anywhere, "Ret"},    {vk::kEscape, Place::Anywhere, "Esc"},
    {vk::kBack, Place::Anywhere, "BS"},       {vk::kTab, Place::Anywhere, "Tab"},
    {vk::kUp, Place::CursorBlock, "Up"},      {vk::kDown, Place::CursorBlock, "Down"},
    {vk::kLeft, Place::CursorBlock, "Left"},  {vk::kRight, Place::CursorBlock, "Right"},
    {vk::kHome, Place::CursorBlock, "Home"},  {vk::kEnd, Place::CursorBlock, "End"},
    {vk::kPrior, Place::CursorBlock, "PgUp"}, {vk::kNext, Place::CursorBlock, "PgDn"},
    {vk::kInsert, Place::CursorBlock, "Ins"}, {vk::kDelete, Place::CursorBlock, "Del"},
    {vk::kF1, Place::Anywhere, "F1"},         {vk::kF1 + 1, Place::Anywhere, "F2"},
    {vk::kF1 + 2, Place::Anywhere, "F3"},     {vk::kF1 + 3, Place::Anywhere, "F4"},
    {vk::kF1 + 4, Place::Anywhere, "F5"},     {vk::kF1 + 5, Place::Anywhere, "F6"},
    {vk::kF1 + 6, Place::Anywhere, "F7"},     {vk::kF1 + 7, Place::Anywhere, "F8"},
    {vk::kF1 + 8, Place::Anywhere, "F9"},     {vk::kF1 + 9, Place::Anywhere, "F10"},
}};

constexpr bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
constexpr bool IsLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

std::string BytesOfVirtualKey(unsigned virtualKey, Extended extended, KeyModifiers held) {
  // Ctrl with a letter gives the control character of the letter (Ctrl+Z 26, Ctrl+Y 25), as
  // the keyboard of a PC always did; its character message is dropped as a control character.
  // AltGr holds Alt as well, so AltGr+Q stays the "@" of its character message.
  if (held.ctrl && !held.alt && !held.win && virtualKey >= vk::kA && virtualKey <= vk::kZ) {
    return std::string(1, static_cast<char>(virtualKey - vk::kA + 1));
  }
  if (held.alt && virtualKey == vk::kF4) return {};
  for (const KeyName& entry : kKeyTable) {
    if (entry.key != virtualKey) continue;
    if (entry.place == Place::CursorBlock && extended == Extended::No) return {};
    return std::string(*NamedKeyBytes(entry.name));
  }
  return {};
}

WindowKey WindowKeyOfVirtualKey(unsigned virtualKey, KeyModifiers held) {
  if (virtualKey == vk::kF11 && !held.ctrl && !held.alt && !held.win) return WindowKey::FullScreen;
  if (virtualKey == vk::kReturn && held.alt && !held.ctrl && !held.win) {
    return WindowKey::FullScreen;
  }
  // Ctrl with Plus or Minus, of the main keys or the keypad; AltGr (Ctrl and Alt) types a
  // character instead.
  if (!held.ctrl || held.alt || held.win) return WindowKey::None;
  if (virtualKey == vk::kOemPlus || virtualKey == vk::kAdd) return WindowKey::ZoomIn;
  if (virtualKey == vk::kOemMinus || virtualKey == vk::kSubtract) return WindowKey::ZoomOut;
  return WindowKey::None;
}

std::string BytesOfCharUnit(Utf16Reader& reader, char16_t unit) {
  char32_t c = unit;
  if (IsHighSurrogate(unit)) {
    reader.high = unit;
    return {};
  }
  if (IsLowSurrogate(unit)) {
    // No character outside the first plane is in the code page; the pair is read whole so
    // that neither half is taken for a character of its own.
    if (reader.high == 0) return {};
    c = 0x10000 + ((static_cast<char32_t>(reader.high) - 0xD800) << 10) +
        (static_cast<char32_t>(unit) - 0xDC00);
  }
  reader.high = 0;
  const auto byte = Cp437FromUnicode(c);
  // Characters never bring control bytes: those keys come through the key table.
  if (!byte || *byte < 32 || *byte == 127) return {};
  return std::string(1, static_cast<char>(*byte));
}

}  // namespace sl
