// Tests of the object editor: each command key on an Objekt, the child editor, and the names
// of the block of 48 fields that a field named with a number names.
#include "editing/editor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "storage/map_file.h"
#include "support/system.h"
#include "support/world_builder.h"

namespace sl {
namespace {

// The world (and history) these tests build and work on.
World& world = test::TestWorld();
// Each command run by Edit gets this history. A destroyed subtree stays held here until
// ClearHistory, so the tests that count free storage clear it before they compare.
History& history = test::TestHistory();

using test::MasterFeld;
using test::Put;

constexpr int Top(int line) {
  return 364 + 15 * line;
}

std::vector<const Objekt*> ChildrenOf(const Objekt& container) {
  std::vector<const Objekt*> children;
  for (const Objekt* node = container.Inhalt; node != nullptr; node = node->next) {
    children.push_back(node);
  }
  return children;
}

// A chain of Objekte below the container, each inside the one before, `levels` deep; gives
// the innermost (the container itself for none).
Objekt& Nest(Objekt& container, int levels) {
  Objekt* inner = &container;
  for (int level = 0; level < levels; ++level) inner = &Put(*inner, {"Wahlding"});
  return *inner;
}

// How many levels below it the first children of an Objekt reach.
int Depth(const Objekt& objekt) {
  int depth = 0;
  for (const Objekt* o = &objekt; o->Inhalt != nullptr; o = o->Inhalt) ++depth;
  return depth;
}

// What "9" says below the deepest level a load takes.
const std::string kTooDeep =
    std::string("Zu tief verschachtelt: höchstens 1000 Ebenen unter einem Feld"_cp);

// Every field of the Master whose name is no longer the fresh one, by column and row.
std::map<std::pair<int, int>, std::string> RenamedFields() {
  std::map<std::pair<int, int>, std::string> renamed;
  for (int x = 1; x <= kColumns; ++x) {
    for (int y = 1; y <= kRows; ++y) {
      // The whole map is scanned, not just the surroundings of the edited field, so a name written
      // outside the block turns up as an extra entry and fails the comparison.
      if (MasterFeld(x, y).Name != "unbenannt") renamed[{x, y}] = MasterFeld(x, y).Name.str();
    }
  }
  return renamed;
}

// The name a field of the block gets: name, ".", the index in two digits, cut to 15.
std::string BlockName(const std::string& name, int index) {
  // Pads to two digits: index 5 gives "05" and index 48 stays "48".
  const std::string digits = (index < 10 ? "0" : "") + std::to_string(index);
  // The cut falls on the suffix, which stands at the end: 13 characters plus ".23" are 16, so the
  // final 3 is lost, and a name of 15 characters keeps nothing of the suffix.
  return NameText(name + "." + digits).str();
}

using test::LogFrom;

// Takes the line number itself, while LastTextAt and WasDrawn are called with the pixel height
// from Top.
std::string Entry(int x, int line, std::string_view text) {
  return test::LogEntry(x, line, text);
}

// Every test starts from a new world. Tests that loop over cases and need an untouched map call
// FreshWorld again themselves; the others let the changes of earlier passes stand.
class Editor : public testing::Test {
 protected:
  void SetUp() override { test::FreshWorld(); }

