// Tests of the game folder: which files are the game's (an output never lands on one), a file
// written whole or not at all, the dated copies in Sicherung/ and their order, the folders the
// programs keep (never a link or a file of their name), the leftovers of killed saves, and the
// lock.
#include "storage/game_folder.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "platform/errors.h"
#include "platform/os.h"
#include "screen/messages.h"
#include "storage/map_file.h"
#include "storage/player_file.h"
#include "support/system.h"
#include "support/world_builder.h"

namespace sl {
namespace {

namespace fs = std::filesystem;

World& world = test::TestWorld();

class GameFolderTest : public testing::Test {
 protected:
  void SetUp() override { test::FreshWorld(); }
  std::string Path(const std::string& name) const { return dir.Path(name); }
  // A game in the folder: the world, the players Nordmark and Südmark, the map of Nordmark.
  void SaveGame() {
    test::AddPlayer("Anna", "Nordmark");
    test::AddPlayer("Bert", "Südmark"_cp);
    ASSERT_TRUE(SaveMap(world, kMasterBase, world.Master).ok());
    ASSERT_TRUE(SavePlayers(world).ok());
    ASSERT_TRUE(SaveMap(world, "Nordmark", world.Master).ok());
  }

  test::ScratchDirectory dir{"game-folder"};
};

// Every name an output must not take, and the ones next to them that it may.
TEST_F(GameFolderTest, AnOutputIsNeverAFileOfTheGame) {
  SaveGame();
  ASSERT_TRUE(SaveMap(world, kMasterBase, world.Master).ok());  // a .bak and a dated copy
  const std::vector<std::string> copies = DatedCopiesOf("QAMObjek.dat");
  ASSERT_EQ(copies.size(), 1u);
  fs::create_directories(Path("andere"));
  const std::string other = Path("andere/QAMObjek.dat");
  dir.Write("andere/QAMObjek.dat", "eine andere Welt");
  fs::create_directories(Path("leer"));
  const struct {
    std::string path;
    std::string gameFile;  // what it is to the game, or "" for a file an output may be
  } cases[] = {
      {Path("QAMObjek.dat"), "QAMObjek.dat"},
      {Path("QAMSpiel.dat"), "QAMSpiel.dat"},
      {Path("Nordmark.dat"), "Nordmark.dat"},
      {Path("QAMObjek.bak"), "QAMObjek.bak"},
      {Path("Sicherung/" + copies[0]), "Sicherung/" + copies[0]},
      // Not there yet, but the game would take it for its own.
      {Path("Südmark.dat"), "Südmark.dat"},
#ifdef _WIN32
      {Path("nordmark.dat"), "Nordmark.dat"},  // the same file where case is not told apart
#else
      {Path("nordmark.dat"), "nordmark.dat"},
#endif
      {Path("Notiz.bak"), "Notiz.bak"},
      {Path("Sicherung/bild.png"), "Sicherung/bild.png"},
      {Path("Rettung/QAMObjek.dat"), ""},  // no such folder: nothing kept there
      // Other spellings of the same files.
      {Path("andere/../QAMObjek.dat"), "QAMObjek.dat"},
      {Path("./QAMSpiel.dat"), "QAMSpiel.dat"},
      // The game of another folder.
      {other, "QAMObjek.dat"},
      {Path("andere/QAMSpiel.dat"), "QAMSpiel.dat"},
      // What an output may be.
      {Path("karte.png"), ""},
      {Path("Nordmark.TXT"), ""},
      {Path("Nordmarkt.dat"), ""},
      {Path("Westmark.dat"), ""},
      {Path("QAMObjek.dat.png"), ""},
      {Path("leer/QAMObjek.dat"), ""},  // a folder without a game holds no game file
  };
  for (const auto& c : cases) EXPECT_EQ(GameFileAt(c.path), c.gameFile) << c.path;
    // From another folder than the game's, by the identity of the file.
#ifndef _WIN32
  fs::create_symlink(Path("QAMObjek.dat"), Path("leer/verweis.png"));
  fs::create_symlink("../Nordmark.dat", Path("leer/Nordmark.html"));
  EXPECT_EQ(GameFileAt(Path("leer/verweis.png")), "QAMObjek.dat");
  EXPECT_EQ(GameFileAt(Path("leer/Nordmark.html")), "Nordmark.dat");
  fs::create_symlink(Path("Sicherung"), Path("leer/sicher"));
  EXPECT_EQ(GameFileAt(Path("leer/sicher/x.png")), "Sicherung/x.png");
#endif
  EXPECT_EQ(KeptFolderAt(Path("Sicherung")), "Sicherung");
  EXPECT_EQ(KeptFolderAt(Path("leer")), "");
}

TEST_F(GameFolderTest, AnOutputRefusedLeavesTheGameFileAsItWas) {
  SaveGame();
  const std::string before = dir.Read("QAMObjek.dat");
  for (const FileRole role : {FileRole::Output, FileRole::Report}) {
    const StorageResult refused = WriteWholeFile(Path("QAMObjek.dat"), "PNG", role);
    EXPECT_EQ(refused.problem, FileProblem::GameFile);
    EXPECT_EQ(refused.gameFile, "QAMObjek.dat");
  }
  EXPECT_EQ(dir.Read("QAMObjek.dat"), before);
  EXPECT_EQ(dir.Files(),
            (std::vector<std::string>{"Nordmark.dat", "QAMObjek.dat", "QAMSpiel.dat"}));
  // The game itself saves it as ever.
  EXPECT_TRUE(SaveMap(world, kMasterBase, world.Master).ok());
}

#ifndef _WIN32
TEST_F(GameFolderTest, AnOutputReplacesALinkAndIsRefusedWhatIsNoFile) {
  dir.Write("ziel.txt", "bleibt");
  fs::create_symlink(Path("ziel.txt"), Path("seite.html"));
  ASSERT_TRUE(WriteWholeFile(Path("seite.html"), "neu", FileRole::Output).ok());
  EXPECT_FALSE(fs::is_symlink(Path("seite.html")));  // replaced, never written through
  EXPECT_EQ(dir.Read("seite.html"), "neu");
  EXPECT_EQ(dir.Read("ziel.txt"), "bleibt");

  ASSERT_EQ(::mkfifo(Path("pipe.html").c_str(), 0600), 0);
  const StorageResult pipe = WriteWholeFile(Path("pipe.html"), "neu", FileRole::Output);
  EXPECT_EQ(pipe.problem, FileProblem::NotAFile);  // refused before it is opened: no wait
  EXPECT_EQ(pipe.kind, FileKind::Pipe);

  dir.Write("fest.html", "alt");
  fs::permissions(Path("fest.html"), fs::perms::owner_read);
  const StorageResult readOnly = WriteWholeFile(Path("fest.html"), "neu", FileRole::Output);
  EXPECT_EQ(readOnly.problem, FileProblem::ReadOnly);
  EXPECT_EQ(dir.Read("fest.html"), "alt");
  fs::permissions(Path("fest.html"), fs::perms::owner_all);

  // A failure half-way leaves the page of the last run whole.
  dir.Write("halb.html", "alt");
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const StorageResult cut =
      WriteWholeFile(Path("halb.html"), std::string(5000, 'x'), FileRole::Output);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(cut.error, kWriteError);
  EXPECT_EQ(dir.Read("halb.html"), "alt");
  EXPECT_EQ(dir.Files(), (std::vector<std::string>{"fest.html", "halb.html", "pipe.html",
                                                   "seite.html", "ziel.txt"}));
}
#endif

// Which copies remain after 25 saves, and in which order: the newest twenty, numbered in the
// order they were made whatever their clock says, each a file of its own.
TEST_F(GameFolderTest, TheDatedCopiesAreTheNewestTwentyInTheOrderTheyWereMade) {
  fs::create_directories(Path("Sicherung"));
  // Copies of an earlier version (no number, by the clock) and ones with a clock gone wrong.
  dir.Write("Sicherung/QAMObjek-2099-01-01-000000.dat", "alt ohne Nummer");
  dir.Write("Sicherung/QAMObjek-2099-01-01-000000-2.dat", "alt ohne Nummer, zweite");
  dir.Write("Sicherung/QAMSpiel-000007-2099-12-31-235959.dat", "ein anderes File");
  std::vector<std::string> saved;
  for (int i = 0; i < 25; ++i) {
    test::MasterFeld(1, 1).Typ = static_cast<std::int16_t>(i % 16);
    test::MasterFeld(1, 1).Anzahl = static_cast<std::int16_t>(i);
    saved.push_back(MapFileBytes(world, world.Master));
    ASSERT_TRUE(SaveMap(world, kMasterBase, world.Master).ok());
  }
  const std::vector<std::string> copies = DatedCopiesOf("QAMObjek.dat");
  ASSERT_EQ(copies.size(), 20u);
  // The first save replaced nothing: the copies are of the states of saves 5 to 24 (the
  // replaced file of save n is the one save n-1 wrote), numbered 5 to 24, sorted by name too.
  for (std::size_t i = 0; i < copies.size(); ++i) {
    char number[8];
    std::snprintf(number, sizeof number, "%06zu", i + 5);
    EXPECT_EQ(copies[i].rfind(std::string("QAMObjek-") + number + "-", 0), 0u) << copies[i];
    EXPECT_EQ(dir.Read("Sicherung/" + copies[i]), saved[i + 4]) << copies[i];
  }
  EXPECT_TRUE(std::is_sorted(copies.begin(), copies.end()));
  EXPECT_EQ(DatedCopiesOf("QAMSpiel.dat").size(), 1u);  // counted per file
  EXPECT_TRUE(dir.Has("Sicherung/QAMSpiel-000007-2099-12-31-235959.dat"));

  // The .bak is another file than the newest copy: changing it changes no copy.
  dir.Write("QAMObjek.bak", "von Hand");
  EXPECT_EQ(dir.Read("Sicherung/" + copies.back()), saved[23]);
}

TEST_F(GameFolderTest, TheDatedCopiesKeepTheNewestTwentyOrAsManyAsSetOrNone) {
  const struct {
    const char* setting;  // SPIELLEITER_SICHERUNGEN, or none
    std::size_t kept;
  } cases[] = {{nullptr, 20}, {"3", 3}, {"1", 1}, {"0", 0}, {"drei", 20}};
  for (const auto& c : cases) {
    test::ScratchDirectory scratch{"dated-copies"};
    if (c.setting != nullptr) test::SetEnvironment("SPIELLEITER_SICHERUNGEN", c.setting);
    for (int i = 0; i < 25; ++i) {
      test::MasterFeld(1, 1).Typ = static_cast<std::int16_t>(i % 16);
      ASSERT_TRUE(SaveMap(world, kMasterBase, world.Master).ok());
    }
    test::SetEnvironment("SPIELLEITER_SICHERUNGEN", nullptr);
    EXPECT_EQ(DatedCopiesOf("QAMObjek.dat").size(), c.kept)
        << (c.setting != nullptr ? c.setting : "default");
  }
}

#ifndef _WIN32
TEST_F(GameFolderTest, ACopyThatFailsIsSaidAndLeavesNothingBehind) {
  // A large world first, then a small one: the save of the small one fits under the file size
  // limit, the copy of the large one does not.
  for (int i = 0; i < 40; ++i) test::Put(test::MasterFeld(2, 2), {"Truppe"});
  ASSERT_TRUE(SaveMap(world, kMasterBase, world.Master).ok());
  test::FreshWorld();
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 2 * 1075 * 286 + 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const StorageResult saved = SaveMap(world, kMasterBase, world.Master);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(saved.copyProblem, FileProblem::Failed);
  EXPECT_EQ(AfterSaveText(saved), "Gespeichert, aber keine Kopie in Sicherung (Fehler 101)");
  EXPECT_TRUE(fs::is_empty(Path("Sicherung")));
  EXPECT_EQ(dir.Read("QAMObjek.dat"), MapFileBytes(world, world.Master));
}

// A link or a file under the name of a folder the programs keep is never followed, never
// deleted, and nothing is written there; the save goes through and says so.
TEST_F(GameFolderTest, AKeptFolderThatIsALinkOrAFileIsRefusedAndLeftAsItIs) {
  fs::create_directories(Path("anderswo"));
  const struct {
    const char* what;
    FileKind kind;
    const char* said;
  } cases[] = {
      {"link", FileKind::Link, "Sicherung ist ein Verweis, kein Ordner: bitte wegräumen"},
      {"file", FileKind::Regular, "Sicherung ist eine Datei, kein Ordner: bitte wegräumen"},
  };
  for (const auto& c : cases) {
    fs::remove_all(Path("Sicherung"));
    if (c.kind == FileKind::Link) {
      fs::create_directory_symlink(Path("anderswo"), Path("Sicherung"));
    } else {
      dir.Write("Sicherung", "meine Notizen");
    }
    ASSERT_TRUE(SaveMap(world, kMasterBase, world.Master).ok());
    const StorageResult saved = SaveMap(world, kMasterBase, world.Master);
    ASSERT_TRUE(saved.ok()) << c.what;
    EXPECT_EQ(saved.copyProblem, FileProblem::NotOurFolder) << c.what;
    EXPECT_EQ(AfterSaveText(saved), *Cp437FromUtf8(std::string("Gespeichert, aber ") + c.said))
        << c.what;
    EXPECT_TRUE(fs::is_empty(Path("anderswo"))) << c.what;
    EXPECT_EQ(os::KindOfEntry(Path("Sicherung")), c.kind) << c.what;
    std::string path;
    EXPECT_EQ(KeptFolder(kDatedCopiesFolder, path).problem, FileProblem::NotOurFolder);
    EXPECT_EQ(path, "");
  }
  EXPECT_EQ(dir.Read("Sicherung"), "meine Notizen");

  // The recovery copies likewise: none written through a link, a file of the name not removed.
  fs::create_directory_symlink(Path("anderswo"), Path("Rettung"));
  EXPECT_EQ(WriteRecoveryWorld(world).problem, FileProblem::NotOurFolder);
  StorageResult refused;
  EXPECT_TRUE(RecoveryCopiesFound(refused).empty());
  EXPECT_EQ(refused.problem, FileProblem::NotOurFolder);
  dir.Write("anderswo/QAMObjek.dat", "eine andere Welt");
  ForgetRecoveryCopy(kRecoveryMap);
  EXPECT_EQ(dir.Read("anderswo/QAMObjek.dat"), "eine andere Welt");
  EXPECT_TRUE(fs::is_symlink(Path("Rettung")));
}
#endif

TEST_F(GameFolderTest, TheLeftoversOfAnEndedProcessGoAndNoOtherFiles) {
  const long ended = test::EndedProcessId();
  ASSERT_GT(ended, 0);
  const std::string gone = ".welt.dat.neu" + std::to_string(ended) + "-0";
  const std::string mine = ".welt.dat.neu" + std::to_string(os::ProcessId()) + "-3";
  dir.Write(gone, "Rest");
  dir.Write(mine, "in Arbeit");
  dir.Write(".welt.dat.neuxyz-1", "kein Rest");
  RemoveLeftovers(DataDirectory());
  std::vector<std::string> kept = {mine, ".welt.dat.neuxyz-1"};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(dir.Files(), kept);
}

TEST_F(GameFolderTest, AFolderHeldElsewhereRefusesWhatIsWrittenIntoItAndSaysWhat) {
  // A hold of its own, as another process's would be.
  os::FolderHold other = os::HoldFolder(DataDirectory());
  ASSERT_TRUE(other.held);
  const StorageResult refused = MayWriteIntoGameFolder("Statisti.txt");
  EXPECT_EQ(refused.problem, FileProblem::Locked);
  EXPECT_EQ(FailureText(refused, FileAction::Write),
            "Ordner wird von Prozess " + std::to_string(os::ProcessId()) +
                " benutzt: Statisti.txt nicht geschrieben");
  os::LetGoOfFolder(other);
  EXPECT_TRUE(MayWriteIntoGameFolder("Statisti.txt").ok());
}

TEST(BackupPath, IsTheBaseWithBakOrTheNameWithBak) {
  const struct {
    const char* path;
    const char* backup;
  } cases[] = {
      {"spiel/QAMObjek.dat", "spiel/QAMObjek.bak"},
      {"QAMOBJEK.DAT", "QAMOBJEK.bak"},
      {"Nordmark.Dat", "Nordmark.bak"},
      {"Statisti.txt", "Statisti.txt.bak"},
      {"spiel/.dat", "spiel/.dat.bak"},
      {"a.dat/b", "a.dat/b.bak"},
  };
  for (const auto& c : cases) EXPECT_EQ(BackupPath(c.path), c.backup) << c.path;
}

}  // namespace
}  // namespace sl
