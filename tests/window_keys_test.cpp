// The two windows give the same bytes for the same keys: the SDL window's key table beside the
// Windows window's, key by key, and every character of the first plane typed into both.
#include <gtest/gtest.h>

#include <string>

#include "platform/sdl/sdl_keys.h"
#include "platform/win32/win32_keys.h"

namespace sl {
namespace {

// One character of the first plane as the SDL window's text event brings it.
std::string Utf8Of(char32_t c) {
  auto byte = [](char32_t bits) { return static_cast<char>(bits); };
  if (c < 0x80) return {byte(c)};
  if (c < 0x800) return {byte(0xC0 | (c >> 6)), byte(0x80 | (c & 0x3F))};
  return {byte(0xE0 | (c >> 12)), byte(0x80 | ((c >> 6) & 0x3F)), byte(0x80 | (c & 0x3F))};
}

TEST(WindowKeys, EveryNamedKeyGivesTheSameBytes) {
  const struct {
    SDL_Keycode sdl;
    unsigned win;  // the virtual key, from the cursor block where there are two
  } keys[] = {
      {SDLK_RETURN, 0x0D}, {SDLK_ESCAPE, 0x1B}, {SDLK_BACKSPACE, 0x08}, {SDLK_TAB, 0x09},
      {SDLK_UP, 0x26},     {SDLK_DOWN, 0x28},   {SDLK_LEFT, 0x25},      {SDLK_RIGHT, 0x27},
      {SDLK_HOME, 0x24},   {SDLK_END, 0x23},    {SDLK_PAGEUP, 0x21},    {SDLK_PAGEDOWN, 0x22},
      {SDLK_INSERT, 0x2D}, {SDLK_DELETE, 0x2E}, {SDLK_F1, 0x70},        {SDLK_F2, 0x71},
      {SDLK_F3, 0x72},     {SDLK_F4, 0x73},     {SDLK_F5, 0x74},        {SDLK_F6, 0x75},
      {SDLK_F7, 0x76},     {SDLK_F8, 0x77},     {SDLK_F9, 0x78},        {SDLK_F10, 0x79},
      {SDLK_F11, 0x7A},    {SDLK_F12, 0x7B},    {SDLK_SPACE, 0x20},     {SDLK_1, 0x31},
  };
  for (const auto& key : keys) {
    EXPECT_EQ(BytesOfVirtualKey(key.win, Extended::Yes), BytesOfKey(key.sdl)) << key.sdl;
    EXPECT_EQ(BytesOfVirtualKey(key.win, Extended::Yes, {.ctrl = true}),
              BytesOfKey(key.sdl, KMOD_LCTRL))
        << "Ctrl+" << key.sdl;
  }
}

TEST(WindowKeys, EveryLetterWithAndWithoutCtrlGivesTheSameBytes) {
  for (unsigned i = 0; i < 26; ++i) {
    const auto sdl = static_cast<SDL_Keycode>(SDLK_a + static_cast<int>(i));
    const unsigned win = 0x41 + i;
    EXPECT_EQ(BytesOfVirtualKey(win, Extended::No), BytesOfKey(sdl));
    EXPECT_EQ(BytesOfVirtualKey(win, Extended::No, {.ctrl = true}), BytesOfKey(sdl, KMOD_RCTRL));
    EXPECT_EQ(BytesOfVirtualKey(win, Extended::No, {.ctrl = true, .alt = true}),
              BytesOfKey(sdl, static_cast<SDL_Keymod>(KMOD_LCTRL | KMOD_RALT)));
  }
}

TEST(WindowKeys, TheKeysOfTheWindowItselfAreTheSameWithEveryModifier) {
  const struct {
    SDL_Keycode sdl;
    unsigned win;
  } keys[] = {{SDLK_F11, 0x7A},     {SDLK_RETURN, 0x0D}, {SDLK_PLUS, 0xBB},
              {SDLK_KP_PLUS, 0x6B}, {SDLK_MINUS, 0xBD},  {SDLK_KP_MINUS, 0x6D}};
  const struct {
    SDL_Keymod sdl;
    KeyModifiers win;
  } held[] = {{KMOD_NONE, {}},
              {KMOD_LCTRL, {.ctrl = true}},
              {KMOD_LALT, {.alt = true}},
              {static_cast<SDL_Keymod>(KMOD_LCTRL | KMOD_RALT), {.ctrl = true, .alt = true}},
              {static_cast<SDL_Keymod>(KMOD_LCTRL | KMOD_LGUI), {.ctrl = true, .win = true}}};
  for (const auto& key : keys) {
    for (const auto& h : held) {
      EXPECT_EQ(WindowKeyOfVirtualKey(key.win, h.win), WindowKeyOf(key.sdl, h.sdl))
          << key.sdl << " with " << h.sdl;
    }
  }
}

TEST(WindowKeys, EveryCharacterOfTheFirstPlaneTypesTheSameBytes) {
  for (char32_t c = 1; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;  // the halves of surrogate pairs
    Utf16Reader reader;
    ASSERT_EQ(BytesOfCharUnit(reader, static_cast<char16_t>(c)), BytesOfText(Utf8Of(c)))
        << "U+" << std::hex << static_cast<unsigned>(c);
  }
}

}  // namespace
}  // namespace sl