  // Runs one command on the Objekt with these keys to come; gives the key as the editor
  // leaves it.
  static std::uint8_t Edit(Objekt& objekt, char command, std::string_view keys) {
    // Keys the command does not read remain and are counted by ScriptedKeysLeft. That is how the
    // tests tell whether a command waited: a spare key at the end is either consumed or left over.
    test::Keys(keys);
    auto key = static_cast<std::uint8_t>(command);
    // The path is dereferenced without a check, so the Objekt must already be in the world, either
    // as a field of the Master or somewhere below one.
    ObjektPath at = *PathOf(world, MapRef{}, objekt);
    // The key goes in as a variable because the editor may change it: "@" comes back as Return,
    // while "3" comes back as it was.
    EditObjekt(world, history, at, key);
    return key;
  }
};

// The block --------------------------------------------------------------------------------

TEST_F(Editor, NamingAFieldSevenNamesTheFortyEightFieldsOfItsBlockAndNoOther) {
  Edit(MasterFeld(20, 10), '1', "7<Ret>");
  // These names are written out by hand so that they pin the order of kBlock. The comparison below
  // builds its expectation from kBlock itself and would not notice a reordered table. The named
  // field itself is index 1.
  EXPECT_EQ(MasterFeld(20, 10).Name, "7.01");
  EXPECT_EQ(MasterFeld(21, 11).Name, "7.02");
  EXPECT_EQ(MasterFeld(19, 11).Name, "7.05");
  EXPECT_EQ(MasterFeld(16, 12).Name, "7.23");
  EXPECT_EQ(MasterFeld(20, 17).Name, "7.48");

  std::map<std::pair<int, int>, std::string> expected;
  for (std::size_t i = 0; i < kBlock.size(); ++i) {
    // The table counts from 0 and the names from 1, hence the + 1: entry 0 is named "7.01" and
    // entry 47 is named "7.48".
    expected[{20 + kBlock[i].dx, 10 + kBlock[i].dy}] = BlockName("7", static_cast<int>(i) + 1);
  }
  EXPECT_EQ(RenamedFields(), expected);
  EXPECT_EQ(ScriptedKeysLeft(), 0u);  // no wait afterwards
}

TEST_F(Editor, TheBlockOfTheCornerFieldSkipsEveryOffsetLeftOfTheMap) {
  Edit(MasterFeld(1, 1), '1', "7<Ret>");
  // The indices whose column offset is negative. Index 5, for example, lies one column to the
  // left, which would be column 0 here. A skipped offset still uses up its number, so the fields
  // after it keep the suffix they have in a full block.
  const std::set<int> skipped = {5,  10, 11, 16, 17, 18, 23, 24, 25, 26, 31,
                                 32, 33, 34, 38, 39, 40, 41, 44, 45, 46, 47};
  std::map<std::pair<int, int>, std::string> expected;
  for (int i = 1; i <= 48; ++i) {
    if (skipped.count(i) != 0) continue;
    const BlockOffset offset = kBlock[static_cast<std::size_t>(i - 1)];
    expected[{1 + offset.dx, 1 + offset.dy}] = BlockName("7", i);
  }
  // 48 offsets less the 22 skipped ones. The check also guards the expectation itself, since two
  // offsets meeting on one field would overwrite each other in the map and make it smaller.
  EXPECT_EQ(expected.size(), 26u);
  EXPECT_EQ(RenamedFields(), expected);
}

TEST_F(Editor, ABlockNameIsCutToFifteenCharactersSoALongNumberLosesItsSuffix) {
  Edit(MasterFeld(20, 10), '1', "1234567890123<Ret>");
  // Only the first digit of the index survives, so indices 1 to 9 all end in ".0" and the names
  // are no longer unique.
  EXPECT_EQ(MasterFeld(20, 10).Name, "1234567890123.0");  // index 1
  EXPECT_EQ(MasterFeld(21, 11).Name, "1234567890123.0");  // index 2
  EXPECT_EQ(MasterFeld(16, 12).Name, "1234567890123.2");  // index 23
  EXPECT_EQ(MasterFeld(20, 17).Name, "1234567890123.4");  // index 48
  // Repeated names do not shorten the block: all 48 fields are still written.
  EXPECT_EQ(RenamedFields().size(), 48u);
}

// A case sets either block or after and leaves the other null; the test chooses its branch by
// whether block is null.
struct NameCase {
  const char* before;  // the field's name before the command
  const char* keys;
  const char* block;  // the name the block is named with, or none
  const char* after;  // the field's own name when no block is named
};

// GoogleTest finds this function by argument-dependent lookup and uses it to show the parameter,
// so a failure names the typed keys instead of raw bytes.
void PrintTo(const NameCase& c, std::ostream* out) {
  *out << c.before << " then " << c.keys;
}

class NamingAField : public Editor, public testing::WithParamInterface<NameCase> {};

TEST_P(NamingAField, NamesTheBlockOnlyForAWholeNumberOtherThanZero) {
  const NameCase c = GetParam();
  Objekt& feld = MasterFeld(20, 10);
  // Set directly and not through the command, so that the Esc cases have a known name to keep.
  feld.Name = c.before;
  Edit(feld, '1', c.keys);
  EXPECT_EQ(ScriptedKeysLeft(), 0u);
  if (c.block != nullptr) {
    // The field's own name gets a suffix too, because the field is index 1 of its block.
    EXPECT_EQ(feld.Name, BlockName(c.block, 1));
    EXPECT_EQ(MasterFeld(21, 11).Name, BlockName(c.block, 2));
    EXPECT_EQ(MasterFeld(20, 17).Name, BlockName(c.block, 48));
    EXPECT_EQ(RenamedFields().size(), 48u);
  } else {
    EXPECT_EQ(feld.Name, c.after);
    EXPECT_EQ(MasterFeld(21, 11).Name, "unbenannt");
    // One entry when the field got a new plain name, none when it is still "unbenannt", as after
    // Esc.
    EXPECT_LE(RenamedFields().size(), 1u);
  }
}

// Taken together, a number is blanks, at most one minus, then digits up to the end, with a value
// other than zero. So "  5" and "-3" name a block, while "- 5", "--3" and "5 " are plain names.
// The text is judged as stored: twenty nines are first cut to fifteen and still count.
INSTANTIATE_TEST_SUITE_P(
    Editor, NamingAField,
    testing::Values(
        NameCase{"unbenannt", "0<Ret>", nullptr, "0"},
        NameCase{"unbenannt", "-0<Ret>", nullptr, "-0"},
        NameCase{"unbenannt", "000<Ret>", nullptr, "000"},
        NameCase{"unbenannt", "12a<Ret>", nullptr, "12a"},
        NameCase{"unbenannt", "A7<Ret>", nullptr, "A7"},
        NameCase{"Burg", "<Ret>", nullptr, ""},  // the empty name
        NameCase{"unbenannt", "-<Ret>", nullptr, "-"},
        NameCase{"unbenannt", "<Space><Space><Ret>", nullptr, "  "},
        NameCase{"unbenannt", "5-3<Ret>", nullptr, "5-3"},
        NameCase{"unbenannt", "--3<Ret>", nullptr, "--3"},
        NameCase{"unbenannt", "5<Space><Ret>", nullptr, "5 "},  // nothing after the digits
        NameCase{"unbenannt", "-3<Ret>", "-3", nullptr},
        NameCase{"unbenannt", "007<Ret>", "007", nullptr},
        NameCase{"unbenannt", "<Space><Space>5<Ret>", "  5", nullptr},  // blanks in front stay
        NameCase{"unbenannt", "-<Space>5<Ret>", nullptr, "- 5"},
        // Any number of digits counts, even where the block name keeps no suffix at all.
        NameCase{"unbenannt", "123456789012345<Ret>", "123456789012345", nullptr},
        NameCase{"unbenannt", "99999999999999999999<Ret>", "999999999999999", nullptr},
        // Esc keeps the name; one that is already a number still names the block.
        NameCase{"12", "99<Esc>", "12", nullptr},
        NameCase{"unbenannt", "99<Esc>", nullptr, "unbenannt"},
        NameCase{"0", "<Esc>", nullptr, "0"}));

TEST_F(Editor, AChildNamedWithANumberNamesNoBlock) {
  Objekt& truppe = Put(MasterFeld(20, 10), {"Truppe"});
  // The same keys on a field would name 48 fields. RenamedFields looks at the fields of the Master
  // alone, so the child's own new name does not appear there.
  Edit(truppe, '1', "7<Ret>");
  EXPECT_EQ(truppe.Name, "7");
  EXPECT_TRUE(RenamedFields().empty());
}

// The neighbours ---------------------------------------------------------------------------

// Prompts and the keys that are no commands -------------------------------------------------

TEST_F(Editor, EachCommandPromptsOnItsLineAndReadsRightOfThePrompt) {
  // The cases for "2" and "3" use a 7 that leads nowhere. As a direction it is above 6, so a
  // message follows and takes the second Return; as a child number it finds no child, so no child
  // editor opens to read more keys.
  const struct {
    char command;
    const char* keys;
    int line;
    const char* prompt;
    int inputX;
  } cases[] = {
      {'1', "7<Ret>", 1, "1) Name    >", 104},
      {'2', "7<Ret><Ret>", 2, "2) Neue Position (0..6) >", 208},
      {'3', "7<Ret>", 4, "Edit Nummer>", 104},
      {'4', "7<Ret>", 4, "4) Besitz  >", 104},
      {'5', "7<Ret>", 5, "5) Typ     >", 104},
      {'6', "7<Ret>", 6, "6) Anzahl  >", 104},
      {'7', "7<Ret>", 6, "7) Wert    >", 104},
  };
  // The edited Objekt is a child, because "2" on a field shows a message without asking for a
  // direction.
  Objekt& truppe = Put(Put(MasterFeld(10, 5), {"Gebäude"_cp}), {"Truppe"});
  for (const auto& c : cases) {
    ClearTextLog();
    Edit(truppe, c.command, c.keys);
    const std::vector<std::string> log = LogFrom(0);
    // At least two entries, not exactly two, since the refused move logs its message after the
    // prompt and the typed digit.
    ASSERT_GE(log.size(), 2u) << c.command;
    EXPECT_EQ(log[0], Entry(5, c.line, c.prompt)) << c.command;
    EXPECT_EQ(log[1], Entry(c.inputX, c.line, "7")) << c.command;
    EXPECT_EQ(ScriptedKeysLeft(), 0u) << c.command;
  }
}

TEST_F(Editor, KeysThatAreNoCommandsPassThroughUntouched) {
  Objekt& feld = MasterFeld(10, 5);
  Put(feld, {"Truppe"});
  const std::uint8_t commands[] = {'0', ':', '?', 'A',     'H',  'P', 'a',
                                   '#', '!', '$', kReturn, kEsc, 0};
  for (const std::uint8_t command : commands) {
    ClearTextLog();
    EXPECT_EQ(Edit(feld, static_cast<char>(command), "1<Ret>"), command);
    // The cast to int prints the code of the key; streamed as it is, an 8-bit value would appear
    // as a character, invisible for 0 or Esc.
    EXPECT_TRUE(TextLog().empty()) << int{command};
    // "1<Ret>" is two keys, and both must be left: the editor asked for nothing.
    EXPECT_EQ(ScriptedKeysLeft(), 2u) << int{command};
  }
  EXPECT_EQ(feld.Name, "unbenannt");
  EXPECT_EQ(ChildrenOf(feld).size(), 1u);
}

// "2": moving -------------------------------------------------------------------------------

TEST_F(Editor, ATroopInABuildingMovedUpRightLandsLastInTheNeighbourFieldWithItsContents) {
  Objekt& feld = MasterFeld(10, 5);
  Objekt& gebaeude = Put(feld, {"Gebäude"_cp});
  // Siblings on both sides make the troop leave from the middle of the list, so the links before
  // and after it are both put to the test.
  Objekt& vorher = Put(gebaeude, {"Person"});
  Objekt& truppe = Put(gebaeude, {"Truppe"}, {.Anzahl = 120});
  Objekt& nachher = Put(gebaeude, {"Person"});
  Objekt& person = Put(truppe, {"Person"});
  Objekt& geld = Put(person, {"Geld", "Tragbar"});
  Objekt& target = MasterFeld(11, 5);
  // An occupant in the target field shows that the moved Objekt is appended and not put in front.
  Objekt& there = Put(target, {"Truppe"});

  // From an even column, up right keeps the row: (10, 5) leads to (11, 5).
  Edit(truppe, '2', "2<Ret>");

  EXPECT_EQ(ChildrenOf(target), (std::vector<const Objekt*>{&there, &truppe}));
  EXPECT_EQ(ChildrenOf(gebaeude), (std::vector<const Objekt*>{&vorher, &nachher}));
  EXPECT_EQ(ChildrenOf(feld), std::vector<const Objekt*>{&gebaeude});
  EXPECT_EQ(truppe.parent, &target);
  // Each Objekt stores its own position, so a move has to rewrite the whole subtree. Without that
  // the person and the money would still claim column 10 while lying in column 11.
  for (const Objekt* moved : {&truppe, &person, &geld}) {
    EXPECT_EQ(moved->x, 11);
    EXPECT_EQ(moved->y, 5);
  }
  EXPECT_EQ(person.parent, &truppe);
  EXPECT_EQ(ChildrenOf(truppe), std::vector<const Objekt*>{&person});
  EXPECT_EQ(gebaeude.x, 10);
  EXPECT_EQ(vorher.x, 10);
  EXPECT_EQ(ScriptedKeysLeft(), 0u);
  EXPECT_TRUE(test::LastTextAt(5, Top(3)).empty());  // no message
}

TEST_F(Editor, AFieldStaysWhereItIsAndTheMessageWaitsForReturnOrEsc) {
  Objekt& feld = MasterFeld(10, 5);
  Objekt& truppe = Put(feld, {"Truppe"});
  for (const char* keys : {"2<Ret>", "x<Esc>"}) {
    ClearTextLog();
    Edit(feld, '2', keys);
    std::vector<std::string> expected{Entry(5, 2, "2) Das Feld bleibt wo es ist!")};
    for (const std::string& entry : test::WaitEntries(1)) expected.push_back(entry);
    EXPECT_EQ(LogFrom(0), expected);
    EXPECT_EQ(ScriptedKeysLeft(), 0u) << keys;
  }
  EXPECT_EQ(world.Master.at(10, 5), &feld);
  EXPECT_EQ(feld.x, 10);
  EXPECT_EQ(ChildrenOf(feld), std::vector<const Objekt*>{&truppe});
}

TEST_F(Editor, AMoveOffTheMapOrAboveSixIsRefusedWithAMessageThatWaits) {
  // Each edge of the map is tried, and the column matters for the diagonals. From the odd column
  // 11 in row 1, up right would be (12, 0); from the even column 10 in row 25, down right would be
  // (11, 26).
  const struct {
    int x, y;
    const char* keys;
  } cases[] = {
      {10, 1, "1<Ret>"},     {11, 1, "2<Ret>"},  {1, 5, "5<Ret>"},   {1, 5, "6<Ret>"},
      {43, 5, "2<Ret>"},     {10, 25, "4<Ret>"}, {10, 25, "3<Ret>"}, {10, 5, "7<Ret>"},
      {10, 5, "258<Ret>"},  // its low 8 bits would be direction 2
      {10, 5, "32767<Ret>"},
  };
  for (const auto& c : cases) {
    // Start over for each case, because several cases share a field and would otherwise find the
    // buildings of earlier ones there.
    test::FreshWorld();
    Objekt& gebaeude = Put(MasterFeld(c.x, c.y), {"Gebäude"_cp});
    Objekt& truppe = Put(gebaeude, {"Truppe"});
    // The added Return answers the message. If the move were carried out, or refused without
    // waiting, this key would be left over.
    Edit(truppe, '2', std::string(c.keys) + "<Ret>");
    const std::string where = std::to_string(c.x) + "," + std::to_string(c.y) + " " + c.keys;
    EXPECT_EQ(test::LastTextAt(5, Top(3)), "Bitte auf dem Spielfeld bleiben.") << where;
    EXPECT_EQ(ScriptedKeysLeft(), 0u) << where;  // the message waited
    EXPECT_EQ(truppe.parent, &gebaeude) << where;
    EXPECT_EQ(ChildrenOf(gebaeude), std::vector<const Objekt*>{&truppe}) << where;
    EXPECT_EQ(truppe.x, c.x) << where;
    EXPECT_EQ(truppe.y, c.y) << where;
  }
}

TEST_F(Editor, NoDirectionLeavesTheObjektAndWaitsForNothing) {
  Objekt& gebaeude = Put(MasterFeld(10, 5), {"Gebäude"_cp});
  Objekt& truppe = Put(gebaeude, {"Truppe"});
  // The "x" at the end must stay unread, which shows that nothing waited. In the last script a
  // valid direction is typed, but Esc discards it.
  for (const char* keys : {"0<Ret>x", "00<Ret>x", "<Ret>x", "<Esc>x", "3<Esc>x"}) {
    ClearTextLog();
    Edit(truppe, '2', keys);
    EXPECT_EQ(ScriptedKeysLeft(), 1u) << keys;
    EXPECT_EQ(test::LastTextAt(5, Top(3)), "") << keys;
  }
  EXPECT_EQ(truppe.parent, &gebaeude);
  EXPECT_EQ(ChildrenOf(gebaeude), std::vector<const Objekt*>{&truppe});
  EXPECT_EQ(truppe.x, 10);
}

// "3": the child editor ---------------------------------------------------------------------

TEST_F(Editor, TheChildNumberSelectsFromOneAndZeroOrLessTheFirstChild) {
  const struct {
    const char* number;
    int chosen;  // 0-based, or -1 for none
  } cases[] = {
      {"0<Ret>", 0}, {"<Ret>", 0},  {"<Esc>", 0},   {"1<Ret>", 0},
      {"2<Ret>", 1}, {"3<Ret>", 2}, {"4<Ret>", -1}, {"32767<Ret>", -1},
  };
  for (const auto& c : cases) {
    test::FreshWorld();
    Objekt& feld = MasterFeld(10, 5);
    // The elements of a braced list are evaluated from left to right, so children[0] is also first
    // in the field's list.
    Objekt* children[] = {&Put(feld, {"Truppe"}), &Put(feld, {"Truppe"}), &Put(feld, {"Truppe"})};
    // In the child editor: "4" sets the owner to 9, Return ends it.
    const std::uint8_t key = Edit(feld, '3', std::string(c.number) + "49<Ret><Ret>");
    // The child editor reads its own keys, yet the caller gets back the "3" it passed in and not
    // the Return that ended the inner editor.
    EXPECT_EQ(key, '3') << c.number;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(children[i]->Besitz, i == c.chosen ? 9 : 0) << c.number << " child " << i;
    }
    // The four keys are "4", "9" and two Returns. All of them are left when the number is beyond
    // the last child, since no child editor opens.
    EXPECT_EQ(ScriptedKeysLeft(), c.chosen < 0 ? 4u : 0u) << c.number;
  }
}

TEST_F(Editor, AFieldWithoutChildrenOpensNoChildEditor) {
  Objekt& feld = MasterFeld(10, 5);
  Edit(feld, '3', "<Ret>49<Ret><Ret>");
  EXPECT_EQ(ScriptedKeysLeft(), 4u);
  // The "4" and "9" were not taken as commands on the field either.
  EXPECT_EQ(feld.Besitz, 0);
}

TEST_F(Editor, TheChildEditorShowsItsChildBeforeEveryKeyAndNestsTwoLevelsDeep) {
  Objekt& feld = MasterFeld(10, 5);
  Objekt& gebaeude = Put(feld, {"Gebäude"_cp}, {.Name = "Festung"});
  Objekt& truppe = Put(gebaeude, {"Truppe"}, {.Name = "Garde"});
  // Building: "3" opens the troop; troop: "6" sets its count, Return ends the troop's editor;
  // building again: "5" sets its Typ, Esc ends the building's editor.
  const std::uint8_t key = Edit(feld, '3',
                                "1<Ret>"
                                "31<Ret>"
                                "642<Ret><Ret>"
                                "53<Ret><Esc>");
  EXPECT_EQ(key, '3');
  EXPECT_EQ(truppe.Anzahl, 42);
  EXPECT_EQ(gebaeude.Typ, 3);
  // The "5" came after the troop's editor had ended, so it must reach the building and leave the
  // troop alone.
  EXPECT_EQ(truppe.Typ, 0);
  EXPECT_EQ(ScriptedKeysLeft(), 0u);

  std::vector<std::string> shown;
  for (const TextLogEntry& entry : TextLog()) {
    // Matches the display of the Objekt, not the prompt of command "1", which reads "1) Name    >"
    // on the same line.
    if (entry.x == 5 && entry.y == Top(1) && entry.text.rfind("1) Name : ", 0) == 0) {
      // The label "1) Name : " is 10 characters long; the name runs from there to the next blank,
      // so the names in this test must not contain one.
      shown.push_back(entry.text.substr(10, entry.text.find(' ', 10) - 10));
    }
  }
  // Before each key read: building, troop, troop, building, building.
  EXPECT_EQ(shown, (std::vector<std::string>{"Festung", "Garde", "Garde", "Festung", "Festung"}));
}

// A level whose Objekt moved to a field of its own goes on from there, and when it ends the
// level above goes on with its own Objekt where it stood.
TEST_F(Editor, AfterAChildMovedOutTheLevelsBelowAndAboveItGoOnWithTheirOwnObjekte) {
  const struct {
    const char* what;
    const char* leaving;  // the keys that end the moved troop's level
    bool destroyed;
  } cases[] = {{"Esc", "<Esc>", false}, {"destroyed", "@<Ret>", true}};
  for (const auto& c : cases) {
    test::FreshWorld();
    Objekt& feld = MasterFeld(10, 5);
    Objekt& gebaeude = Put(feld, {"Gebäude"_cp}, {.Name = "Festung"});
    Objekt& truppe = Put(gebaeude, {"Truppe"}, {.Name = "Garde"});
    Objekt& person = Put(truppe, {"Person"}, {.Name = "Hauptmann"});
    ClearTextLog();
    // Into the building, into the troop, the troop up right to (11, 5), into its person, the
    // person's owner, back to the troop, its owner, the troop's level ended; the building's
    // Typ, and its level ended.
    const std::uint8_t key = Edit(feld, '3',
                                  "1<Ret>"
                                  "31<Ret>"
                                  "22<Ret>"
                                  "31<Ret>"
                                  "47<Ret><Esc>"
                                  "43<Ret>" +
                                      std::string(c.leaving) + "55<Ret><Esc>");
    EXPECT_EQ(key, '3') << c.what;
    EXPECT_EQ(ScriptedKeysLeft(), 0u) << c.what;
    EXPECT_EQ(gebaeude.Typ, 5) << c.what;
    EXPECT_EQ(ChildrenOf(gebaeude), std::vector<const Objekt*>{}) << c.what;
    if (c.destroyed) {
      EXPECT_TRUE(ChildrenOf(MasterFeld(11, 5)).empty()) << c.what;
    } else {
      EXPECT_EQ(ChildrenOf(MasterFeld(11, 5)), std::vector<const Objekt*>{&truppe}) << c.what;
      EXPECT_EQ(truppe.Besitz, 3) << c.what;
      EXPECT_EQ(person.Besitz, 7) << c.what;
      EXPECT_EQ(person.x, 11) << c.what;
    }
    std::vector<std::string> shown;
    for (const TextLogEntry& entry : TextLog()) {
      if (entry.x == 5 && entry.y == Top(1) && entry.text.rfind("1) Name : ", 0) == 0) {
        shown.push_back(entry.text.substr(10, entry.text.find(' ', 10) - 10));
      }
    }
    EXPECT_EQ(shown,
              (std::vector<std::string>{"Festung", "Garde", "Garde", "Hauptmann", "Hauptmann",
                                        "Garde", "Garde", "Festung", "Festung"}))
        << c.what;
  }
}

// Far deeper than any file holds, on a stack that a recursion of its levels would overflow.
TEST_F(Editor, TheChildEditorGoesDownAndUpATreeOfAnyDepthWithoutRecursion) {
  constexpr int kLevels = 5000;
  Objekt& feld = MasterFeld(10, 5);
  Objekt& innermost = Nest(feld, kLevels);
  std::string keys = "1<Ret>";
  for (int level = 1; level < kLevels; ++level) keys += "3<Ret>";
  keys += "42<Ret>";
  for (int level = 0; level < kLevels; ++level) keys += "<Esc>";
  std::uint8_t key = 0;
  ASSERT_TRUE(test::OnSmallStack(256 << 10, [&] { key = Edit(feld, '3', keys); }));
  EXPECT_EQ(key, '3');
  EXPECT_EQ(innermost.Besitz, 2);
  EXPECT_EQ(innermost.parent->Besitz, 0);
  EXPECT_EQ(ScriptedKeysLeft(), 0u);
}

TEST_F(Editor, DestroyingInTheChildEditorEndsOnlyThatEditorAndReleasesTheChild) {
  Objekt& feld = MasterFeld(10, 5);
  Objekt& gebaeude = Put(feld, {"Gebäude"_cp});
  Objekt& erste = Put(gebaeude, {"Truppe"});
  Put(Put(MasterFeld(1, 1), {"Truppe"}), {"Person"});  // the lists pooled before counting
  const std::size_t freeBefore = StoreTotalFree();
  Put(Put(gebaeude, {"Truppe"}), {"Person"});
  ASSERT_LT(StoreTotalFree(), freeBefore);

  // Building: "3" opens its second child, "@" and Return destroy it; the building's editor
  // goes on: "4" sets its owner, Return ends it.
  const std::uint8_t key = Edit(feld, '3',
                                "1<Ret>"
                                "32<Ret>"
                                "@<Ret>"
                                "47<Ret><Ret>");
  EXPECT_EQ(key, '3');
  EXPECT_EQ(ChildrenOf(gebaeude), std::vector<const Objekt*>{&erste});
  EXPECT_EQ(gebaeude.Besitz, 7);
  ClearHistory(world, history);  // the history held the destroyed child until now
  EXPECT_EQ(StoreTotalFree(), freeBefore);
  EXPECT_EQ(ScriptedKeysLeft(), 0u);
}

TEST_F(Editor, TheChildEditorStaysWithItsChildAfterMovingIt) {
  Objekt& feld = MasterFeld(10, 5);
  Objekt& truppe = Put(feld, {"Truppe"});
  // Up right from column 10 to (11, 5), the owner, then up right from column 11 to (12, 4).
  Edit(feld, '3',
       "1<Ret>"
       "22<Ret>"
       "43<Ret>"
       "22<Ret>"
       "<Ret>");
  EXPECT_EQ(ScriptedKeysLeft(), 0u);
  EXPECT_EQ(truppe.Besitz, 3);
  EXPECT_EQ(truppe.x, 12);
  EXPECT_EQ(truppe.y, 4);
  EXPECT_EQ(truppe.parent, &MasterFeld(12, 4));
  // Both fields on the way are empty again: a move takes the troop out of its old list before it
  // counts as being in the new one.
  EXPECT_TRUE(ChildrenOf(feld).empty());
  EXPECT_TRUE(ChildrenOf(MasterFeld(11, 5)).empty());
  EXPECT_EQ(ChildrenOf(MasterFeld(12, 4)), std::vector<const Objekt*>{&truppe});
}

// Ctrl+Z and Ctrl+Y in the child editor: each level stays with its Objekt wherever the step
// puts it, and a level whose Objekt the step took out of the map ends.
TEST_F(Editor, TheChildEditorTakesStepsBackAndDoesThemAgain) {
  const struct {
    const char* what;
    const char* keys;  // after "3" and "1" Return opened the building
    int gebaeudeBesitz, truppeBesitz;
    int truppeAt;  // the column whose field holds the troop, 0: in the building
    std::vector<std::string_view> said;  // on line 7, code page 437
  } cases[] = {
      {"an owner taken back and set again",
       "47<Ret><Undo><Redo><Undo><Ret>",
       0,
       0,
       0,
       {"Besitz auf J5: 7", "Rückgängig: Besitz auf J5"_cp, "Wiederholt: Besitz auf J5",
        "Rückgängig: Besitz auf J5"_cp}},
      {"nothing to take back or to do again",
       "<Undo><Redo><Ret>",
       0,
       0,
       0,
       {"Nichts rückgängig zu machen"_cp, "Nichts zu wiederholen"}},
      // The troop moved up right and back: its level goes on with it in the building.
      {"a move taken back",
       "31<Ret>22<Ret><Undo>46<Ret><Ret>43<Ret><Ret>",
       3,
       6,
       0,
       {"Bewegt von J5 nach K5", "Rückgängig: Bewegung von J5 nach K5"_cp, "Besitz auf J5: 6",
        "Besitz auf J5: 3"}},
      // Done again, the move takes the troop's level along to the field.
      {"a move done again",
       "31<Ret>22<Ret><Undo><Redo>46<Ret><Ret>43<Ret><Ret>",
       3,
       6,
       11,
       {"Bewegt von J5 nach K5", "Rückgängig: Bewegung von J5 nach K5"_cp,
        "Wiederholt: Bewegung von J5 nach K5", "Besitz auf K5: 6", "Besitz auf J5: 3"}},
      // Money made in the troop and opened; taken back, its level ends and the troop's goes on.
      {"a new child taken back",
       "31<Ret>93<Ret>31<Ret><Undo>46<Ret><Ret><Ret>",
       0,
       6,
       0,
       {">", "Neues Objekt auf J5: Geld", "Rückgängig: Neues Objekt auf J5"_cp,
        "Besitz auf J5: 6"}},
  };
  for (const auto& c : cases) {
    test::FreshWorld();
    Objekt& feld = MasterFeld(10, 5);
    Objekt& gebaeude = Put(feld, {"Gebäude"_cp});
    Objekt& truppe = Put(gebaeude, {"Truppe"});
    ClearTextLog();
    const std::uint8_t key = Edit(feld, '3', "1<Ret>" + std::string(c.keys));
    EXPECT_EQ(key, '3') << c.what;
    EXPECT_EQ(ScriptedKeysLeft(), 0u) << c.what;
    EXPECT_EQ(gebaeude.Besitz, c.gebaeudeBesitz) << c.what;
    EXPECT_EQ(truppe.Besitz, c.truppeBesitz) << c.what;
    EXPECT_TRUE(truppe.Inhalt == nullptr) << c.what;
    const Objekt& holder = c.truppeAt == 0 ? gebaeude : MasterFeld(c.truppeAt, 5);
    EXPECT_EQ(truppe.parent, &holder) << c.what;
    std::vector<std::string_view> said;
    for (const TextLogEntry& entry : TextLog()) {
      if (entry.x == 5 && entry.y == Top(7) && !entry.text.empty()) said.emplace_back(entry.text);
    }
    EXPECT_EQ(said, c.said) << c.what;
  }
}

// A step of before the child editor is taken back from inside it, and the view is told, so
// that it draws the map anew; a step taken back that takes out the Objekt of the only level
// ends the child editor.
TEST_F(Editor, StepsTakenBackInTheChildEditorAreToldToTheView) {
  const auto editChildren = [](const char* keys) {
    test::Keys(keys);
    ObjektPath at = FieldPath({}, 10, 5);
    std::uint8_t key = '3';
    return EditObjekt(world, history, at, key);
  };
  Objekt& feld = MasterFeld(10, 5);
  Objekt& truppe = Put(feld, {"Truppe"});
  Edit(feld, '5', "3<Ret>");
  EXPECT_FALSE(editChildren("1<Ret>44<Ret><Ret>"));
  EXPECT_TRUE(editChildren("1<Ret><Undo><Undo><Ret>"));
  EXPECT_EQ(truppe.Besitz, 0);
  EXPECT_EQ(feld.Typ, 0);
  EXPECT_EQ(test::LastTextAt(5, Top(7)), "Rückgängig: Typ auf J5"_cp);
  EXPECT_EQ(ScriptedKeysLeft(), 0u);

  test::FreshWorld();
  Objekt* made = AllocateObjekt();
  InitObjekt(*made);
  Record(world, history, "Neues Objekt", MapRef{}, {Create{FieldPath({}, 10, 5), kAtTheEnd, made}});
  EXPECT_TRUE(editChildren("1<Ret><Undo>x"));
  EXPECT_EQ(ScriptedKeysLeft(), 1u);  // no level is left to read it
  EXPECT_EQ(MasterFeld(10, 5).Inhalt, nullptr);
}

// "4" to "7": the numbers -------------------------------------------------------------------

// A number its field cannot hold is refused with the field's range on line 7, and the Objekt
// keeps its number: at each field's last number taken and first refused.
TEST_F(Editor, NumberCommandsStoreTheNumberAndEscOrNothingStoresZero) {
  const struct {
    char command;
    const char* keys;
    int besitz, typ, anzahl, wert;
    const char* said;  // on line 7
  } cases[] = {
      {'4', "255<Ret>", 255, 9, 9, 9, "Besitz auf J5: 255"},
      {'4', "256<Ret>", 9, 9, 9, 9, "Besitz: 0 bis 255"},
      {'4', "300<Ret>", 9, 9, 9, 9, "Besitz: 0 bis 255"},
      {'4', "123456<Ret>", 9, 9, 9, 9, "Besitz: 0 bis 255"},
      {'4', "0<Ret>", 0, 9, 9, 9, "Besitz auf J5: 0 (herrenlos)"},
      {'4', "12<Esc>", 0, 9, 9, 9, "Besitz auf J5: 0 (herrenlos)"},
      {'4', "<Ret>", 0, 9, 9, 9, "Besitz auf J5: 0 (herrenlos)"},
      {'5', "32767<Ret>", 9, 32767, 9, 9, "Typ auf J5: 32767"},
      {'5', "32768<Ret>", 9, 9, 9, 9, "Typ: 0 bis 32767"},
      {'5', "<Ret>", 9, 0, 9, 9, "Typ auf J5: 0"},
      {'6', "120<Ret>", 9, 9, 120, 9, "Anzahl auf J5: 120"},
      {'6', "99999<Ret>", 9, 9, 9, 9, "Anzahl: 0 bis 32767"},
      {'6', "<Esc>", 9, 9, 0, 9, "Anzahl auf J5: 0"},
      {'7', "3000<Ret>", 9, 9, 9, 3000, "Wert auf J5: 3000"},
      {'7', "32768<Ret>", 9, 9, 9, 9, "Wert: 0 bis 32767"},
      {'7', "42<Esc>", 9, 9, 9, 0, "Wert auf J5: 0"},
  };
  for (const auto& c : cases) {
    ClearTextLog();
    Objekt& truppe =
        Put(MasterFeld(10, 5), {"Truppe"}, {.Typ = 9, .Anzahl = 9, .Wert = 9, .Besitz = 9});
    Edit(truppe, c.command, std::string(c.keys) + "x");
    const std::string what = std::string(1, c.command) + " " + c.keys;
    EXPECT_EQ(truppe.Besitz, c.besitz) << what;
    EXPECT_EQ(truppe.Typ, c.typ) << what;
    EXPECT_EQ(truppe.Anzahl, c.anzahl) << what;
    EXPECT_EQ(truppe.Wert, c.wert) << what;
    EXPECT_EQ(test::LastTextAt(5, Top(7)), c.said) << what;
    EXPECT_EQ(ScriptedKeysLeft(), 1u) << what;  // no wait afterwards
  }
}

// The owner field also takes a realm's name or its start, folding case as a search does; what
// names no single realm is said, and the Objekt keeps its owner.
TEST_F(Editor, TheOwnerFieldCompletesTheStartOfARealm) {
  test::AddPlayer("Anna", "Nordmark");
  test::AddPlayer("Bert", "Ostmark");
  test::AddPlayer("Cora", "Nordland");
  test::AddPlayer("Dora", "Ost");
  test::AddPlayer("Emil", "Übersee"_cp);
  const struct {
    const char* keys;
    int besitz;
    std::string_view said;  // code page 437
  } cases[] = {
      {"Ostm<Ret>", 2, "Besitz auf J5: 2 (Ostmark)"},
      {"ostMARK<Ret>", 2, "Besitz auf J5: 2 (Ostmark)"},
      {"Ost<Ret>", 4, "Besitz auf J5: 4 (Ost)"},  // the realm that is the text itself
      {"NORDL<Ret>", 3, "Besitz auf J5: 3 (Nordland)"},
      {"üb<Ret>", 5, "Besitz auf J5: 5 (Übersee)"_cp},
      {"Nord<Ret>", 9, "Besitz: \"Nord\" passt auf 1 Nordmark, 3 Nordland"},
      {"Süd<Ret>", 9, "Besitz: kein Reich beginnt mit \"Süd\""_cp},
      {"Nordmarkt<Ret>", 9, "Besitz: kein Reich beginnt mit \"Nordmarkt\""},
      {"3<Ret>", 3, "Besitz auf J5: 3 (Nordland)"},  // a number is the owner number, as ever
      {"Ost<Esc>", 0, "Besitz auf J5: 0 (herrenlos)"},
  };
  for (const auto& c : cases) {
    ClearTextLog();
    Objekt& truppe = Put(MasterFeld(10, 5), {"Truppe"}, {.Besitz = 9});
    Edit(truppe, '4', std::string(c.keys) + "x");
    EXPECT_EQ(truppe.Besitz, c.besitz) << c.keys;
    EXPECT_EQ(test::LastTextAt(5, Top(7)), c.said) << c.keys;
    EXPECT_EQ(ScriptedKeysLeft(), 1u) << c.keys;
  }
}

// The rarer refusals of a realm's start: more realms than line 7 holds, and a realm whose
// number is beyond any owner.
TEST_F(Editor, TheOwnerFieldSaysManyMatchesWithinALineAndNoRealmBeyondOwner255) {
  for (int n = 1; n <= 256; ++n) {
    test::AddPlayer("S", (n == 256 ? "Letzte" : "Reich") + std::to_string(n), test::Grid::None);
  }
  const std::string many = OwnerOf(world, "reich").said;
  EXPECT_EQ(many, "Besitz: \"reich\" passt auf 1 Reich1, 2 Reich2, 3 Reich3 und 252 weitere");
  EXPECT_LE(many.size(), 79u);
  EXPECT_EQ(OwnerOf(world, "Reich255").owner, 255);
  const OwnerEntry last = OwnerOf(world, "letzte");
  EXPECT_FALSE(last.owner);
  EXPECT_EQ(last.said, "Besitz: 0 bis 255 (256 Letzte256)");
}

// "8": a new ID -----------------------------------------------------------------------------

bool InPool(IdList list) {
  // Walks the chain from its head to the end; an empty pool gives false.
  for (const PoolEntry* entry = world.pool.head; entry != nullptr; entry = entry->next) {
    if (entry->list == list) return true;
  }
  return false;
}

TEST_F(Editor, ANewIdGoesInFrontOrBehindInAFreshListOfThatObjektAlone) {
  // In the expected text a bar follows each ID, so a bar at the very start stands for an empty
  // first ID. The keys are the choice, the ID, and then one key for the wait. IDs are cut to 8
  // characters: "Abcdefghijkl" becomes "Abcdefgh".
  const struct {
    const char* keys;
    const char* ids;
  } cases[] = {
      {"1<Ret><Ret><Ret>", "|Geld|Tragbar|"},  // an empty ID in front
      {"1<Ret><Esc><Ret>", "|Geld|Tragbar|"},
      {"1<Ret>Schatz<Esc><Ret>", "|Geld|Tragbar|"},  // Esc drops what was typed
      {"2<Ret><Ret><Ret>", "Geld|Tragbar|"},         // an empty ID behind is not read
      {"1<Ret>Schatz<Ret><Ret>", "Schatz|Geld|Tragbar|"},
      {"2<Ret>Schatz<Ret><Esc>", "Geld|Tragbar|Schatz|"},
      {"2<Ret>Abcdefghijkl<Ret><Ret>", "Geld|Tragbar|Abcdefgh|"},
      {"1<Ret>Abcdefghijkl<Ret><Ret>", "Abcdefgh|Geld|Tragbar|"},
  };
  for (const auto& c : cases) {
    Objekt& feld = MasterFeld(10, 5);
    Objekt& edited = Put(feld, {"Geld", "Tragbar"});
    Objekt& other = Put(feld, {"Geld", "Tragbar"});
    const IdList shared = other.Ids;
    // The case needs two Objekte that start with the same list; otherwise the checks on the other
    // one would say nothing about sharing.
    ASSERT_EQ(edited.Ids, shared);
    // Taken after both Put calls, which may add to the pool, so that any growth seen later comes
    // from the command.
    const std::size_t poolSize = world.pool.size;

    Edit(edited, '8', c.keys);

    EXPECT_EQ(JoinIds(edited.Ids), c.ids) << c.keys;
    EXPECT_NE(edited.Ids, shared) << c.keys;
    EXPECT_FALSE(InPool(edited.Ids)) << c.keys;
    EXPECT_EQ(world.pool.size, poolSize) << c.keys;
    EXPECT_EQ(other.Ids, shared) << c.keys;
    // The old list must keep its text. Changing it in place would give the new ID to every Objekt
    // that uses this list.
    EXPECT_EQ(JoinIds(shared), "Geld|Tragbar|") << c.keys;
    EXPECT_EQ(ScriptedKeysLeft(), 0u) << c.keys;
  }
}

TEST_F(Editor, ANewIdIsCutWithTheTextAtTwoHundredFiftyFiveCharacters) {
  // 28 IDs of eight characters join to 252 characters.
  std::string full;
  // "Ding1000|" is 9 characters with its bar, and 28 times 9 is 252.
  for (int i = 0; i < 28; ++i) full += "Ding" + std::to_string(1000 + i) + "|";
  const struct {
    const char* keys;
    std::string ids;
  } cases[] = {
      {"2<Ret>Xyz<Ret><Ret>", full},  // "Xyz" loses its bar and is not read
      {"1<Ret>Xyz<Ret><Ret>", "Xyz|" + full.substr(0, full.size() - 9)},  // so does the last
  };
  for (const auto& c : cases) {
    Objekt& geld = Put(MasterFeld(10, 5), {});
    geld.Ids = ParseIdText(full);
    Edit(geld, '8', c.keys);
    EXPECT_EQ(JoinIds(geld.Ids), c.ids) << c.keys;
  }
}

TEST_F(Editor, AnotherChoiceThanOneOrTwoChangesNoIdButStillWaits) {
  Objekt& geld = Put(MasterFeld(10, 5), {"Geld", "Tragbar"});
  const IdList before = geld.Ids;
  // The choice is answered first, then the wait takes its key. In the last script the choice is
  // empty, and the wait passes over "x" until Return.
  for (const char* keys : {"3<Ret><Ret>", "0<Ret><Esc>", "<Esc><Ret>", "<Ret>x<Ret>"}) {
    ClearTextLog();
    Edit(geld, '8', keys);
    EXPECT_EQ(geld.Ids, before) << keys;
    EXPECT_EQ(ScriptedKeysLeft(), 0u) << keys;
    // The second question must not appear: an answer other than 1 or 2 goes straight to the wait.
    EXPECT_FALSE(test::WasDrawn(5, Top(5), "Neue ID>")) << keys;
  }
}

TEST_F(Editor, TheIdMenuClearsTheLinesAndAsksOnLineFive) {
  Objekt& geld = Put(MasterFeld(10, 5), {"Geld"});
  ClearTextLog();
  Edit(geld, '8', "2<Ret>Ab<Ret><Ret>");
  std::vector<std::string> expected;
  for (int line = 1; line <= 8; ++line) expected.push_back(Entry(5, line, ""));
  const std::vector<std::string> menu = {Entry(5, 2, "1 - ID vorne hinzufügen"_cp),
                                         Entry(5, 3, "2 - ID hinten hinzufügen"_cp),
                                         Entry(5, 5, "Nr.    >"),
                                         Entry(104, 5, "2"),
                                         Entry(5, 5, "Neue ID>"),
                                         Entry(104, 5, "A"),
                                         Entry(114, 5, "b"),
                                         Entry(5, 7, "ID hinten auf J5: Ab")};
  expected.insert(expected.end(), menu.begin(), menu.end());
  const std::vector<std::string> waited = test::WaitEntries(0);
  expected.insert(expected.end(), waited.begin(), waited.end());
  EXPECT_EQ(LogFrom(0), expected);
}

// "9": a new child --------------------------------------------------------------------------

TEST_F(Editor, ANewChildGoesLastWithTheOwnerAndPositionOfItsContainer) {
  Objekt& truppe = Put(MasterFeld(7, 3), {"Truppe"}, {.Besitz = 2});
  Objekt& person = Put(truppe, {"Person"});
  // Choice 3 creates money, as its IDs below show. The owner 2 and the position (7, 3) are not
  // typed; they come from the troop.
  Edit(truppe, '9', "3<Ret>");
  const std::vector<const Objekt*> children = ChildrenOf(truppe);
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[0], &person);
  const Objekt& geld = *children[1];
  EXPECT_EQ(geld.Besitz, 2);
  EXPECT_EQ(geld.x, 7);
  EXPECT_EQ(geld.y, 3);
  EXPECT_EQ(geld.parent, &truppe);
  EXPECT_EQ(JoinIds(geld.Ids), "Geld|Tragbar|");
  EXPECT_EQ(geld.Wert, 1);
  EXPECT_EQ(geld.Name, "unbenannt");
  EXPECT_EQ(ScriptedKeysLeft(), 0u);
}

