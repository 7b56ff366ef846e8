// What a backend provides to the core. Exactly one backend is linked into each program:
// the window (platform/sdl) or the headless frame with a scripted keyboard (platform/headless).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/keyboard.h"

namespace sl {

// Opens the screen; false when no screen can be opened, with the reason in why.
bool BackendOpenScreen(std::string& why);
// Before the screen is opened: the game folder is held by that process, so this program's
// window opens beside the holder's window (when it has one) instead of over it. A backend
// whose windows the system places, or that has none, ignores it.
void BackendOpenBeside(long process);
// Gives the screen back at the end of the program.
void BackendCloseScreen();
// Shows the current frame and blocks until a key byte is there. Throws CloseRequest when the
// window is closed, and EndSignal (keyboard.h) as soon as PendingEndSignal is set.
std::uint8_t BackendReadKey();
// Shows the current frame and lets it stand for a moment before the program goes on (a marker
// that flashes); the headless backend lets no time pass.
void BackendShowForAMoment();
// Where in the picture the last click handed out by BackendReadKey was.
PicturePoint BackendLastClick();
// The title of the window (UTF-8).
void BackendSetTitle(std::string_view utf8);
// Told of every text drawn and of every clear, in order (the headless text log).
void BackendTextDrawn(int x, int y, int colour, std::string_view cp437);
void BackendScreenCleared();
// Whether being told of texts and clears matters to the backend (the headless text log is
// kept): when not, what only tells it of texts again may be left out.
bool BackendHearsTexts();

// Thrown by a backend when the program must end at once with exit code 0: the key script ran
// out while the program waited for a key.
struct ProgramEnd {};

}  // namespace sl
