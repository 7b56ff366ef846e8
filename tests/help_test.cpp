// Tests of the boxes over the map: every mode's help fits the screen and names exactly the keys
// of the mode, and the colours by owner name each owner by its realm.
#include "screen/help.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "modes/map_views.h"
#include "platform/keyboard.h"
#include "platform/text.h"
#include "support/world_builder.h"

namespace sl {
namespace {

World& world = test::TestWorld();

constexpr HelpMode kAllHelps[] = {HelpMode::Terrain, HelpMode::Political, HelpMode::Copy,
                                  HelpMode::Editor};

// What the screen's font shows of a German text: printable ASCII and the seven letters of
// the text field; a literal left in UTF-8 (without _cp) has other bytes.
bool ShowsAsGerman(std::string_view text) {
  for (const char ch : text) {
    const auto c = static_cast<std::uint8_t>(ch);
    if (c >= 32 && c < 127) continue;
    if (c != 129 && c != 132 && c != 142 && c != 148 && c != 153 && c != 154 && c != 225) {
      return false;
    }
  }
  return true;
}

TEST(Help, EveryLineFitsTheBoxAndTheScreensFontOnEitherMap) {
  test::FreshWorld();
  Spieler& longest = test::AddPlayer("Annabella Maier", "Großnordmarkien"_cp);  // 15 each
  world.AktiverSpieler = &longest;
  for (const HelpMode mode : kAllHelps) {
    for (const Spieler* mapOf : std::vector<const Spieler*>{nullptr, &longest}) {
      const std::vector<HelpLine> lines = HelpLinesFor(mode, mapOf);
      EXPECT_LE(lines.size(), kHelpLines);
      for (const HelpLine& line : lines) {
        EXPECT_LE(line.keys.size(), kHelpKeysWidth) << line.keys;
        EXPECT_LE(line.does.size(), kHelpTextWidth) << line.does;
        EXPECT_TRUE(ShowsAsGerman(line.keys) && ShowsAsGerman(line.does)) << line.does;
      }
      const std::string title = HelpTitle(world, mode, mapOf);
      EXPECT_LE(title.size(), kHelpKeysWidth + 1 + kHelpTextWidth) << title;
      EXPECT_TRUE(ShowsAsGerman(title)) << title;
    }
  }
  EXPECT_TRUE(ShowsAsGerman(kStartHint));
  EXPECT_LE(kStartHint.size(), 78u);
}

// The keys a line of the help is about, as the views read them (upper case, with the mark).
std::vector<ViewKey> KeysOf(std::string_view label) {
  // The mouse moves the cursor as the arrows do; a double click is a click and Return.
  if (label == "Pfeile, Maus") {
    return {{kScanUp, true}, {kScanDown, true}, {kScanLeft, true}, {kScanRight, true}};
  }
  if (label == "Return" || label == "Doppelklick") return {{kReturn, false}};
  if (label == "Esc, dann J") return {{kEsc, false}};
  if (label == "Strg+Z") return {{kUndo, false}};
  if (label == "Strg+Y") return {{kRedo, false}};
  if (label == "F1") return {{kScanF1, true}};
  if (label == "F2") return {{kScanF2, true}};
  if (label == "F3") return {{kScanF3, true}};
  if (label.size() == 1) return {{static_cast<std::uint8_t>(label[0]), false}};
  return {};
}

// The help of a view or of the copy mode names every key that has a command there, and no key
// that has none: a command added without its line, or a line copied into the wrong mode's
// table, fails here.
TEST(Help, NamesEveryCommandOfItsModeAndNoOther) {
  const struct {
    CursorMode mode;
    HelpMode help;
  } cases[] = {{CursorMode::Terrain, HelpMode::Terrain},
               {CursorMode::Political, HelpMode::Political},
               {CursorMode::Copy, HelpMode::Copy}};
  for (const auto& c : cases) {
    std::vector<std::pair<std::uint8_t, bool>> named;
    for (const HelpLine& line : HelpTable(c.help)) {
      if (line.keys.empty()) continue;  // a line of explanation
      const std::vector<ViewKey> keys = KeysOf(line.keys);
      ASSERT_FALSE(keys.empty()) << "no keys known for " << line.keys;
      for (const ViewKey& key : keys) {
        EXPECT_TRUE(HasCommand(c.mode, key)) << "no command: " << line.keys;
        named.emplace_back(key.key, key.extended);
      }
    }
    // Every plain key as the views read it, and the extended keys that are keys of their own
    // (the others are the scan codes of plain commands).
    std::vector<ViewKey> all;
    for (int k = 0; k < 256; ++k) {
      if (k >= 'a' && k <= 'z') continue;
      all.push_back({static_cast<std::uint8_t>(k), false});
    }
    for (const std::uint8_t scan :
         {kScanUp, kScanDown, kScanLeft, kScanRight, kScanF1, kScanF2, kScanF3}) {
      all.push_back({scan, true});
    }
    for (const ViewKey& key : all) {
      if (!HasCommand(c.mode, key)) continue;
      EXPECT_NE(std::find(named.begin(), named.end(), std::pair{key.key, key.extended}),
                named.end())
          << "no line of the help for key " << int(key.key) << (key.extended ? " (extended)" : "");
    }
    // F1, F2 and F3 come as extended keys only: ";", "<" and "=", their scan codes, stay no
    // commands.
    EXPECT_FALSE(HasCommand(c.mode, {';', false}));
    EXPECT_FALSE(HasCommand(c.mode, {'<', false}));
    EXPECT_FALSE(HasCommand(c.mode, {'=', false}));
  }
}

TEST(Help, TheWorldAndAPlayersMapEachGetTheirOwnSaveLoadAndSwitchLines) {
  test::FreshWorld();
  const Spieler& anna = test::AddPlayer("Anna", "Nordmark");
  const auto saveLine = [](const std::vector<HelpLine>& lines) {
    std::vector<std::string> texts;
    for (const HelpLine& line : lines) {
      if (line.keys == "\\" || line.keys == "S") texts.emplace_back(line.does);
    }
    return texts;
  };
  EXPECT_EQ(saveLine(HelpLinesFor(HelpMode::Copy, nullptr)),
            (std::vector<std::string>{"Karte des aktiven Spielers zeigen",
                                      "speichern: QAMObjek.dat und QAMSpiel.dat"}));
  EXPECT_EQ(saveLine(HelpLinesFor(HelpMode::Copy, &anna)),
            (std::vector<std::string>{std::string("zurück zur Welt"_cp),
                                      "speichern: nur die Karte des Spielers, <Reich>.dat"}));
}

// Each owner by number and realm: the players' numbers all, the owners of the map's fields
// beyond them (a field of water or unknown shows no owner), a number named like a realm
// belonging to that realm, as everywhere.
TEST(OwnerColours, NameEveryPlayersNumberAndEveryOtherOwnerOfTheMap) {
  test::FreshWorld();
  test::AddPlayer("Anna", "Nordmark");
  test::AddPlayer("", "Ostmark");                             // no name, none in brackets
  test::AddPlayer("Bartholomäus X"_cp, "Großherzogtum"_cp);   // 34 characters with the name
  test::AddPlayer("Bartholomäus Xy"_cp, "Nordherzogtum"_cp);  // 35: the name is left out
  test::AddPlayer("Gustav", "9");
  const auto owned = [](int x, std::int16_t typ, std::uint8_t owner) {
    test::MasterFeld(x, 1).Typ = typ;
    test::MasterFeld(x, 1).Besitz = owner;
  };
  owned(1, 2, 200);  // no realm
  owned(2, 2, 9);    // beyond the five players: the realm named "9"
  owned(3, 1, 100);  // water: no owner's colour
  owned(4, 2, 2);    // a player's number, once only
  owned(5, 2, 0);    // the masterless
  std::vector<std::string> shown;
  std::vector<int> colours;
  for (const OwnerColourEntry& e : OwnerColours(world, world.Master)) {
    shown.push_back(Utf8FromCp437(e.text));
    colours.push_back(e.colour);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "Wasser, Terra Inkognita", "  0 herrenlos", "  1 Nordmark (Anna)",
                       "  2 Ostmark", "  3 Großherzogtum (Bartholomäus X)", "  4 Nordherzogtum",
                       "  5 9 (Gustav)", "  9 9 (Gustav)", "200 kein Reich"}));
  EXPECT_EQ(colours, (std::vector<int>{0, 15, 1, 2, 3, 4, 5, 9, 5}));
}

TEST(OwnerColours, AsManyAsTwoColumnsHoldAreShownAndTheRestCounted) {
  const auto entries = [](std::size_t n) {
    return std::vector<OwnerColourEntry>(n, OwnerColourEntry{1, "x"});
  };
  EXPECT_EQ(LegendShown(entries(2 * kHelpLines)).size(), 2 * kHelpLines);
  const std::vector<OwnerColourEntry> cut = LegendShown(entries(2 * kHelpLines + 1));
  ASSERT_EQ(cut.size(), 2 * kHelpLines);
  EXPECT_EQ(cut.back().text, "und 2 weitere");
  EXPECT_EQ(cut.back().colour, -1);  // no swatch
  EXPECT_EQ(cut[cut.size() - 2].text, "x");
}

}  // namespace
}  // namespace sl
