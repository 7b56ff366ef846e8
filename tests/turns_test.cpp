// Tests of the kept turns: closing a turn keeps the game's files of that moment whole under
// Züge/<Nummer>/, untouched by later saves, as hard links where the file system has them and
// as copies where not; only folders named by a number count as turns; the last turns are kept
// and the others removed; what the tool and the workbench say of it.
#include "turns/turns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/os.h"
#include "platform/paths.h"
#include "reports/statistics.h"
#include "storage/map_file.h"
#include "storage/player_file.h"
#include "support/system.h"
#include "support/world_builder.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace sl {
namespace {

namespace fs = std::filesystem;

World& world = test::TestWorld();

class TurnsTest : public testing::Test {
 protected:
  void SetUp() override { test::FreshWorld(); }
  // The world, the players Nordmark and Südmark, the map of Nordmark and its report.
  void SaveGame() {
    test::AddPlayer("Anna", "Nordmark");
    test::AddPlayer("Bert", "Südmark"_cp);
    ASSERT_TRUE(SaveMap(world, kMasterBase, world.Master).ok());
    ASSERT_TRUE(SavePlayers(world).ok());
    ASSERT_TRUE(SaveMap(world, "Nordmark", world.Master).ok());
    dir.Write("Nordmark.TXT", "Auswertung\r\n");
    dir.Write("andere.txt", "gehört nicht zum Spiel");
  }

  test::ScratchDirectory dir{"turns"};
};

TEST_F(TurnsTest, AClosedTurnKeepsTheGameFilesOfThatMomentWhole) {
  SaveGame();
  EXPECT_EQ(CurrentTurn(), 1);
  EXPECT_TRUE(KeptTurns().empty());
  const std::string master = dir.Read("QAMObjek.dat");

  const TurnClosed first = CloseTurn();
  ASSERT_TRUE(first.result.ok());
  EXPECT_EQ(first.turn.number, 1);
  const std::vector<std::string> kept = {"Nordmark.TXT", "Nordmark.dat", "QAMObjek.dat",
                                         "QAMSpiel.dat"};
  EXPECT_EQ(first.turn.files, kept);
  EXPECT_EQ(CurrentTurn(), 2);

  // A save after the turn writes a new file: the turn keeps the old one, linked or copied.
  world.Master.at(3, 4)->Typ = 7;
  ASSERT_TRUE(SaveMap(world, kMasterBase, world.Master).ok());
  ASSERT_NE(dir.Read("QAMObjek.dat"), master);
  EXPECT_EQ(dir.Read("Züge/1/QAMObjek.dat"), master);

  dir.Write(std::string(kStatisticsFileName), "Statistik\r\n");
  const TurnClosed second = CloseTurn();
  ASSERT_TRUE(second.result.ok());
  const std::vector<KeptTurn> turns = KeptTurns();
  ASSERT_EQ(turns.size(), 2u);
  EXPECT_EQ(turns[0].files, kept);
  EXPECT_EQ(turns[1].number, 2);
  EXPECT_EQ(turns[1].files.size(), 5u);  // with Statisti.txt now
  EXPECT_EQ(turns[1].closed, second.turn.closed);
  EXPECT_EQ(turns[1].closed.size(), std::string("2027-01-02 03:04").size());
  EXPECT_EQ(dir.Read("Züge/2/QAMObjek.dat"), dir.Read("QAMObjek.dat"));
}

TEST_F(TurnsTest, OnlyAFolderNamedByANumberIsATurn) {
  SaveGame();
  ASSERT_TRUE(CloseTurn().result.ok());
  for (const char* other : {"Züge/01", "Züge/x2", "Züge/.3-999.neu", "Züge/1234567"}) {
    fs::create_directories(NativePath(dir.Path(other)));
  }
  dir.Write("Züge/4", "kein Ordner");
  const std::vector<KeptTurn> turns = KeptTurns();
  ASSERT_EQ(turns.size(), 1u);
  EXPECT_EQ(turns[0].number, 1);
  KeptTurn found;
  EXPECT_TRUE(FindTurn(1, found));
  EXPECT_FALSE(FindTurn(2, found));
  EXPECT_EQ(CloseTurn().turn.number, 2);
}

TEST_F(TurnsTest, WhatAnEndedProcessLeftBehindGoesAndNothingElse) {
  SaveGame();
  const std::string ended = std::to_string(test::EndedProcessId());
  const std::string mine = std::to_string(os::ProcessId());
  const std::vector<std::string> gone = {"Züge/.3-" + ended + ".neu", "Züge/.2-" + ended + ".weg"};
  const std::vector<std::string> kept = {"Züge/.5-" + mine + ".neu", "Züge/.x-" + ended + ".neu",
                                         "Züge/.4-" + ended + ".alt", "Züge/3-" + ended + ".neu"};
  const auto leave = [this](const std::string& folder) {
    fs::create_directories(NativePath(dir.Path(folder)));
    dir.Write(folder + "/QAMObjek.dat", "Rest");
  };
  for (const std::string& folder : gone) leave(folder);
  for (const std::string& folder : kept) leave(folder);
  ASSERT_TRUE(CloseTurn().result.ok());
  for (const std::string& folder : gone) EXPECT_FALSE(dir.Has(folder)) << folder;
  for (const std::string& folder : kept) EXPECT_TRUE(dir.Has(folder)) << folder;
  // A removal cuts short what it leaves behind the same way.
  leave(gone[1]);
  EXPECT_TRUE(KeepLastTurns(1).removed.empty());
  EXPECT_FALSE(dir.Has(gone[1]));
}

TEST_F(TurnsTest, KeepingTheLastTurnsRemovesTheOthers) {
  SaveGame();
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(CloseTurn().result.ok());
  EXPECT_TRUE(KeepLastTurns(4).removed.empty());
  const TurnsRemoved removed = KeepLastTurns(2);
  ASSERT_TRUE(removed.result.ok());
  EXPECT_EQ(removed.removed, (std::vector<int>{1, 2}));
  const std::vector<KeptTurn> turns = KeptTurns();
  ASSERT_EQ(turns.size(), 2u);
  EXPECT_EQ(turns[0].number, 3);
  EXPECT_EQ(CurrentTurn(), 5);  // the numbers go on where they were
  // Nothing of the removed turns is left behind, under their names or others.
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(NativePath(dir.Path("Züge")))) {
    left.push_back(Utf8Path(entry.path().filename()));
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"3", "4"}));
  // The game's files stay whatever goes: the links of a turn are only links.
  EXPECT_TRUE(dir.Has("QAMObjek.dat"));
  EXPECT_EQ(KeepLastTurns(1).removed, std::vector<int>{3});
  EXPECT_EQ(KeepLastTurns(1).removed, std::vector<int>{});
}

