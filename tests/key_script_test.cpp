// Tests of the key scripts the runner and the tests are driven by.
#include "platform/headless/key_script.h"

#include <gtest/gtest.h>

#include "platform/keyboard.h"

namespace sl {
namespace {

TEST(ParseKeyScript, CharactersNamedKeysAndBytes) {
  const struct {
    const char* script;
    std::string keys;
  } cases[] = {
      {"abc", "abc"},
      {"a\nb\r\nc", "abc"},  // line breaks are ignored
      {"ü?Ä", "\x81?\x8e"},
      {"<Esc><Ret><BS><Tab><Space><lt>", "\x1b\r\b\t <"},
      {"<Up><Down><Left><Right>", std::string("\0H\0P\0K\0M", 8)},
      {"<Home><End><PgUp><PgDn><Ins><Del>", std::string("\0G\0O\0I\0Q\0R\0S", 12)},
      {"<F1><F5><F10>", std::string("\0;\0?\0D", 6)},
      {"<#0><#7><#255>", std::string("\0\x07\xff", 3)},
      {"<Undo><Redo>", "\x1a\x19"},  // Ctrl+Z and Ctrl+Y
      {"x>y", "x>y"},                // a lone ">" is a key of its own
      {"\xEF\xBB\xBF"
       "ab",
       "ab"},  // a byte order mark in front is no key
  };
  for (const auto& c : cases) {
    std::string error;
    const auto keys = ParseKeyScript(c.script, error);
    ASSERT_TRUE(keys.has_value()) << c.script << ": " << error;
    EXPECT_EQ(*keys, c.keys) << c.script;
  }
}

TEST(ParseKeyScript, MistakesAreRefusedWithTheirPlace) {
  const struct {
    const char* script;
    const char* where;
  } cases[] = {
      {"ab<Nope>", "Zeile 1, Spalte 3"},
      {"a\n<Esc", "Zeile 2, Spalte 1"},
      {"<Es\nc>", "Zeile 1, Spalte 1"},
      {"€", "Zeile 1, Spalte 1"},
      {"<#256>", "Zeile 1, Spalte 1"},
      {"<#>", "Zeile 1, Spalte 1"},
      {"<#1x>", "Zeile 1, Spalte 1"},
      {"<esc>", "Zeile 1, Spalte 1"},  // names are exact
      // Only in front is it a byte order mark; the columns count from after it.
      {"\xEF\xBB\xBF<Nope>", "Zeile 1, Spalte 1"},
      {"a\xEF\xBB\xBF", "Zeile 1, Spalte 2"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseKeyScript(c.script, error).has_value()) << c.script;
    EXPECT_NE(error.find(c.where), std::string::npos) << c.script << ": " << error;
  }
}

TEST(ParseKeyScript, CloseAsksTheWindowToCloseBetweenTheKeys) {
  std::string error;
  ScriptEvents events;
  const auto keys = ParseKeyScript("*<Close>x<Close><Close>", error, &events);
  ASSERT_TRUE(keys.has_value()) << error;
  EXPECT_EQ(*keys, "*x");
  EXPECT_EQ(events.closes, (std::vector<std::size_t>{1, 2, 2}));
  // Where nobody takes close requests, <Close> is a mistake like any unknown name.
  EXPECT_FALSE(ParseKeyScript("<Close>", error).has_value());
}

TEST(ParseKeyScript, TheMouseIsExtendedKeysAndEachClickKeepsItsPixel) {
  const auto key = [](std::uint8_t scan) { return ExtendedKeyBytes(scan); };
  const struct {
    const char* script;
    std::string keys;
    std::vector<ScriptedClick> clicks;
  } cases[] = {
      {"<Click 0,0>", key(kScanClick), {{1, 0, 0}}},
      {"<Click 639,479>", key(kScanClick), {{1, 639, 479}}},  // the last pixel of the picture
      {"a<Click 77,49>b", "a" + key(kScanClick) + "b", {{2, 77, 49}}},
      // As the window gives it: a click, then the double click at the same place.
      {"<DoubleClick 5,6>", key(kScanClick) + key(kScanDoubleClick), {{1, 5, 6}, {3, 5, 6}}},
      {"<Wheel 1>", key(kScanWheelDown), {}},
      {"<Wheel -2>", key(kScanWheelUp) + key(kScanWheelUp), {}},
      {"<ShiftWheel 1>", key(kScanWheelRight), {}},
      {"<ShiftWheel -1>", key(kScanWheelLeft), {}},
      {"<Wheel 99>",
       [&] {
         std::string all;
         for (int n = 0; n < 99; ++n) all += key(kScanWheelDown);
         return all;
       }(),
       {}},
  };
  for (const auto& c : cases) {
    std::string error;
    ScriptEvents events;
    const auto keys = ParseKeyScript(c.script, error, &events);
    ASSERT_TRUE(keys.has_value()) << c.script << ": " << error;
    EXPECT_EQ(*keys, c.keys) << c.script;
    EXPECT_EQ(events.clicks, c.clicks) << c.script;
  }
  // The wheel needs no window to ask; a click does, to say where it is.
  std::string error;
  EXPECT_TRUE(ParseKeyScript("<Wheel 3>", error).has_value());
  EXPECT_FALSE(ParseKeyScript("<Click 1,2>", error).has_value());
  EXPECT_NE(error.find("<Click 1,2>"), std::string::npos) << error;
}

TEST(ParseKeyScript, AMalformedMouseKeyIsRefusedWithItsName) {
  const char* cases[] = {
      "<Click 640,0>", "<Click 0,480>",  "<Click -1,0>",   "<Click 1>",    "<Click 1,2,3>",
      "<Click a,b>",   "<Click>",        "<Click  1,2>",   "<Click 1, 2>", "<DoubleClick 1>",
      "<Wheel 0>",     "<Wheel 100>",    "<Wheel -100>",   "<Wheel>",      "<Wheel +1>",
      "<Wheel 1 >",    "<ShiftWheel 0>", "<ShiftWheel x>", "<click 1,2>",  "<Wheel 99999999999>",
  };
  for (const char* script : cases) {
    std::string error;
    ScriptEvents events;
    EXPECT_FALSE(ParseKeyScript(script, error, &events).has_value()) << script;
    EXPECT_NE(error.find("Zeile 1, Spalte 1"), std::string::npos) << script << ": " << error;
    EXPECT_NE(error.find(script), std::string::npos) << script << ": " << error;
  }
}

}  // namespace
}  // namespace sl
