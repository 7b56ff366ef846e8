// Tests of the kept turns: closing a turn keeps the game's files of that moment whole under
// Züge/<Nummer>/, untouched by later saves; only folders named by a number count as turns; the
// last turns are kept and the others removed.
#include "turns/turns.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/paths.h"
#include "reports/statistics.h"
#include "storage/map_file.h"
#include "storage/player_file.h"
#include "support/world_builder.h"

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
