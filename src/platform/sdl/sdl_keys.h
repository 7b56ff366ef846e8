// SDL's key and text events as the keyboard's bytes: Return 13, Esc 27, Backspace 8, Tab 9,
// cursor and function keys as 0 and their scan code, Ctrl and a letter as its control
// character, typed text as code page 437; and the keys the window keeps for itself.
#pragma once

#include <SDL_keyboard.h>
#include <SDL_keycode.h>

#include <string>
#include <string_view>

#include "platform/window.h"

namespace sl {

// The bytes of a key that carries no text; empty for keys that come as text or not at all.
std::string BytesOfKey(SDL_Keycode key, SDL_Keymod mod = KMOD_NONE);
// The bytes of typed text (UTF-8); characters outside code page 437 are dropped.
std::string BytesOfText(std::string_view utf8);
// Whether a key is one the window handles itself (zoom, full screen), and which.
WindowKey WindowKeyOf(SDL_Keycode key, SDL_Keymod mod = KMOD_NONE);

}  // namespace sl