// Kept as links, a turn costs no room: each of its files is the game's file of that moment.
TEST_F(TurnsTest, AFileSystemWithHardLinksKeepsEachFileAsALink) {
  SaveGame();
  const TurnClosed closed = CloseTurn();
  ASSERT_TRUE(closed.result.ok());
  EXPECT_TRUE(closed.linked);
  EXPECT_EQ(closed.copied, 0u);
  for (const std::string& name : closed.turn.files) {
#ifndef _WIN32
    // Windows under Wine counts every file's links as one: there the identity tells.
    EXPECT_EQ(fs::hard_link_count(NativePath(dir.Path("Züge/1/" + name))), 2u) << name;
#endif
    EXPECT_TRUE(fs::equivalent(NativePath(dir.Path("Züge/1/" + name)), NativePath(dir.Path(name))))
        << name;
  }
  EXPECT_EQ(ClosedTurnText(closed), "Zug 1 abgeschlossen: 4 Dateien in Züge/1, verlinkt");
}

#ifndef _WIN32
// A game file may be a symbolic link to where the game master keeps it: the turn keeps the
// file it names, linked where that lies on the same file system, else copied; never the link.
TEST_F(TurnsTest, AGameFileThatIsASymbolicLinkIsKeptAsTheFileItNames) {
  SaveGame();
  const fs::path shm = "/dev/shm";
  std::error_code ec;
  if (!fs::is_directory(shm, ec) || fs::space(shm, ec).available == 0) {
    GTEST_SKIP() << "no second file system at /dev/shm";
  }
  struct stat here {};
  struct stat there {};
  ASSERT_EQ(::stat(dir.Path("").c_str(), &here), 0);
  ASSERT_EQ(::stat(shm.c_str(), &there), 0);
  if (here.st_dev == there.st_dev) GTEST_SKIP() << "/dev/shm is on the game's file system";

  // The map on another file system, the report beside the game under another name.
  const fs::path elsewhere = shm / ("spielleiter-turns-" + std::to_string(::getpid()) + ".dat");
  fs::copy_file(NativePath(dir.Path("QAMObjek.dat")), elsewhere,
                fs::copy_options::overwrite_existing);
  fs::remove(NativePath(dir.Path("QAMObjek.dat")));
  fs::create_symlink(elsewhere, NativePath(dir.Path("QAMObjek.dat")));
  fs::rename(NativePath(dir.Path("Nordmark.TXT")), NativePath(dir.Path("bericht.txt")));
  fs::create_symlink("bericht.txt", NativePath(dir.Path("Nordmark.TXT")));
  const std::string master = dir.Read("QAMObjek.dat");

  const TurnClosed closed = CloseTurn();
  ASSERT_TRUE(closed.result.ok());
  EXPECT_FALSE(closed.linked);
  EXPECT_EQ(closed.copied, 1u);
  EXPECT_EQ(closed.turn.files.size(), 4u);
  EXPECT_EQ(ClosedTurnText(closed),
            "Zug 1 abgeschlossen: 4 Dateien in Züge/1, 3 verlinkt, 1 kopiert");
  for (const char* name : {"Züge/1/QAMObjek.dat", "Züge/1/Nordmark.TXT"}) {
    EXPECT_FALSE(fs::is_symlink(NativePath(dir.Path(name)))) << name;
  }
  EXPECT_EQ(fs::hard_link_count(NativePath(dir.Path("Züge/1/QAMObjek.dat"))), 1u);
  EXPECT_EQ(fs::hard_link_count(NativePath(dir.Path("bericht.txt"))), 2u);
  // The map changed where it lies: the turn keeps it as it was.
  std::ofstream(elsewhere, std::ios::binary) << "eine andere Welt";
  EXPECT_EQ(dir.Read("Züge/1/QAMObjek.dat"), master);
  fs::remove(elsewhere);
}
#endif

