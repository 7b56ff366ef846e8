// Tests of the creation menu (what each choice makes, what makes nothing, the menu texts and
// where it reads) and of the dialogue that adds a new player.
#include "editing/creation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/font.h"
#include "platform/headless/headless.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "support/world_builder.h"
#include "world/spielfeld.h"

namespace sl {
namespace {

// The world (and history) these tests build and work on.
World& world = test::TestWorld();
// Only the player dialogue takes the history; CreateObjekt is given the world alone.
History& history = test::TestHistory();

constexpr int Top(int line) {
  return 364 + 15 * line;
}

using test::LogFrom;

// x is in pixels, but line counts text lines from 1, so Top must not be applied to it.
std::string Entry(int x, int line, std::string_view text) {
  return test::LogEntry(x, line, text);
}

// What ClearStatusLines leaves in the log: the empty text on lines 1 to 8.
std::vector<std::string> Cleared() {
  std::vector<std::string> log;
  for (int line = 1; line <= 8; ++line) log.push_back(Entry(5, line, ""));
  return log;
}

// All tests share one global world, so it is renewed before each test; Objekte or players left by
// an earlier test would otherwise change what the next one finds.
class Creation : public testing::Test {
 protected:
  void SetUp() override { test::FreshWorld(); }

  // Queues the whole script first, then runs the menu, which takes its input from that queue.
  // Returns null when the menu made nothing. The script must answer every prompt that is reached:
  // if the keys run out, ProgramEnd is thrown instead of a result being returned.
  static Objekt* Create(std::string_view keys) {
    test::Keys(keys);
    return CreateObjekt(world);
  }
};

// One row of the table: a key script and what it must yield. ids is the joined form from JoinIds,
// with a bar after each ID, the last one included.
struct Made {
  const char* keys;
  std::int16_t typ;
  std::string_view ids;
  std::int16_t anzahl, wert;
};

// GoogleTest finds this by argument-dependent lookup and names a failing row by its key script
// instead of dumping its bytes. It has to stay in the namespace of Made to be found.
void PrintTo(const Made& made, std::ostream* out) {
  *out << made.keys;
}

// Creation already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class EachChoice : public Creation, public testing::WithParamInterface<Made> {};

TEST_P(EachChoice, MakesAFreshObjektWithTheTypIdsCountAndValueOfItsKind) {
  const Made c = GetParam();
  const Objekt* o = Create(c.keys);
  // Must be an ASSERT: the checks below dereference o.
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(ScriptedKeysLeft(), 0u);  // choices 3, 5 and 6 ask no number
  EXPECT_EQ(o->Typ, c.typ);
  EXPECT_EQ(JoinIds(o->Ids), c.ids);
  EXPECT_EQ(o->Anzahl, c.anzahl);
  EXPECT_EQ(o->Wert, c.wert);
  // The new Objekt comes back unattached: position 0,0, no owner, no parent and no contents.
  // Putting it on a field is not the menu's work.
  EXPECT_EQ(o->x, 0);
  EXPECT_EQ(o->y, 0);
  EXPECT_EQ(o->Besitz, 0);
  EXPECT_EQ(o->parent, nullptr);
  EXPECT_EQ(o->Inhalt, nullptr);
  EXPECT_EQ(o->Name, "unbenannt");
}

// For buildings, troops and trade cards Typ is the second number typed; choices 3, 5 and 6 leave
// it 0. The IDs here have at most eight characters, so Hauptstadt gives Hauptsta. Card 36 is
// listed besides 1 and 7 because its value is 600, not 3000.
INSTANTIATE_TEST_SUITE_P(
    Creation, EachChoice,
    testing::Values(Made{"1<Ret>1<Ret>", 1, "Hauptsta|Gebäude|"_cp, 0, 0},
                    Made{"1<Ret>6<Ret>", 6, "Forschun|Gebäude|"_cp, 0, 0},
                    Made{"2<Ret>1<Ret>", 1, "Herrsche|Person|Truppe|", 0, 0},
                    Made{"2<Ret>7<Ret>", 7, "Gefangen|Truppe|", 0, 0},
                    Made{"2<Ret>8<Ret>", 8, "Siedler|Truppe|", 0, 0},
                    Made{"2<Ret>9<Ret>", 9, "Heerführ|Person|Truppe|"_cp, 0, 0},
                    Made{"2<Ret>11<Ret>", 11, "Spion|Person|Truppe|", 0, 0},
                    Made{"2<Ret>13<Ret>", 13, "Archeolo|Person|Truppe|", 0, 0},
                    Made{"3<Ret>", 0, "Geld|Tragbar|", 0, 1},
                    Made{"4<Ret>1<Ret>", 1, "Ocker|Handkart|Tragbar|", 1, 3000},
                    Made{"4<Ret>7<Ret>", 7, "Körbe|Handkart|Tragbar|"_cp, 1, 3000},
                    Made{"4<Ret>36<Ret>", 36, "Schmuck|Handkart|Tragbar|", 1, 600},
                    Made{"5<Ret>", 0, "Tarnung|Hidden|", 0, 0},
                    Made{"6<Ret>", 0, "Wahlding|", 0, 0}));

// The scripts try both ends of each range: 0 and 7 for the main menu and the buildings, 0 and 14
// for troops, 0 and 37 for trade cards. They also try an empty entry, and Esc after digits were
// typed, which drops the number.
TEST_F(Creation, AChoiceOrNumberOutsideTheMenuMakesNothing) {
  const std::size_t freeBefore = StoreTotalFree();
  for (const char* keys :
       {"0<Ret>", "<Ret>", "<Esc>", "7<Ret>", "99<Ret>", "1<Ret>0<Ret>", "1<Ret>7<Ret>",
        "1<Ret><Esc>", "2<Ret>0<Ret>", "2<Ret>14<Ret>", "2<Ret>11<Esc>", "4<Ret>0<Ret>",
        "4<Ret>37<Ret>", "4<Ret><Ret>", "3<Esc>"}) {
    EXPECT_EQ(Create(keys), nullptr) << keys;
    // Shows that the script got as far as intended: with "1<Ret>7<Ret>", leftover keys would mean
    // the building prompt was never reached.
    EXPECT_EQ(ScriptedKeysLeft(), 0u) << keys;
  }
  EXPECT_EQ(StoreTotalFree(), freeBefore);  // nothing was allocated on the way
}

TEST_F(Creation, ObjekteMadeAlikeShareOneIdList) {
  const Objekt* first = Create("3<Ret>");
  const Objekt* second = Create("3<Ret>");
  const Objekt* burg = Create("1<Ret>4<Ret>");
  const Objekt* again = Create("1<Ret>4<Ret>");
  ASSERT_TRUE(first && second && burg && again);
  EXPECT_EQ(first->Ids, second->Ids);
  EXPECT_EQ(burg->Ids, again->Ids);
  // Without this check, a single list handed out for every kind would pass the two above.
  EXPECT_NE(first->Ids, burg->Ids);
}

TEST_F(Creation, TheMenusClearTheLinesAndReadRightOfTheirPrompt) {
  const std::string_view ask = "Was soll hinzugefügt werden?"_cp;
  const std::vector<std::string> clear = Cleared();
  const std::vector<std::string> menu = {
      Entry(5, 1, ask), Entry(5, 2, "1-Aufbauten  2-Armee  3-Geld  4-Handelskarte 5-Tarnung"),
      Entry(5, 3, "6-Benutzer definiertes"), Entry(5, 7, ">")};
  const std::vector<std::string> buildings = {
      Entry(5, 1, ask),
      Entry(5, 2, "1-Haupstadt  2-Stadt  3-Dorf  4-Burg  5-Dipi-Schule  6-Forschungsinstitut"),
      Entry(5, 7, ">")};
  const std::vector<std::string> troops = {
      Entry(5, 1, ask),
      Entry(5, 2, "1-Herrscher 2-Krieger  3-Reiter  4-Schiffe  5-Sklaven  6-Pferde  7-Gefangene"),
      Entry(5, 3, "8-Siedler 9-Heerführer  10-Zauberer  11-Spion  12-Diplomat  13-Archeologe"_cp),
      Entry(5, 7, ">")};
  const std::vector<std::string> cards = {Entry(5, 1, "Handelskarte Typ-Nr?"), Entry(5, 3, ">")};

  // Each log is the exact sequence of texts drawn. For "2<Ret>12<Ret>" that is 8 cleared lines, 4
  // menu texts, the echoed 2, 8 cleared lines, 4 troop texts and the echoed 1 and 2: 27 entries.
  // Each typed character is an entry of its own, 10 pixels right of the one before.
  const struct {
    const char* keys;
    std::vector<std::vector<std::string>> log;  // in pieces
  } cases[] = {
      {"1<Ret>5<Ret>", {clear, menu, {Entry(10, 7, "1")}, clear, buildings, {Entry(10, 7, "5")}}},
      {"2<Ret>12<Ret>",
       {clear, menu, {Entry(10, 7, "2")}, clear, troops, {Entry(10, 7, "1"), Entry(20, 7, "2")}}},
      {"4<Ret>36<Ret>",
       {clear, menu, {Entry(10, 7, "4")}, clear, cards, {Entry(14, 3, "3"), Entry(24, 3, "6")}}},
      {"6<Ret>", {clear, menu, {Entry(10, 7, "6")}}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> expected;
    for (const auto& piece : c.log) expected.insert(expected.end(), piece.begin(), piece.end());
    // LogFrom(0) returns the log from its start, so the entries of the previous case have to go
    // first.
    ClearTextLog();
    ASSERT_NE(Create(c.keys), nullptr) << c.keys;
    EXPECT_EQ(LogFrom(0), expected) << c.keys;  // nothing is cleared at the end
  }
}

TEST_F(Creation, TheLongestMenuLineIsDrawnWholeWithinTheScreen) {
  // 76 characters: the last one ends at x 612, left of the right edge at 639.
  const std::string line =
      "1-Herrscher 2-Krieger  3-Reiter  4-Schiffe  5-Sklaven  6-Pferde  7-Gefangene";
  // The pixels right of the text are compared with 0 below, so nothing drawn earlier may remain
  // there.
  ClearScreen();
  test::Keys("2<Ret>");
  EXPECT_THROW(CreateObjekt(world), ProgramEnd);  // the troop menu waits for its number
  ASSERT_TRUE(test::WasDrawn(5, Top(2), line));
  // 5 + 8 * 75 = 605, so the last glyph covers columns 605 to 612.
  const int lastX = 5 + 8 * static_cast<int>(line.size() - 1);
  // The cast keeps a character above 127 from becoming a negative index where char is signed.
  const auto& glyph = kFont8x8[static_cast<unsigned char>(line.back())];
  for (int row = 0; row < 8; ++row) {
    for (int col = 0; col < 8; ++col) {
      // The highest bit of a glyph row is its leftmost pixel: col 0 tests 0x80, col 7 tests 0x01.
      const bool set = (glyph[static_cast<std::size_t>(row)] & (0x80u >> col)) != 0;
      EXPECT_EQ(PixelAt(lastX + col, Top(2) + row), set ? 15 : 0) << col << "," << row;
    }
    for (int x = lastX + 8; x <= MaxX(); ++x) EXPECT_EQ(PixelAt(x, Top(2) + row), 0) << x;
  }
}

// New players -------------------------------------------------------------------------------

class NewSpieler : public testing::Test {
 protected:
  void SetUp() override { test::FreshWorld(); }

  static void Add(std::string_view keys) {
    test::Keys(keys);
    AddSpieler(world, history);
  }

  // Follows the next links, so index 0 is player number 1. The pointers are good only until the
  // world is renewed; collect them again after FreshWorld.
  static std::vector<const Spieler*> Players() {
    std::vector<const Spieler*> players;
    for (const Spieler* s = world.SpielerList; s != nullptr; s = s->next) players.push_back(s);
    return players;
  }
};

TEST_F(NewSpieler, ANewPlayerGetsAFreshSpielfeldOfItsOwn) {
  Add("Anna<Ret>Nord<Ret>");
  ASSERT_EQ(Players().size(), 1u);
  const Spieler& anna = *world.SpielerList;
  EXPECT_EQ(anna.Name, "Anna");
  EXPECT_EQ(anna.Reich, "Nord");
  EXPECT_EQ(anna.next, nullptr);
  EXPECT_EQ(ScriptedKeysLeft(), 0u);
  int fields = 0;
  for (int x = 1; x <= kColumns; ++x) {
    for (int y = 1; y <= kRows; ++y) {
      const Objekt* feld = anna.spielfeld.at(x, y);
      ASSERT_NE(feld, nullptr) << x << "," << y;
      // The player's map must have Objekte of its own; sharing the Master's would let a change to
      // one map show in the other.
      EXPECT_NE(feld, world.Master.at(x, y));
      EXPECT_EQ(feld->x, x);
      EXPECT_EQ(feld->y, y);
      EXPECT_EQ(feld->Typ, 0);
      EXPECT_EQ(feld->Inhalt, nullptr);
      EXPECT_EQ(feld->Name, "unbenannt");
      EXPECT_EQ(feld->Ids, world.Master.at(1, 1)->Ids);  // the pooled list Feld
      ++fields;
    }
  }
  // 43 columns times 25 rows.
  EXPECT_EQ(fields, 1075);
}

// A realm names the player's files: one that would name the game's files or another player's,
// or none, or one that loses a character typed, is refused with the reason and asked for
// again; Esc at the realm adds nobody.
TEST_F(NewSpieler, ARealmThatCannotNameFilesOfItsOwnIsAskedForAgain) {
  // In the rows with a refusal the script goes on with an acceptable realm, which proves that the
  // prompt came back without asking for the name again.
  const struct {
    const char* keys;
    const char* said;   // on line 7, code page 437 as UTF-8
    const char* reich;  // the realm taken, or none
  } cases[] = {
      {"Anna<Ret><Esc>", "Kein Spieler hinzugefügt", nullptr},
      {"Anna<Ret>Nord<Esc>", "Kein Spieler hinzugefügt", nullptr},
      {"Anna<Ret><Ret>Nord<Ret>", "Ein Reich braucht einen Namen", "Nord"},
      {"Anna<Ret>qamobjek<Ret>Nord<Ret>", "Reich \"qamobjek\" hieße wie QAMObjek.dat des Spiels",
       "Nord"},
      {"Anna<Ret>QAMSPIEL<Ret>Nord<Ret>", "Reich \"QAMSPIEL\" hieße wie QAMSpiel.dat des Spiels",
       "Nord"},
      {"Anna<Ret>Statisti<Ret>Nord<Ret>", "Reich \"Statisti\" hieße wie Statisti.txt des Spiels",
       "Nord"},
      {"Anna<Ret>OSTMARK<Ret>Nord<Ret>", "Reich \"OSTMARK\" hieße wie das Reich Ostmark", "Nord"},
      {"Anna<Ret>Nord.mark<Ret>Nordmark<Ret>",
       "Das Zeichen . kann ein Reich nicht haben, es fiele weg", "Nordmark"},
      {"Anna<Ret>Ost\"Reich<Ret>Nord<Ret>",
       "Reich \"Ost\"Reich\": das Zeichen \" geht in keinen Dateinamen", "Nord"},
      {"Anna<Ret>Nord <Ret>Nord<Ret>",
       "Reich \"Nord \" endet mit Leerzeichen oder Punkt, das fiele im Dateinamen weg", "Nord"},
      {"Anna<Ret>nul<Ret>Nord<Ret>", "Reich \"nul\" ist ein Gerätename, kein Dateiname", "Nord"},
  };
  for (const auto& c : cases) {
    // SetUp runs once for the whole test, not per row, so each row renews the world itself. Olaf's
    // realm Ostmark is what the row with OSTMARK collides with, whatever the case of the letters.
    test::FreshWorld();
    test::AddPlayer("Olaf", "Ostmark");
    ClearTextLog();
    Add(c.keys);
    const std::vector<const Spieler*> players = Players();
    EXPECT_TRUE(test::WasDrawn(5, Top(7), *Cp437FromUtf8(c.said))) << c.keys;
    EXPECT_EQ(ScriptedKeysLeft(), 0u) << c.keys;
    if (c.reich == nullptr) {
      // Only Olaf is left.
      EXPECT_EQ(players.size(), 1u) << c.keys;
    } else {
      ASSERT_EQ(players.size(), 2u) << c.keys;
      EXPECT_EQ(players[1]->Reich, c.reich) << c.keys;
      // The refusal gives way to the word about the player added.
      EXPECT_EQ(test::LastTextAt(5, Top(7)), "Spieler 2: " + std::string(c.reich) + " (Besitzer 2)")
          << c.keys;
    }
  }
}

TEST_F(NewSpieler, AnEmptyNameAddsNothingAndAsksForNoRealm) {
  const std::size_t freeBefore = StoreTotalFree();
  // The last script types a name and erases it again, which has to count as empty; "Anna<Esc>"
  // drops a name already typed.
  for (const char* keys : {"<Ret>", "<Esc>", "Anna<Esc>", "Ann<BS><BS><BS><Ret>"}) {
    // Needed for the check on "Reich>", which must see the texts of this script alone.
    ClearTextLog();
    Add(keys);
    EXPECT_EQ(world.SpielerList, nullptr) << keys;
    EXPECT_EQ(ScriptedKeysLeft(), 0u) << keys;
    EXPECT_FALSE(test::WasDrawn(5, Top(3), "Reich>")) << keys;
    // \x81 is ü in code page 437. The escape ends there because g is no hexadecimal digit; a
    // letter from a to f would be read as part of it.
    EXPECT_EQ(test::LastTextAt(5, Top(7)), "Kein Spieler hinzugef\x81gt") << keys;
  }
  EXPECT_EQ(StoreTotalFree(), freeBefore);
}

TEST_F(NewSpieler, TheThirdPlayerAddedIsNumberThreeAndTheActivePlayerStays) {
  Spieler& aktiv = test::AddPlayer("Erik", "Ost");
  world.AktiverSpieler = &aktiv;
  Add("Anna<Ret>Nord<Ret>");
  Add("Bert<Ret>West<Ret>");
  const std::vector<const Spieler*> players = Players();
  ASSERT_EQ(players.size(), 3u);
  EXPECT_EQ(players[0], &aktiv);
  EXPECT_EQ(players[2]->Name, "Bert");
  // Numbers count from 1 in list order, so number 3 is index 2.
  EXPECT_EQ(SpielerByNumber(world, 3), players[2]);
  EXPECT_EQ(OwnerLabel(world, 3), "West");
  EXPECT_EQ(OwnerLabel(world, 2), "Nord");
  EXPECT_EQ(world.AktiverSpieler, &aktiv);

  // With no active player, adding one must not choose it either.
  world.AktiverSpieler = nullptr;
  Add("Cora<Ret>Sued<Ret>");
  EXPECT_EQ(world.AktiverSpieler, nullptr);
  EXPECT_EQ(OwnerLabel(world, 4), "Sued");
}

// The word after a new player: its number for "?" and the owner number of its realm, which
// is a byte: the 256th player has none.
TEST_F(NewSpieler, TheWordAfterANewPlayerSaysItsNumberAndOwnerNumber) {
  // The rows stand on both sides of the limit: with 254 players before, the new one gets 255, the
  // largest value of a byte; with 255 before, it is the 256th and gets no owner number, though it
  // still joins.
  const struct {
    int before;  // players there already
    const char* said;
  } cases[] = {
      {0, "Spieler 1: West (Besitzer 1)"},
      {4, "Spieler 5: West (Besitzer 5)"},
      {254, "Spieler 255: West (Besitzer 255)"},
      {255, "Spieler 256: West (ohne Besitzernummer)"},
  };
  for (const auto& c : cases) {
    test::FreshWorld();
    // The realms R0, R1 and so on differ from each other and from West, so the dialogue has no
    // clash to refuse.
    for (int i = 0; i < c.before; ++i) test::AddPlayer("P", "R" + std::to_string(i));
    Add("Wilma<Ret>West<Ret>");
    EXPECT_EQ(test::LastTextAt(5, Top(7)), c.said) << c.before;
  }
}

TEST_F(NewSpieler, TheDialogueClearsTheLinesAndReadsAtFortyFiveAndFiftyFive) {
  Add("Al<Ret>Ost<Ret>");
  // The log starts with the 8 cleared lines; the 9 entries added below follow in the order they
  // are drawn, each typed letter on its own.
  std::vector<std::string> expected = Cleared();
  for (const std::string& entry :
       {Entry(5, 1, "Neuen Spieler hinzufügen"_cp), Entry(5, 2, "Name>"), Entry(45, 2, "A"),
        Entry(55, 2, "l"), Entry(5, 3, "Reich>"), Entry(55, 3, "O"), Entry(65, 3, "s"),
        Entry(75, 3, "t"), Entry(5, 7, "Spieler 1: Ost (Besitzer 1)")}) {
    expected.push_back(entry);
  }
  EXPECT_EQ(LogFrom(0), expected);  // nothing is cleared at the end, the word is said
  ASSERT_NE(world.SpielerList, nullptr);
  EXPECT_EQ(world.SpielerList->Reich, "Ost");
}

}  // namespace
}  // namespace sl
