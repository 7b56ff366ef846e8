// Closing a turn in the workbench: "Z" in both views, on the Master and on a player's map, asks
// on line 7 and closes the turn on "J"; refused while work is unsaved, while another process
// holds the folder and in a folder without a game; the window title names the turn being
// worked on once one is closed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/replay.h"

namespace sl {
namespace {

using namespace test;  // NOLINT: the runs and their helpers

namespace fs = std::filesystem;

// The files a turn keeps, by name (its note left out).
std::vector<std::string> KeptIn(const fs::path& turn) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(turn)) {
    if (entry.path().filename() != "Zug.txt") names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Turns, ZAsksAndJClosesTheTurnInBothViewsAndTheTitleNamesTheNextTurn) {
  const fs::path dir = FreshGameDir("turn-close");
  ASSERT_EQ(ReplayKeys("*\\", "turn-close").status, 0);
  const std::string world = ReadBytes(dir / "QAMObjek.dat");

  // "Z" answered with another key, then "z" with "j"; in the political view "Z" with "J".
  const Replayed run = ReplayKeys("ZNzjPZxZJ", "turn-close");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Line7(run), (std::vector<std::string>{
                            "Zug 1 abschließen? (J/N)",
                            "Zug 1 nicht abgeschlossen",
                            "Zug 1 abschließen? (J/N)",
                            "Zug 1 abgeschlossen: 2 Dateien in Züge/1, verlinkt",
                            "Zug 2 abschließen? (J/N)",
                            "Zug 2 nicht abgeschlossen",
                            "Zug 2 abschließen? (J/N)",
                            "Zug 2 abgeschlossen: 2 Dateien in Züge/2, verlinkt",
                        }));
  EXPECT_EQ(KeptIn(dir / "Züge" / "1"), (std::vector<std::string>{"QAMObjek.dat", "QAMSpiel.dat"}));
  EXPECT_EQ(ReadBytes(dir / "Züge" / "1" / "QAMObjek.dat"), world);
  EXPECT_TRUE(fs::is_directory(dir / "Züge" / "2"));
  EXPECT_FALSE(fs::exists(dir / "Züge" / "3"));
  // The title as it stood at each key: no turn at the start, the next one at once after each.
  const std::string title = "spielleiter – e2e-turn-close – ";
  std::vector<std::string> titles = TitlesAtEachKey(run);
  titles.erase(std::unique(titles.begin(), titles.end()), titles.end());
  EXPECT_EQ(titles, (std::vector<std::string>{title + "Karte: Welt", title + "Zug 2 – Karte: Welt",
                                              title + "Zug 3 – Karte: Welt"}));

  // The next start knows the turn from the folder.
  EXPECT_EQ(Titles(ReplayKeys("", "turn-close")).back(), title + "Zug 3 – Karte: Welt");
}

TEST(Turns, OnAPlayersMapTheTurnIsClosedAsOnTheWorld) {
  const fs::path dir = FreshGameDir("turn-player");
  ASSERT_EQ(ReplayExample("demo.keys", "turn-player").status, 0);
  fs::remove_all(dir / "Journal");
  const Replayed run = ReplayKeys("L?1<Ret>SZJ", "turn-player");
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> said = Line7(run);
  ASSERT_GE(said.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(said.end() - 2, said.end()),
            (std::vector<std::string>{"Zug 1 abschließen? (J/N)",
                                      "Zug 1 abgeschlossen: 3 Dateien in Züge/1, verlinkt"}));
  EXPECT_EQ(KeptIn(dir / "Züge" / "1"),
            (std::vector<std::string>{"Nordmark.dat", "QAMObjek.dat", "QAMSpiel.dat"}));
  EXPECT_EQ(Titles(run).back(), "spielleiter – e2e-turn-player – Zug 2 – Karte: Nordmark (Anna)");
}

TEST(Turns, ZIsRefusedWithUnsavedWorkWhileTheFolderIsHeldAndWithoutAGame) {
  // No game in the folder: nothing to close.
  const fs::path dir = FreshGameDir("turn-refused");
  Replayed run = ReplayKeys("Z", "turn-refused");
  EXPECT_EQ(Line7(run),
            std::vector<std::string>{
                "Kein Spiel im Ordner (QAMObjek.dat fehlt): Zug 1 nicht abgeschlossen"});

  // Unsaved work: said what, and that it is saved first; once saved the question comes.
  run = ReplayKeys("*Z\\Z<Esc>", "turn-refused");
  EXPECT_EQ(Line7(run), (std::vector<std::string>{
                            "Terrain auf U12: Wasser",
                            "Nicht gespeichert: Welt. Erst speichern, dann Zug 1 abschließen",
                            "Gespeichert: QAMObjek.dat, QAMSpiel.dat", "Zug 1 abschließen? (J/N)",
                            "Zug 1 nicht abgeschlossen"}));
  EXPECT_FALSE(fs::exists(dir / "Züge"));

  // A second workbench, which only reads the folder another one holds.
  const int held = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  run = ReplayKeys("ZJ", "turn-refused");
  ::close(held);
  const std::string by = "Ordner wird von Prozess " + std::to_string(::getpid()) + " benutzt: ";
  EXPECT_EQ(Line7(run), (std::vector<std::string>{by + "nur lesen, nichts wird gespeichert",
                                                  by + "Zug 1 nicht abgeschlossen"}));
  EXPECT_FALSE(fs::exists(dir / "Züge"));
}

}  // namespace
}  // namespace sl
