// The key table of the window backend: SDL's keys by the names of the keyboard's key table.
#include "platform/sdl/sdl_keys.h"

#include <array>

#include "platform/keyboard.h"
#include "platform/text.h"

namespace sl {

namespace {

struct KeyName {
  SDL_Keycode key;
  std::string_view name;
};

constexpr std::array<KeyName, 25> kKeyTable = {{
    {SDLK_RETURN, "Ret"},    {SDLK_KP_ENTER, "Ret"}, {SDLK_ESCAPE, "Esc"}, {SDLK_BACKSPACE, "BS"},
    {SDLK_TAB, "Tab"},       {SDLK_UP, "Up"},        {SDLK_DOWN, "Down"},  {SDLK_LEFT, "Left"},
    {SDLK_RIGHT, "Right"},   {SDLK_HOME, "Home"},    {SDLK_END, "End"},    {SDLK_PAGEUP, "PgUp"},
    {SDLK_PAGEDOWN, "PgDn"}, {SDLK_INSERT, "Ins"},   {SDLK_DELETE, "Del"}, {SDLK_F1, "F1"},
    {SDLK_F2, "F2"},         {SDLK_F3, "F3"},        {SDLK_F4, "F4"},      {SDLK_F5, "F5"},
    {SDLK_F6, "F6"},         {SDLK_F7, "F7"},        {SDLK_F8, "F8"},      {SDLK_F9, "F9"},
    {SDLK_F10, "F10"},
}};

}  // namespace

std::string BytesOfKey(SDL_Keycode key, SDL_Keymod mod) {
  // Ctrl with a letter gives the control character of the letter (Ctrl+Z 26, Ctrl+Y 25), as
  // the keyboard of a PC always did; such keys bring no text.
  const bool ctrl = (mod & KMOD_CTRL) != 0 && (mod & (KMOD_ALT | KMOD_GUI)) == 0;
  if (ctrl && key >= SDLK_a && key <= SDLK_z) {
    return std::string(1, static_cast<char>(key - SDLK_a + 1));
  }
  for (const KeyName& entry : kKeyTable) {
    if (entry.key == key) return std::string(*NamedKeyBytes(entry.name));
  }
  return {};
}

WindowKey WindowKeyOf(SDL_Keycode key, SDL_Keymod mod) {
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool alt = (mod & KMOD_ALT) != 0;
  const bool gui = (mod & KMOD_GUI) != 0;
  if (key == SDLK_F11 && !ctrl && !alt && !gui) return WindowKey::FullScreen;
  if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && alt && !ctrl && !gui) {
    return WindowKey::FullScreen;
  }
  // Ctrl with Plus, as the keyboard has it: its own key (German), Shift and "=" (English),
  // the keypad's; AltGr (Ctrl and Alt) types a character instead.
  if (!ctrl || alt || gui) return WindowKey::None;
  switch (key) {
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS:
      return WindowKey::ZoomIn;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
      return WindowKey::ZoomOut;
    default:
      return WindowKey::None;
  }
}

std::string BytesOfText(std::string_view utf8) {
  std::string bytes;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const auto c = DecodeUtf8(utf8, pos);
    if (!c) break;
    const auto byte = Cp437FromUnicode(*c);
    // Text never brings control bytes: those keys come through the key table.
    if (byte && *byte >= 32 && *byte != 127) bytes.push_back(static_cast<char>(*byte));
  }
  return bytes;
}

}  // namespace sl
