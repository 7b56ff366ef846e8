// The key and character messages of the Windows window as the keyboard's bytes: the virtual
// keys of WM_KEYDOWN and WM_SYSKEYDOWN (Return 13, Esc 27, Backspace 8, Tab 9, cursor and
// function keys as 0 and their scan code, Ctrl and a letter as its control character) and the
// UTF-16 units of WM_CHAR (typed text as code page 437), and the keys the window keeps for
// itself. It takes the messages' numbers and
// nothing of Windows, so that it is tested on every system.
#pragma once

#include <string>

#include "platform/window.h"

namespace sl {

// The virtual-key codes of Windows that the key table names, as the messages carry them.
namespace vk {
constexpr unsigned kBack = 0x08;
constexpr unsigned kTab = 0x09;
constexpr unsigned kReturn = 0x0D;
constexpr unsigned kEscape = 0x1B;
constexpr unsigned kPrior = 0x21;  // PgUp
constexpr unsigned kNext = 0x22;   // PgDn
constexpr unsigned kEnd = 0x23;
constexpr unsigned kHome = 0x24;
constexpr unsigned kLeft = 0x25;
constexpr unsigned kUp = 0x26;
constexpr unsigned kRight = 0x27;
constexpr unsigned kDown = 0x28;
constexpr unsigned kInsert = 0x2D;
constexpr unsigned kDelete = 0x2E;
constexpr unsigned kA = 0x41;  // the letters A..Z are 0x41..0x5A
constexpr unsigned kZ = 0x5A;
constexpr unsigned kF1 = 0x70;  // F1..F10 are 0x70..0x79
constexpr unsigned kF4 = 0x73;
constexpr unsigned kF10 = 0x79;
constexpr unsigned kF11 = 0x7A;
constexpr unsigned kAdd = 0x6B;       // the keypad's Plus
constexpr unsigned kSubtract = 0x6D;  // the keypad's Minus
constexpr unsigned kOemPlus = 0xBB;   // the Plus key (German), "=" and Plus (English)
constexpr unsigned kOemMinus = 0xBD;  // the Minus key
}  // namespace vk

// Whether a key message came from the cursor block beside the main keys (the extended bit of
// the message): the keypad's keys without NumLock carry the same virtual keys without it.
enum class Extended { No, Yes };

// The modifier keys held when the key went down.
struct KeyModifiers {
  bool ctrl = false;
  bool alt = false;  // AltGr is Ctrl and Alt together
  bool win = false;
};

// The bytes of a key that carries no text; empty for keys that come as characters or not at
// all, and for Alt+F4, which the system turns into the close button.
std::string BytesOfVirtualKey(unsigned virtualKey, Extended extended, KeyModifiers held = {});

// Whether a key is one the window handles itself (zoom, full screen), and which.
WindowKey WindowKeyOfVirtualKey(unsigned virtualKey, KeyModifiers held = {});

// The characters of WM_CHAR, one UTF-16 unit at a time: the first half of a surrogate pair is
// kept until its second half comes.
struct Utf16Reader {
  char16_t high = 0;
};
// The bytes of one unit; characters outside code page 437 and control characters (those keys
// come through the key table) are dropped.
std::string BytesOfCharUnit(Utf16Reader& reader, char16_t unit);

}  // namespace sl
