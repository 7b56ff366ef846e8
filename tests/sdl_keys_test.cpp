// Tests of the window backend's key table: SDL's keys and typed text as keyboard bytes.
#include "platform/sdl/sdl_keys.h"

#include <gtest/gtest.h>

#include "platform/text.h"

namespace sl {
namespace {

TEST(BytesOfKey, PlainAndExtendedKeys) {
  const struct {
    SDL_Keycode key;
    std::string bytes;
  } cases[] = {
      {SDLK_RETURN, "\r"},
      {SDLK_KP_ENTER, "\r"},
      {SDLK_ESCAPE, "\x1b"},
      {SDLK_BACKSPACE, "\b"},
      {SDLK_TAB, "\t"},
      {SDLK_UP, std::string("\0H", 2)},
      {SDLK_DOWN, std::string("\0P", 2)},
      {SDLK_LEFT, std::string("\0K", 2)},
      {SDLK_RIGHT, std::string("\0M", 2)},
      {SDLK_HOME, std::string("\0G", 2)},
      {SDLK_END, std::string("\0O", 2)},
      {SDLK_PAGEUP, std::string("\0I", 2)},
      {SDLK_PAGEDOWN, std::string("\0Q", 2)},
      {SDLK_INSERT, std::string("\0R", 2)},
      {SDLK_DELETE, std::string("\0S", 2)},
      {SDLK_F1, std::string("\0;", 2)},
      {SDLK_F5, std::string("\0?", 2)},
      {SDLK_F10, std::string("\0D", 2)},
      {SDLK_a, ""},
      {SDLK_SPACE, ""},  // these come as text
  };
  for (const auto& c : cases) EXPECT_EQ(BytesOfKey(c.key), c.bytes) << "key " << c.key;
}

TEST(BytesOfKey, CtrlAndALetterIsItsControlCharacter) {
  EXPECT_EQ(BytesOfKey(SDLK_z, KMOD_LCTRL), "\x1a");  // Ctrl+Z: undo
  EXPECT_EQ(BytesOfKey(SDLK_y, KMOD_RCTRL), "\x19");  // Ctrl+Y: redo
  EXPECT_EQ(BytesOfKey(SDLK_a, KMOD_LCTRL), "\x01");
  EXPECT_EQ(BytesOfKey(SDLK_z, static_cast<SDL_Keymod>(KMOD_LCTRL | KMOD_RALT)), "");  // AltGr
  EXPECT_EQ(BytesOfKey(SDLK_z), "");  // a plain letter comes as text
}

TEST(BytesOfText, GermanLettersArriveAsCodePage437) {
  EXPECT_EQ(BytesOfText("äöüÄÖÜß"), "\x84\x94\x81\x8e\x99\x9a\xe1");
  EXPECT_EQ(BytesOfText("a Z*?"), "a Z*?");
  EXPECT_EQ(BytesOfText("€x"), "x");  // not in the code page: dropped
}

TEST(WindowKeyOf, ZoomAndFullScreenAreTheWindowsOwn) {
  const auto mods = [](int m) { return static_cast<SDL_Keymod>(m); };
  const struct {
    SDL_Keycode key;
    SDL_Keymod mod;
    WindowKey is;
  } cases[] = {
      {SDLK_F11, KMOD_NONE, WindowKey::FullScreen},
      {SDLK_F11, KMOD_LCTRL, WindowKey::None},
      {SDLK_RETURN, KMOD_LALT, WindowKey::FullScreen},
      {SDLK_KP_ENTER, KMOD_RALT, WindowKey::FullScreen},
      {SDLK_RETURN, KMOD_NONE, WindowKey::None},
      {SDLK_RETURN, mods(KMOD_LCTRL | KMOD_RALT), WindowKey::None},
      {SDLK_PLUS, KMOD_LCTRL, WindowKey::ZoomIn},                        // the German keyboard
      {SDLK_EQUALS, mods(KMOD_RCTRL | KMOD_LSHIFT), WindowKey::ZoomIn},  // the English one
      {SDLK_KP_PLUS, KMOD_LCTRL, WindowKey::ZoomIn},
      {SDLK_MINUS, KMOD_RCTRL, WindowKey::ZoomOut},
      {SDLK_KP_MINUS, KMOD_LCTRL, WindowKey::ZoomOut},
      {SDLK_PLUS, KMOD_NONE, WindowKey::None},  // the characters themselves
      {SDLK_MINUS, KMOD_LSHIFT, WindowKey::None},
      {SDLK_PLUS, mods(KMOD_LCTRL | KMOD_RALT), WindowKey::None},  // AltGr and Plus
      {SDLK_MINUS, mods(KMOD_LCTRL | KMOD_LGUI), WindowKey::None},
      {SDLK_z, KMOD_LCTRL, WindowKey::None},  // undo stays a key of the program
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WindowKeyOf(c.key, c.mod), c.is) << "key " << c.key << ", modifiers " << c.mod;
  }
}

}  // namespace
}  // namespace sl
