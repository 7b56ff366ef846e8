// The key table of the window backend.
#include "platform/sdl/sdl_keys.h"

#include <array>

#include "platform/text.h"

namespace sl {

namespace {

struct KeyBytes {
  SDL_Keycode key;
  std::uint8_t byte;  // 0: an extended key, the scan code follows
  std::uint8_t scan;
};

constexpr std::array<KeyBytes, 25> kKeyTable = {{
    {SDLK_RETURN, 13, 0},   {SDLK_KP_ENTER, 13, 0}, {SDLK_ESCAPE, 27, 0}, {SDLK_BACKSPACE, 8, 0},
    {SDLK_TAB, 9, 0},       {SDLK_UP, 0, 72},       {SDLK_DOWN, 0, 80},   {SDLK_LEFT, 0, 75},
    {SDLK_RIGHT, 0, 77},    {SDLK_HOME, 0, 71},     {SDLK_END, 0, 79},    {SDLK_PAGEUP, 0, 73},
    {SDLK_PAGEDOWN, 0, 81}, {SDLK_INSERT, 0, 82},   {SDLK_DELETE, 0, 83}, {SDLK_F1, 0, 59},
    {SDLK_F2, 0, 60},       {SDLK_F3, 0, 61},       {SDLK_F4, 0, 62},     {SDLK_F5, 0, 63},
    {SDLK_F6, 0, 64},       {SDLK_F7, 0, 65},       {SDLK_F8, 0, 66},     {SDLK_F9, 0, 67},
    {SDLK_F10, 0, 68},
}};

}  // namespace

std::string BytesOfKey(SDL_Keycode key) {
  for (const KeyBytes& entry : kKeyTable) {
    if (entry.key != key) continue;
    std::string bytes(1, static_cast<char>(entry.byte));
    if (entry.byte == 0) bytes.push_back(static_cast<char>(entry.scan));
    return bytes;
  }
  return {};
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
