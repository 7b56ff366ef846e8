// Tests of the mode loop: which Spielfeld each mode shows, the player-view switch, and the end.
#include "modes/main_loop.h"

#include <gtest/gtest.h>
#ifdef __linux__
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "screen/shell.h"
#include "storage/map_file.h"
#include "storage/player_file.h"
#include "support/world_builder.h"

namespace sl {
namespace {

// The world (and history) these tests build and work on.
World& world = test::TestWorld();
History& history = test::TestHistory();
// What the modes keep from run to run, as the mode loop keeps it.
ModeMemory memory;

using test::Keys;

class MainLoop : public testing::Test {
 protected:
  void SetUp() override { test::FreshWorld(); }
};

TEST_F(MainLoop, ModesHandOverToTheNextModeKey) {
  ShownMap shown = ShownMap::Master;
  const struct {
    std::uint8_t mode;
    const char* keys;
    std::uint8_t next;
  } cases[] = {
      {'T', "p", 'P'}, {'P', "t", 'T'},     {'T', "c", 'C'},
      {'P', "c", 'C'}, {'C', "<Ret>", 'T'},  // without an active player "C" says why and stays
      {'S', "", 'T'},  {kEsc, "", kEsc},
  };
  for (const auto& c : cases) {
    Keys(c.keys);
    EXPECT_EQ(RunMode(world, history, memory, c.mode, shown), c.next) << c.mode;
  }
}

TEST_F(MainLoop, SSwitchesThePlayerViewOnlyWithAnActivePlayer) {
  ShownMap shown = ShownMap::Master;
  RunMode(world, history, memory, 'S', shown);
  EXPECT_EQ(shown, ShownMap::Master);

  world.AktiverSpieler = &test::AddPlayer("Anna", "Nordmark");
  RunMode(world, history, memory, 'S', shown);
  EXPECT_EQ(shown, ShownMap::ActivePlayer);
  RunMode(world, history, memory, 'S', shown);
  EXPECT_EQ(shown, ShownMap::Master);
}

TEST_F(MainLoop, ThePlayerViewShowsTheActivePlayersSpielfeld) {
  Spieler& player = test::AddPlayer("Anna", "Nordmark");
  world.AktiverSpieler = &player;
  ShownMap shown = ShownMap::ActivePlayer;
  Keys("*p");
  RunMode(world, history, memory, 'T', shown);
  EXPECT_EQ(player.spielfeld.at(21, 12)->Typ, 1);
  EXPECT_EQ(test::MasterFeld(21, 12).Typ, 0);

  // Without an active player the view falls back to the Master.
  world.AktiverSpieler = nullptr;
  Keys("*p");
  RunMode(world, history, memory, 'T', shown);
  EXPECT_EQ(shown, ShownMap::Master);
  EXPECT_EQ(test::MasterFeld(21, 12).Typ, 1);
}

TEST_F(MainLoop, EscThenAnyKeyButJStartsOverInTheMastersTerrainView) {
  Spieler& player = test::AddPlayer("Anna", "Nordmark");
  world.AktiverSpieler = &player;
  // Into the player view, Esc, "x": back in the Master's terrain view, where "*" changes the
  // Master; then Esc and "J" end the loop.
  // The change is unsaved: the end asks once more, and "J" ends.
  ClearTextLog();
  Keys("s<Esc>x*<Esc>JJ");
  RunModeLoop(world, history);
  EXPECT_EQ(test::MasterFeld(21, 12).Typ, 1);
  EXPECT_EQ(player.spielfeld.at(21, 12)->Typ, 0);
  EXPECT_EQ(ScriptedKeysLeft(), 0u);
  // Esc asks on line 7, and the question goes once it is answered.
  const std::vector<std::string> log = test::LogFrom(0);
  const std::string asked = test::LogEntry(5, 7, "Ende mit J, weiter mit jeder anderen Taste");
  const auto question = std::find(log.begin(), log.end(), asked);
  ASSERT_NE(question, log.end());
  EXPECT_NE(std::find(question, log.end(), test::LogEntry(5, 7, "")), log.end());

  // "j" ends as "J" does, after Esc and at the question about the unsaved work alike.
  Keys("*<Esc>jj<Right>");
  RunModeLoop(world, history);
  EXPECT_EQ(test::MasterFeld(21, 12).Typ, 2);
  EXPECT_EQ(ScriptedKeysLeft(), 2u);  // the Right is never read

  // The player view is switched on, but Esc and an extended key start over in the Master.
  Keys("s*<Esc><Down>*<Esc>JJ");
  RunModeLoop(world, history);
  EXPECT_EQ(player.spielfeld.at(21, 12)->Typ, 1);
  EXPECT_EQ(test::MasterFeld(21, 12).Typ, 3);
}

TEST_F(MainLoop, TheWorkbenchStartsWithAFreshWorldOfItsOwnAndEndsWithStatusZero) {
  Spieler& anna = test::AddPlayer("Anna", "Nordmark");
  test::MasterFeld(21, 12).Typ = 5;
  Keys("<Esc>J");
  EXPECT_EQ(RunWorkbench(), 0);
  EXPECT_TRUE(
      test::WasDrawn(5, 379, "1) Name : unbenannt    2) Pos : U12    4) Besitz :herrenlos"));
  // The world it works on is its own: the one built here is as it was.
  EXPECT_EQ(world.SpielerList, &anna);
  EXPECT_EQ(test::MasterFeld(21, 12).Typ, 5);
}

}  // namespace
}  // namespace sl

