// Tests of the Windows window's key table: virtual keys and WM_CHAR units as keyboard bytes.
// The virtual-key codes are written as the numbers the messages carry.
#include "platform/win32/win32_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace sl {
namespace {

using namespace std::string_literals;

TEST(BytesOfVirtualKey, NamedAndExtendedKeys) {
  const struct {
    unsigned key;
    Extended extended;
    std::string bytes;
  } cases[] = {
      {0x0D, Extended::No, "\r"},   // Return
      {0x0D, Extended::Yes, "\r"},  // Enter on the keypad
      {0x1B, Extended::No, "\x1b"},  {0x08, Extended::No, "\b"},
      {0x09, Extended::No, "\t"},    {0x26, Extended::Yes, "\0H"s},  // up
      {0x28, Extended::Yes, "\0P"s},                                 // down
      {0x25, Extended::Yes, "\0K"s},                                 // left
      {0x27, Extended::Yes, "\0M"s},                                 // right
      {0x24, Extended::Yes, "\0G"s},                                 // Home
      {0x23, Extended::Yes, "\0O"s},                                 // End
      {0x21, Extended::Yes, "\0I"s},                                 // PgUp
      {0x22, Extended::Yes, "\0Q"s},                                 // PgDn
      {0x2D, Extended::Yes, "\0R"s},                                 // Ins
      {0x2E, Extended::Yes, "\0S"s},                                 // Del
      {0x70, Extended::No, "\0;"s},                                  // F1
      {0x74, Extended::No, "\0?"s},                                  // F5
      {0x79, Extended::No, "\0D"s},  // F10, which Windows sends as WM_SYSKEYDOWN
      {0x7A, Extended::No, ""},      // F11 has no scan code of the keyboard
      {0x26, Extended::No, ""},      // the keypad's 8 without NumLock, as in the SDL window
      {0x2E, Extended::No, ""},      // the keypad's comma without NumLock
      {0x41, Extended::No, ""},      // letters, digits and the space bar come as characters
      {0x31, Extended::No, ""},      {0x20, Extended::No, ""},
      {0x10, Extended::No, ""},  // Shift alone
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BytesOfVirtualKey(c.key, c.extended), c.bytes) << "virtual key " << c.key;
  }
}

TEST(BytesOfVirtualKey, CtrlAndALetterIsItsControlCharacter) {
  EXPECT_EQ(BytesOfVirtualKey(0x5A, Extended::No, {.ctrl = true}), "\x1a");  // Ctrl+Z: undo
  EXPECT_EQ(BytesOfVirtualKey(0x59, Extended::No, {.ctrl = true}), "\x19");  // Ctrl+Y: redo
  EXPECT_EQ(BytesOfVirtualKey(0x41, Extended::No, {.ctrl = true}), "\x01");
  EXPECT_EQ(BytesOfVirtualKey(0x51, Extended::No, {.ctrl = true, .alt = true}), "");  // AltGr+Q
  EXPECT_EQ(BytesOfVirtualKey(0x5A, Extended::No, {.ctrl = true, .win = true}), "");
  EXPECT_EQ(BytesOfVirtualKey(0x5A, Extended::No, {.alt = true}), "");
  EXPECT_EQ(BytesOfVirtualKey(0x31, Extended::No, {.ctrl = true}), "");  // not a letter
  // Modifiers leave the named keys as they are, but Alt+F4 is the system's close key.
  EXPECT_EQ(BytesOfVirtualKey(0x26, Extended::Yes, {.ctrl = true}), "\0H"s);
  EXPECT_EQ(BytesOfVirtualKey(0x73, Extended::No, {.ctrl = true}), "\0>"s);
  EXPECT_EQ(BytesOfVirtualKey(0x73, Extended::No, {.alt = true}), "");
}

std::string Typed(std::u16string_view units) {
  Utf16Reader reader;
  std::string bytes;
  for (const char16_t unit : units) bytes += BytesOfCharUnit(reader, unit);
  return bytes;
}

TEST(BytesOfCharUnit, GermanLettersArriveAsCodePage437) {
  EXPECT_EQ(Typed(u"äöüÄÖÜß"), "\x84\x94\x81\x8e\x99\x9a\xe1");
  EXPECT_EQ(Typed(u"a Z*?<"), "a Z*?<");
  EXPECT_EQ(Typed(u"€x"), "x");  // not in the code page: dropped
}

TEST(BytesOfCharUnit, ControlCharactersComeThroughTheKeyTableOnly) {
  // Return, Esc, Backspace, Tab and Ctrl+Z bring these characters besides their key message.
  EXPECT_EQ(Typed(u"\r\x1b\b\t\x1a\x7f"), "");
}

TEST(BytesOfCharUnit, SurrogatePairsAreOneCharacter) {
  EXPECT_EQ(Typed(u"a\U0001F600b"), "ab");  // outside the code page, no half taken alone
  EXPECT_EQ(Typed(u"\xDC00"
                  u"a"),
            "a");  // a second half without its first
  EXPECT_EQ(Typed(u"\xD83D"
                  u"ä"),
            "\x84");  // a first half without its second
  EXPECT_EQ(Typed(u"\xD83D\xD83D\xDE00ü"), "\x81");
}

TEST(WindowKeyOfVirtualKey, ZoomAndFullScreenAreTheWindowsOwn) {
  const struct {
    unsigned key;
    KeyModifiers held;
    WindowKey is;
  } cases[] = {
      {0x7A, {}, WindowKey::FullScreen},  // F11
      {0x7A, {.ctrl = true}, WindowKey::None},
      {0x0D, {.alt = true}, WindowKey::FullScreen},  // Alt and Return
      {0x0D, {}, WindowKey::None},
      {0x0D, {.ctrl = true, .alt = true}, WindowKey::None},
      {0xBB, {.ctrl = true}, WindowKey::ZoomIn},  // the Plus key
      {0x6B, {.ctrl = true}, WindowKey::ZoomIn},  // the keypad's Plus
      {0xBD, {.ctrl = true}, WindowKey::ZoomOut},
      {0x6D, {.ctrl = true}, WindowKey::ZoomOut},
      {0xBB, {}, WindowKey::None},
      {0xBB, {.ctrl = true, .alt = true}, WindowKey::None},  // AltGr and Plus: "~"
      {0xBD, {.ctrl = true, .win = true}, WindowKey::None},
      {0x5A, {.ctrl = true}, WindowKey::None},  // undo stays a key of the program
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WindowKeyOfVirtualKey(c.key, c.held), c.is) << "virtual key " << c.key;
  }
}

}  // namespace
}  // namespace sl
