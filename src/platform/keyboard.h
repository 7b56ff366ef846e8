// The keyboard: one character per read; an extended key is 0 followed by its scan code. The
// names of the keys, shared by the key scripts and both backends.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sl {

constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kTab = 9;
constexpr std::uint8_t kReturn = 13;
constexpr std::uint8_t kEsc = 27;
// Ctrl+Z and Ctrl+Y: take back the last change, and do it again.
constexpr std::uint8_t kUndo = 26;
constexpr std::uint8_t kRedo = 25;

// Scan codes of the extended keys.
constexpr std::uint8_t kScanUp = 72;
constexpr std::uint8_t kScanDown = 80;
constexpr std::uint8_t kScanLeft = 75;
constexpr std::uint8_t kScanRight = 77;
constexpr std::uint8_t kScanHome = 71;
constexpr std::uint8_t kScanEnd = 79;
constexpr std::uint8_t kScanPgUp = 73;
constexpr std::uint8_t kScanPgDn = 81;
constexpr std::uint8_t kScanIns = 82;
constexpr std::uint8_t kScanDel = 83;
constexpr std::uint8_t kScanF1 = 59;  // F1..F10 are 59..68
constexpr std::uint8_t kScanF2 = 60;
constexpr std::uint8_t kScanF3 = 61;

// The mouse, as extended keys of scan codes no key has: a click and a double click (where in
// the picture, ClickPosition tells), and the wheel turned a step (with Shift, or sideways: left
// and right). No input field takes them and no command acts on them but the map's cursor. A
// double click is the second click of two in quick succession, after the first as a click.
constexpr std::uint8_t kScanClick = 0xF0;
constexpr std::uint8_t kScanDoubleClick = 0xF1;
constexpr std::uint8_t kScanWheelUp = 0xF2;
constexpr std::uint8_t kScanWheelDown = 0xF3;
constexpr std::uint8_t kScanWheelLeft = 0xF4;
constexpr std::uint8_t kScanWheelRight = 0xF5;

// A key that carries no text, by name, and the bytes it arrives as.
struct NamedKey {
  std::string_view name;
  std::string_view bytes;
};

using namespace std::string_view_literals;

inline constexpr std::array<NamedKey, 28> kNamedKeys = {{
    {"Esc", "\x1b"sv},    {"Ret", "\r"sv},       {"BS", "\b"sv},       {"Tab", "\t"sv},
    {"Space", " "sv},     {"lt", "<"sv},         {"Up", "\0\x48"sv},   {"Down", "\0\x50"sv},
    {"Left", "\0\x4b"sv}, {"Right", "\0\x4d"sv}, {"Home", "\0\x47"sv}, {"End", "\0\x4f"sv},
    {"PgUp", "\0\x49"sv}, {"PgDn", "\0\x51"sv},  {"Ins", "\0\x52"sv},  {"Del", "\0\x53"sv},
    {"F1", "\0\x3b"sv},   {"F2", "\0\x3c"sv},    {"F3", "\0\x3d"sv},   {"F4", "\0\x3e"sv},
    {"F5", "\0\x3f"sv},   {"F6", "\0\x40"sv},    {"F7", "\0\x41"sv},   {"F8", "\0\x42"sv},
    {"F9", "\0\x43"sv},   {"F10", "\0\x44"sv},   {"Undo", "\x1a"sv},   {"Redo", "\x19"sv},
}};

// The bytes of a named key; none for a name that is not in the table.
constexpr std::optional<std::string_view> NamedKeyBytes(std::string_view name) {
  for (const NamedKey& key : kNamedKeys) {
    if (key.name == name) return key.bytes;
  }
  return std::nullopt;
}

// The bytes of the extended key of a scan code.
inline std::string ExtendedKeyBytes(std::uint8_t scan) {
  return std::string{'\0', static_cast<char>(scan)};
}

// A pixel of the 640 x 480 picture.
struct PicturePoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const PicturePoint&, const PicturePoint&) = default;
};

// Where in the picture the last click or double click that ReadKey handed out was.
PicturePoint ClickPosition();

// Blocks until a key byte arrives; the screen is shown while it waits. Throws CloseRequest when
// the window is to be closed and EndSignal when the program was told to end.
std::uint8_t ReadKey();

// Thrown by ReadKey when the game master asks the window to close.
struct CloseRequest {};
// Thrown by ReadKey when the program received a signal to end (SIGTERM, SIGHUP, SIGINT; on
// Windows Ctrl+C, the console closed, log-off or shut-down, see os.h): it cannot ask anything,
// it keeps what is unsaved and ends.
struct EndSignal {
  int signal = 0;
};

// Catches the signals that end the program, so that the next key read reports them.
void CatchEndSignals();
// The signal caught, or 0.
int PendingEndSignal();
// Forgets a caught signal (for tests that send one to themselves).
void ForgetEndSignal();

}  // namespace sl