namespace sl {
namespace {

class StorageModes : public testing::Test {
 protected:
  void SetUp() override { test::FreshWorld(); }
  test::ScratchDirectory dir{"storage-modes"};
  ShownMap shown = ShownMap::Master;
};

TEST_F(StorageModes, BackslashSavesTheMasterWithThePlayersAndLLoadsBothBack) {
  test::AddPlayer("Anna", "Nordmark");
  test::MasterFeld(3, 3).Typ = 6;
  EXPECT_EQ(RunMode(world, history, memory, '\\', shown), 'T');
  EXPECT_EQ(dir.Files(), (std::vector<std::string>{"QAMObjek.dat", "QAMSpiel.dat"}));
  EXPECT_EQ(dir.Read("QAMSpiel.dat").size(), 50u);

  test::FreshWorld();
  Keys("p");  // the terrain view that follows is not part of this mode; "L" returns at once
  EXPECT_EQ(RunMode(world, history, memory, 'L', shown), 'T');
  EXPECT_EQ(test::MasterFeld(3, 3).Typ, 6);
  ASSERT_NE(world.SpielerList, nullptr);
  EXPECT_EQ(world.SpielerList->Reich, "Nordmark");
  EXPECT_TRUE(test::WasDrawn(5, 379, "Objekte geladen"));
  EXPECT_TRUE(test::WasDrawn(5, 394, "Spieler geladen"));
}

// A file of the game master's under the name of the save's marker is not taken for one: the
// save is refused, says why and waits, and the files stay as they were.
TEST_F(StorageModes, BackslashIsRefusedWhileAFileOfTheGameMastersHasTheMarkersName) {
  test::AddPlayer("Anna", "Nordmark");
  ASSERT_TRUE(SaveMap(world, "QAMObjek", world.Master).ok());
  ASSERT_TRUE(SavePlayers(world).ok());
  const std::string map = dir.Read("QAMObjek.dat");
  dir.Write(".spielleiter-commit", "meine Notizen");
  test::MasterFeld(3, 3).Typ = 6;
  Keys("J<Ret>");  // the world was not read in this run: replaced on "J"
  RunMode(world, history, memory, '\\', shown);
  EXPECT_TRUE(test::WasDrawn(
      5, 469, "Nichts gespeichert: .spielleiter-commit ist eine fremde Datei, bitte wegräumen"_cp));
  EXPECT_EQ(ScriptedKeysLeft(), 0u);
  EXPECT_EQ(dir.Read("QAMObjek.dat"), map);
  EXPECT_EQ(dir.Read(".spielleiter-commit"), "meine Notizen");
  EXPECT_EQ(dir.Files(),
            (std::vector<std::string>{".spielleiter-commit", "QAMObjek.dat", "QAMSpiel.dat"}));
}

TEST_F(StorageModes, LRingsTheBellOnceForEveryIdsTextThatDoesNotComeBack) {
  Objekt& o = test::Put(test::MasterFeld(2, 2), {});
  o.Ids = ParseIdText("|Geld|");  // an empty ID in front: it is lost on loading
  test::Put(test::MasterFeld(3, 3), {}).Ids = ParseIdText("||Geld|");
  ASSERT_TRUE(SaveMap(world, "QAMObjek", world.Master).ok());
  ASSERT_TRUE(SavePlayers(world).ok());
  testing::internal::CaptureStdout();
  RunMode(world, history, memory, 'L', shown);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\a\a");
}

TEST_F(StorageModes, LoadingNothingUnlessBothFilesAreWhole) {
  ASSERT_TRUE(SaveMap(world, "QAMObjek", world.Master).ok());  // no player file beside it
  Spieler& anna = test::AddPlayer("Anna", "Nordmark");
  test::MasterFeld(3, 3).Typ = 6;
  const auto cells = world.Master.cells;
  Keys("x<Ret>");  // the message waits for Return or Esc
  RunMode(world, history, memory, 'L', shown);
  EXPECT_EQ(world.Master.cells, cells);
  EXPECT_EQ(test::MasterFeld(3, 3).Typ, 6);
  EXPECT_EQ(world.SpielerList, &anna);
  EXPECT_TRUE(
      test::WasDrawn(5, 469, "QAMSpiel.dat nicht geladen: Datei nicht gefunden (Fehler 2)"));
  EXPECT_EQ(ScriptedKeysLeft(), 0u);
  EXPECT_FALSE(test::WasDrawn(5, 379, "Objekte geladen"));
}

TEST_F(StorageModes, ThePlayerViewSavesAndLoadsOnlyThePlayersOwnMap) {
  Spieler& anna = test::AddPlayer("Anna", "Nordmark");
  world.AktiverSpieler = &anna;
  shown = ShownMap::ActivePlayer;
  anna.spielfeld.at(2, 2)->Typ = 3;
  RunMode(world, history, memory, '\\', shown);
  EXPECT_EQ(dir.Files(), (std::vector<std::string>{"Nordmark.dat"}));
  anna.spielfeld.at(2, 2)->Typ = 0;
  RunMode(world, history, memory, 'L', shown);
  EXPECT_EQ(anna.spielfeld.at(2, 2)->Typ, 3);
  EXPECT_EQ(test::MasterFeld(2, 2).Typ, 0);
  EXPECT_FALSE(test::WasDrawn(5, 379, "Objekte geladen"));
}

// The resident size of the process in bytes, where the system says it; 0 elsewhere.
std::size_t ResidentBytes() {
#ifdef __linux__
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  std::size_t resident = 0;
  if (!(statm >> pages >> resident)) return 0;
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
#else
  return 0;
#endif
}

// With the history off every load leaves it at once: the world it replaced, the 50 player
// records, a player's map and the ID lists only they held all go back to the store, so that
// the thousandth load finds the store as the first left it.
TEST_F(StorageModes, AThousandLoadsWithTheHistoryOffLeaveTheStoreAsTheFirstDid) {
  history.budget = 0;
  for (int n = 1; n <= 50; ++n) {
    test::AddPlayer("Spieler " + std::to_string(n), "Reich" + std::to_string(n), test::Grid::None);
  }
  Spieler& anna = test::AddPlayer("Anna", "Nordmark");
  test::Put(*anna.spielfeld.at(4, 4), {"Truppe"});
  ASSERT_TRUE(SaveMap(world, "Nordmark", anna.spielfeld).ok());
  // Every load brings a world whose Objekte carry IDs no world before had, so that the pool
  // gets lists that only this world holds: "Truppe|L0007-12|" for the 12th Objekt of load 7.
  for (int x = 1; x <= 20; ++x) {
    const std::string id = "L0000-" + std::string(x < 10 ? "0" : "") + std::to_string(x);
    test::Put(test::MasterFeld(x, 3), {"Truppe", id});
  }
  ASSERT_TRUE(SaveMap(world, "QAMObjek", world.Master).ok());
  ASSERT_TRUE(SavePlayers(world).ok());
  const std::string file = dir.Read("QAMObjek.dat");
  const auto loadBoth = [&](int n) {
    std::string numbered = file;
    char load[5];
    std::snprintf(load, sizeof load, "%04d", n);
    for (std::size_t at = numbered.find("L0000-"); at != std::string::npos;
         at = numbered.find("L0000-", at + 1)) {
      numbered.replace(at + 1, 4, load);
    }
    dir.Write("QAMObjek.dat", numbered);
    shown = ShownMap::Master;
    RunMode(world, history, memory, 'L', shown);
    // Anna of the new list, with her map from its file, as the player view gives it.
    world.AktiverSpieler = world.SpielerList;
    while (world.AktiverSpieler->Reich != "Nordmark")
      world.AktiverSpieler = world.AktiverSpieler->next;
    shown = ShownMap::ActivePlayer;
    RunMode(world, history, memory, 'L', shown);
    ReleaseRetiredPlayers(world, history);  // as the mode loop does between the modes
  };
  loadBoth(0);
  loadBoth(1);
  const std::size_t free = StoreTotalFree();
  const std::size_t largest = StoreLargestFree();
  const std::size_t carved = StoreCarved();
  // What the loads say on the status lines is no memory of the world: the log keeps none of it.
  KeepTextLog(false);
  [[maybe_unused]] const std::size_t resident = ResidentBytes();
  for (int n = 2; n < 1000; ++n) loadBoth(n);
  KeepTextLog(true);
  EXPECT_EQ(StoreTotalFree(), free);
  EXPECT_EQ(StoreLargestFree(), largest);
  EXPECT_EQ(StoreCarved(), carved);
#if !defined(__SANITIZE_ADDRESS__)
  // The sanitizer's quarantine holds freed memory for a while; without it the process stays
  // within a MiB of where it was.
  EXPECT_LE(ResidentBytes(), resident + (std::size_t{1} << 20));
#endif
  ASSERT_NE(world.SpielerList, nullptr);
  EXPECT_EQ(world.SpielerList->Reich, "Reich1");
}

// Whether the text (code page 437) was drawn on line 7 since the log held `from` entries.
bool DrawnSince(std::size_t from, std::string_view text) {
  const std::vector<std::string> log = test::LogFrom(from);
  return std::find(log.begin(), log.end(), test::LogEntry(5, 7, text)) != log.end();
}

// A load that could not be taken back (history off, or the map it replaces larger than the
// budget) asks first when it would replace unsaved work; one that can be taken back loads at
// once, as does one over saved work.
TEST_F(StorageModes, ALoadThatCouldNotBeTakenBackAsksBeforeItReplacesUnsavedWork) {
  Spieler& anna = test::AddPlayer("Anna", "Nordmark");
  ASSERT_TRUE(SaveMap(world, "QAMObjek", world.Master).ok());
  ASSERT_TRUE(SavePlayers(world).ok());
  ASSERT_TRUE(SaveMap(world, "Nordmark", anna.spielfeld).ok());
  const auto change = [&](MapRef map) {
    Record(world, history, "Typ", map, {SetNumber{FieldPath(map, 3, 3), NumberField::Typ, 6}});
  };
  const std::string askWorld = "Nicht gespeichert: Welt. Trotzdem laden mit J";
  const std::string askMap = "Nicht gespeichert: Nordmark. Trotzdem laden mit J";
  const struct {
    const char* what;
    std::size_t budget;
    bool playerView;
    bool unsaved;
    const char* keys;
    bool asked;
    bool loaded;
  } cases[] = {
      {"history off, unsaved, J", 0, false, true, "J", true, true},
      {"history off, unsaved, j (as J)", 0, false, true, "j", true, true},
      {"history off, unsaved, another key", 0, false, true, "n", true, false},
      {"history off, saved", 0, false, false, "", false, true},
      {"within the budget, unsaved", 256u << 20, false, true, "", false, true},
      {"a budget below the map, unsaved", 1000, false, true, "n", true, false},
      {"history off, a player's map unsaved, another key", 0, true, true, "n", true, false},
      {"history off, a player's map unsaved, J", 0, true, true, "J", true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearHistory(world, history);
    history.budget = c.budget;
    MarkSaved(history, nullptr);
    MarkSaved(history, &anna);
    world.AktiverSpieler = &anna;
    const MapRef map = c.playerView ? MapRef{&anna} : MapRef{};
    shown = c.playerView ? ShownMap::ActivePlayer : ShownMap::Master;
    if (c.unsaved) {
      change(map);
    } else {
      MapOf(world, map).at(3, 3)->Typ = 6;  // as if loaded so
    }
    const std::size_t from = test::LogFrom(0).size();
    Keys(c.keys);
    RunMode(world, history, memory, 'L', shown);
    EXPECT_EQ(ScriptedKeysLeft(), 0u);
    EXPECT_EQ(DrawnSince(from, c.playerView ? askMap : askWorld), c.asked);
    EXPECT_EQ(DrawnSince(from, "Nichts geladen"), c.asked && !c.loaded);
    EXPECT_EQ(MapOf(world, map).at(3, 3)->Typ, c.loaded ? 0 : 6);
  }
}

// With the history off every step leaves at once: taking back says so instead of claiming
// that nothing was done.
TEST_F(StorageModes, TakingBackPastTheBudgetSaysThatOlderStepsAreGone) {
  history.budget = 0;
  Keys("*<Undo>p");
  RunMode(world, history, memory, 'T', shown);
  EXPECT_TRUE(DrawnSince(0, "Ältere Schritte nicht mehr rückgängig zu machen: Speichergrenze"_cp));
  history.budget = 256u << 20;
  ClearHistory(world, history);
  const std::size_t from = test::LogFrom(0).size();
  Keys("<Undo>p");
  RunMode(world, history, memory, 'T', shown);
  EXPECT_TRUE(DrawnSince(from, "Nichts rückgängig zu machen"_cp));
}

// Realms from a player file made elsewhere still load, but no file is written (nor read) for
// one that cannot name files of its own.
TEST_F(StorageModes, ARealmThatCannotNameFilesOfItsOwnGetsNoFile) {
  const struct {
    const char* reich;
    const char* said;
  } cases[] = {
      {"../Piraten", "Reich \"../Piraten\": das Zeichen / geht in keinen Dateinamen"},
      {"qamobjek", "Reich \"qamobjek\" hieße wie QAMObjek.dat des Spiels"},
      {"NORDMARK", "Reich \"NORDMARK\" hieße wie das Reich Nordmark"},
      {"", "Ein Reich braucht einen Namen"},
  };
  for (const auto& c : cases) {
    test::FreshWorld();
    test::AddPlayer("Anna", "Nordmark");
    Spieler& odd = test::AddPlayer("Hein", c.reich);
    world.AktiverSpieler = &odd;
    shown = ShownMap::ActivePlayer;
    const std::string said = *Cp437FromUtf8(c.said);
    for (const std::uint8_t mode : {'\\', 'L'}) {
      Keys("<Esc>");
      ClearTextLog();
      RunMode(world, history, memory, mode, shown);
      // As line 7 holds it: the text about "../Piraten" with "gespeichert" is one too long.
      EXPECT_TRUE(test::WasDrawn(
          5, 469, FitLine7(said + (mode == 'L' ? ", nichts geladen" : ", nichts gespeichert"))))
          << c.reich << " " << mode;
    }
    EXPECT_TRUE(dir.Files().empty()) << c.reich;
  }
}

}  // namespace
}  // namespace sl