// The levels below a field: 0 is the field, 1 its children; a load takes kDeepestNesting.
TEST_F(Editor, ANewChildIsMadeAsDeepAsALoadTakesAndBelowThatRefusedBeforeTheMenu) {
  static_assert(kDeepestNesting == 1000, "the message names the number");
  const struct {
    int level;  // of the container
    bool made;
  } cases[] = {{0, true}, {kDeepestNesting - 1, true}, {kDeepestNesting, false}};
  for (const auto& c : cases) {
    test::FreshWorld();
    Objekt& container = Nest(MasterFeld(7, 3), c.level);
    const std::size_t steps = history.done.size();
    ClearTextLog();
    Edit(container, '9', "6<Ret>");
    EXPECT_EQ(container.Inhalt != nullptr, c.made) << c.level;
    EXPECT_EQ(history.done.size(), steps + (c.made ? 1 : 0)) << c.level;
    EXPECT_EQ(test::WasDrawn(5, Top(1), "Was soll hinzugefügt werden?"_cp), c.made) << c.level;
    EXPECT_EQ(test::WasDrawn(5, Top(7), kTooDeep), !c.made) << c.level;
    EXPECT_EQ(ScriptedKeysLeft(), 0u) << c.level;  // the message waited for Return
  }
}

// As deep as the editor makes a nest, it is saved and loaded again.
TEST_F(Editor, ANestMadeLevelByLevelInTheChildEditorSavesAndLoadsAgain) {
  test::ScratchDirectory dir{"editor-nest"};
  Objekt& feld = MasterFeld(7, 3);
  Edit(feld, '9', "6<Ret>");
  // In the child editor: a child and into it, level by level; at the deepest, "9" is refused
  // and its message waits; then Esc leaves every level.
  std::string keys = "1<Ret>";
  for (int level = 1; level < kDeepestNesting; ++level) keys += "96<Ret>3<Ret>";
  keys += "9<Ret>";
  for (int level = 0; level < kDeepestNesting; ++level) keys += "<Esc>";
  EXPECT_EQ(Edit(feld, '3', keys), '3');
  EXPECT_EQ(ScriptedKeysLeft(), 0u);
  EXPECT_TRUE(test::WasDrawn(5, Top(7), kTooDeep));
  EXPECT_EQ(Depth(feld), kDeepestNesting);

  ASSERT_TRUE(SaveMap(world, "QAMObjek", world.Master).ok());
  test::FreshWorld();
  ASSERT_TRUE(LoadMap(world, "QAMObjek", world.Master).ok());
  EXPECT_EQ(Depth(MasterFeld(7, 3)), kDeepestNesting);
}

