// End-to-end tests of the marks of what changed since the last closed turn (F3): without a
// turn nothing to compare, after a turn and edits exactly the changed fields framed in the mark
// colour, the marks following the edits and the undo, line 7 telling the field under the
// cursor, the same key taking the marks away, a player's map against its own map of the turn,
// and a turn's map that cannot be read.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "screen/hexmap.h"
#include "support/replay.h"

namespace sl {
namespace {

using namespace test;  // NOLINT: the runs and their helpers

// The demo game, made once; with its turn 1 kept as the game's files of that moment.
const fs::path& Demo(bool withTurn) {
  static const fs::path plain = [] {
    FreshGameDir("marks-demo");
    EXPECT_EQ(ReplayExample("demo.keys", "marks-demo").status, 0);
    return GameDir("marks-demo");
  }();
  static const fs::path turned = [] {
    fs::path dir = GameDir("marks-demo-turn");
    CopyGame(plain, dir);
    const fs::path turn = dir / "Züge" / "1";
    fs::create_directories(turn);
    for (const char* file : {"QAMObjek.dat", "QAMSpiel.dat", "Nordmark.dat"}) {
      fs::copy_file(dir / file, turn / file);
    }
    return dir;
  }();
  return withTurn ? turned : plain;
}

// The keys run on a copy of the demo game.
Replayed InDemo(const std::string& keys, bool withTurn = true) {
  CopyGame(Demo(withTurn), GameDir("marks-run"));
  return ReplayKeys(keys, "marks-run");
}

// The fields with a pixel in the mark colour on the screen at the end, by their labels.
std::set<std::string> Framed(const Replayed& run) {
  std::set<std::string> framed;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (run.frame[static_cast<std::size_t>(y * kScreenWidth + x)] != kMarkColour) continue;
      const std::optional<HexCell> cell = CellAt(x, y);
      framed.insert(cell ? Label(cell->column, cell->row) : "off the map");
    }
  }
  return framed;
}

TEST(ChangeMarks, WithoutAClosedTurnF3SaysSoAndMarksNothing) {
  const Replayed run = InDemo("L*<F3><Right>", false);
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(Line7(run).back(), "Noch kein Zug abgeschlossen: nichts zu vergleichen");
  EXPECT_TRUE(Framed(run).empty());
}

// The fields framed at the end and what line 7 said after the load, key by key.
TEST(ChangeMarks, FrameExactlyTheFieldsChangedSinceTheTurnAndFollowTheEdits) {
  const struct {
    const char* what;
    const char* keys;
    std::set<std::string> framed;
    std::vector<std::string> said;
  } cases[] = {
      {"a field changed",
       "L*<F3><Right>",
       {"U12"},
       {"Terrain auf U12: Gebirge-Wüste", "Seit Zug 1: Terrain Gebirge-Wald -> Gebirge-Wüste",
        "Seit Zug 1 hier nichts geändert"}},
      {"an edit with the marks shown is marked at once",
       "L*<F3><Right><Right>*<Left>",
       {"U12", "W12"},
       {"Terrain auf U12: Gebirge-Wüste", "Seit Zug 1: Terrain Gebirge-Wald -> Gebirge-Wüste",
        "Seit Zug 1 hier nichts geändert", "Seit Zug 1 hier nichts geändert",
        "Terrain auf W12: Bergland-Wald", "Seit Zug 1 hier nichts geändert"}},
      {"an edit taken back is no change",
       "L*<F3><Right><Right>*<Undo><Right>",
       {"U12"},
       {"Terrain auf U12: Gebirge-Wüste", "Seit Zug 1: Terrain Gebirge-Wald -> Gebirge-Wüste",
        "Seit Zug 1 hier nichts geändert", "Seit Zug 1 hier nichts geändert",
        "Terrain auf W12: Bergland-Wald", "Rückgängig: Terrain auf W12",
        "Seit Zug 1 hier nichts geändert"}},
      {"F3 again takes the marks away",
       "L*<F3><F3><Right>",
       {},
       {"Terrain auf U12: Gebirge-Wüste", "Seit Zug 1: Terrain Gebirge-Wald -> Gebirge-Wüste",
        "Markierung der Änderungen aufgehoben"}},
      {"a word written straight on line 7 stands until the next key",
       "L*<F3>?9<Ret><Right>",
       {"U12"},
       {"Terrain auf U12: Gebirge-Wüste", "Seit Zug 1: Terrain Gebirge-Wald -> Gebirge-Wüste",
        "Kein Spieler 9: Nordmark gewählt, Nordmark.dat geladen",
        "Seit Zug 1 hier nichts geändert"}},
      {"by owner too, where the map has no frames",
       "Lp*<F3><Right>",
       {"U12"},
       {"Terrain auf U12: Gebirge-Wüste", "Seit Zug 1: Terrain Gebirge-Wald -> Gebirge-Wüste",
        "Seit Zug 1 hier nichts geändert"}},
  };
  for (const auto& c : cases) {
    const Replayed run = InDemo(c.keys);
    ASSERT_EQ(run.status, 0) << c.what;
    EXPECT_EQ(Framed(run), c.framed) << c.what;
    std::vector<std::string> said = Line7(run);
    ASSERT_FALSE(said.empty()) << c.what;
    said.erase(said.begin());  // the load's word
    EXPECT_EQ(said, c.said) << c.what;
  }
}

// On Nordmark's own map its map of the turn is the one compared; the Master's marks are its own.
TEST(ChangeMarks, OnAPlayersMapItsOwnMapOfTheTurnIsCompared) {
  const Replayed run = InDemo("L?1<Ret>s*<F3><Right>s<F3>");
  ASSERT_EQ(run.status, 0);
  const std::vector<std::string> said = Line7(run);
  ASSERT_GE(said.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(said.end() - 3, said.end()),
            (std::vector<std::string>{"Seit Zug 1: Terrain Terra Inkognita -> Wasser",
                                      "Seit Zug 1 hier nichts geändert",
                                      "Seit Zug 1 hier nichts geändert"}));
  EXPECT_TRUE(Framed(run).empty());  // the Master has not changed since
}

TEST(ChangeMarks, ATurnsMapThatCannotBeReadIsSaid) {
  const Replayed intact = InDemo("L<F3>");
  WriteBytes(GameDir("marks-run") / "Züge" / "1" / "QAMObjek.dat", "kaputt");
  const Replayed run = ReplayKeys("L<F3><Right>", "marks-run");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(Line7(intact).back(), "Seit Zug 1 hier nichts geändert");
  EXPECT_EQ(Line7(run).back().rfind("Züge/1/QAMObjek.dat nicht geladen: ", 0), 0u)
      << Line7(run).back();
  EXPECT_TRUE(Framed(run).empty());
}

}  // namespace
}  // namespace sl