TEST_F(TurnsTest, AFolderWithoutTheMasterMapHoldsNoGameAndKeepsNoTurn) {
  SaveGame();
  fs::remove(NativePath(dir.Path("QAMObjek.dat")));
  EXPECT_FALSE(HoldsAGame());
  const TurnClosed closed = CloseTurn();
  EXPECT_FALSE(closed.result.ok());
  EXPECT_EQ(closed.result.file, "QAMObjek.dat");
  EXPECT_FALSE(dir.Has("Züge"));
  EXPECT_EQ(CurrentTurn(), 1);
}

TEST(TurnTexts, SayHowManyFilesAndHowTheyWereKeptAndWhichTurnsWent) {
  const struct {
    std::size_t files;
    std::size_t copied;
    const char* said;
  } closings[] = {
      {1, 0, "Zug 7 abgeschlossen: 1 Datei in Züge/7, verlinkt"},
      {2, 0, "Zug 7 abgeschlossen: 2 Dateien in Züge/7, verlinkt"},
      {2, 2, "Zug 7 abgeschlossen: 2 Dateien in Züge/7, kopiert"},
      {3, 1, "Zug 7 abgeschlossen: 3 Dateien in Züge/7, 2 verlinkt, 1 kopiert"},
  };
  for (const auto& c : closings) {
    TurnClosed closed;
    closed.turn.number = 7;
    closed.turn.files.assign(c.files, "QAMObjek.dat");
    closed.copied = c.copied;
    EXPECT_EQ(ClosedTurnText(closed), c.said);
  }
  const struct {
    std::vector<int> removed;
    const char* said;
  } removals[] = {
      {{}, "nichts zu entfernen"},
      {{1}, "entfernt: Zug 1"},
      {{1, 2}, "entfernt: Zug 1, Zug 2"},
  };
  for (const auto& r : removals) {
    TurnsRemoved removed;
    removed.removed = r.removed;
    EXPECT_EQ(RemovedTurnsText(removed), r.said);
  }
}

TEST_F(TurnsTest, SomethingElseUnderTheNameOfTheTurnsFolderIsRefused) {
  SaveGame();
  dir.Write("Züge", "eine Datei");
  const TurnClosed closed = CloseTurn();
  EXPECT_EQ(closed.result.problem, FileProblem::NotOurFolder);
  EXPECT_EQ(dir.Read("Züge"), "eine Datei");
}

}  // namespace
}  // namespace sl