TEST_F(Editor, ACancelledCreationAddsNothing) {
  Objekt& truppe = Put(MasterFeld(7, 3), {"Truppe"});
  const std::size_t freeBefore = StoreTotalFree();
  // The first two scripts stop at the first number; the other two get past it and give up later.
  // None of them leaves a key over.
  for (const char* keys : {"<Esc>", "0<Ret>", "2<Ret>14<Ret>", "4<Ret><Esc>"}) {
    Edit(truppe, '9', keys);
    EXPECT_EQ(truppe.Inhalt, nullptr) << keys;
    EXPECT_EQ(ScriptedKeysLeft(), 0u) << keys;
  }
  // Compared without clearing the history first, so a cancelled creation must leave nothing held
  // there either.
  EXPECT_EQ(StoreTotalFree(), freeBefore);
}

// "@": destroying ---------------------------------------------------------------------------

TEST_F(Editor, AFieldIsIndestructibleAndTheKeyStillBecomesReturn) {
  Objekt& feld = MasterFeld(10, 5);
  Objekt& truppe = Put(feld, {"Truppe"});
  for (const char* keys : {"<Ret>", "x<Esc>"}) {
    ClearTextLog();
    EXPECT_EQ(Edit(feld, '@', keys), kReturn) << keys;
    std::vector<std::string> expected{Entry(5, 7, "*** Objekt unzerstörbar ***"_cp)};
    for (const std::string& entry : test::WaitEntries(keys[0] == 'x' ? 1 : 0)) {
      expected.push_back(entry);
    }
    EXPECT_EQ(LogFrom(0), expected);
    EXPECT_EQ(ScriptedKeysLeft(), 0u) << keys;
  }
  EXPECT_EQ(world.Master.at(10, 5), &feld);
  EXPECT_EQ(ChildrenOf(feld), std::vector<const Objekt*>{&truppe});
}

// The subtree goes out of the world at once; its records go back to the store when the step
// leaves the history (undo can bring it back until then).
TEST_F(Editor, DestroyingTakesOutTheObjektWithItsSubtreeAndTheKeyBecomesReturn) {
  for (const char* keys : {"<Ret>", "x<Esc>"}) {
    test::FreshWorld();
    // The lists pooled before counting, so that only Objekte come and go.
    Put(Put(Put(MasterFeld(1, 1), {"Truppe"}), {"Person"}), {"Geld", "Tragbar"});
    Objekt& feld = MasterFeld(10, 5);
    Objekt& vorher = Put(feld, {"Truppe"});
    const std::size_t freeBefore = StoreTotalFree();
    Objekt& truppe = Put(feld, {"Truppe"});
    Put(Put(truppe, {"Person"}), {"Geld", "Tragbar"});
    Put(truppe, {"Person"});
    ASSERT_LT(StoreTotalFree(), freeBefore);
    ClearTextLog();

    EXPECT_EQ(Edit(truppe, '@', keys), kReturn) << keys;

    EXPECT_EQ(ChildrenOf(feld), std::vector<const Objekt*>{&vorher}) << keys;
    EXPECT_LT(StoreTotalFree(), freeBefore) << keys;
    ClearHistory(world, history);
    EXPECT_EQ(StoreTotalFree(), freeBefore) << keys;
    std::vector<std::string> expected{Entry(5, 7, "*** Objekt zerstört ***"_cp)};
    for (const std::string& entry : test::WaitEntries(keys[0] == 'x' ? 1 : 0)) {
      expected.push_back(entry);
    }
    EXPECT_EQ(LogFrom(0), expected);
    EXPECT_EQ(ScriptedKeysLeft(), 0u) << keys;
  }
}

}  // namespace
}  // namespace sl
