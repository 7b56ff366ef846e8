// Tests of the game folder: which files are the game's (an output never lands on one), a file
// written whole or not at all, the pair of a save put in place as one (and what a start makes
// of a save killed on the way), the dated copies in Sicherung/ and their order, the folders the
// programs keep (never a link or a file of their name), the leftovers of killed saves, and the
// lock.
#include "storage/game_folder.h"

#include <gtest/gtest.h>
#include <zlib.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>

#include "platform/errors.h"
#include "platform/os.h"
#include "screen/messages.h"
#include "screen/shell.h"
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
  // A run of outputs reads each folder's game once: every answer stays the same, also for the
  // links made while it runs.
  const OutputRun run;
  for (const auto& c : cases) EXPECT_EQ(GameFileAt(c.path), c.gameFile) << c.path << " in a run";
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

// --- The commit of the pair ---------------------------------------------------------------

// A file's content as the marker gives it: length and CRC-32, or "-" where there is none.
std::string ContentField(const std::optional<std::string>& bytes) {
  if (!bytes) return "-";
  char crc[16];
  std::snprintf(
      crc, sizeof crc, "%08lx",
      crc32(0, reinterpret_cast<const Bytef*>(bytes->data()), static_cast<uInt>(bytes->size())));
  return std::to_string(bytes->size()) + ":" + crc;
}

struct MarkedFile {
  std::string temporary;
  std::string target;
  std::string content;
  std::optional<std::string> old;
};

// The marker of a commit of game files as a save writes it, by hand, so that its form is
// pinned: a marker left by an earlier version is read by the next.
std::string MarkerBytes(long process, const std::vector<MarkedFile>& files) {
  std::string text = "spielleiter-commit 1\nprocess " + std::to_string(process) + "\nrole game\n";
  for (const MarkedFile& file : files) {
    text += "file " + file.temporary + " " + file.target + " " + ContentField(file.content) + " " +
            ContentField(file.old) + "\n";
  }
  char crc[16];
  std::snprintf(
      crc, sizeof crc, "%08lx",
      crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
  return text + "end " + crc + "\n";
}

std::string Held(const test::ScratchDirectory& dir, const std::string& file) {
  return dir.Has(file) ? dir.Read(file) : "(keine)";
}

// Every name the programs give their own files in the game folder begins with a dot.
std::vector<std::string> HiddenFiles(const test::ScratchDirectory& dir) {
  std::vector<std::string> hidden;
  for (const std::string& name : dir.Files()) {
    if (name.front() == '.') hidden.push_back(name);
  }
  return hidden;
}

// What a save of the pair leaves on the disk when it is killed at each of its steps (and
// what may happen to that by hand afterwards), and what the next start makes of it: the old
// pair or the new one, whole, with the replaced files as their .bak, and nothing of the
// commit left over.
TEST(Commit, AStartAfterAKilledSaveFindsTheOldPairOrTheNewOne) {
  const std::string oldMap = "Welt vorher";
  const std::string oldPlayers = "Spieler vorher";
  const std::string newMap = "Welt nachher, größer";
  const std::string newPlayers = "Spieler nachher";
  enum class Marker { None, Whole, HeaderOnly, Cut, WrongSum };
  enum class Pair { Old, New, NewMapOnly, Nothing };
  const std::string finished =
      "Speichern vom letzten Mal zu Ende gebracht: QAMObjek.dat und "
      "QAMSpiel.dat";
  const std::string dropped =
      "Speichern vom letzten Mal verworfen: QAMObjek.dat und "
      "QAMSpiel.dat wie zuvor";
  const std::string cut = "Unvollständiges Speichern vom letzten Mal verworfen: alles wie zuvor";
  const struct {
    const char* state;
    Marker marker;
    int placed;        // how many of the pair were in place, the map first
    bool oldPair;      // there was a pair before the save
    bool playersGone;  // the finished player file removed by hand
    bool mapDamaged;   // a byte of the finished map changed on the disk
    bool backupGone;   // QAMObjek.bak removed by hand
    Pair after;
    CommitEnd end;
    std::string said;
  } cases[] = {
      {"killed before the marker was in place", Marker::None, 0, true, false, false, false,
       Pair::Old, CommitEnd::None, ""},
      {"marker cut after its header", Marker::HeaderOnly, 0, true, false, false, false, Pair::Old,
       CommitEnd::Dropped, cut},
      {"marker cut short", Marker::Cut, 0, true, false, false, false, Pair::Old, CommitEnd::Dropped,
       cut},
      {"marker with a wrong checksum", Marker::WrongSum, 0, true, false, false, false, Pair::Old,
       CommitEnd::Dropped, cut},
      {"marker and both files finished", Marker::Whole, 0, true, false, false, false, Pair::New,
       CommitEnd::Finished, finished},
      {"the map in place", Marker::Whole, 1, true, false, false, false, Pair::New,
       CommitEnd::Finished, finished},
      {"both in place", Marker::Whole, 2, true, false, false, false, Pair::New, CommitEnd::Finished,
       finished},
      {"the first save, both finished", Marker::Whole, 0, false, false, false, false, Pair::New,
       CommitEnd::Finished, finished},
      {"the finished player file gone", Marker::Whole, 0, true, true, false, false, Pair::Old,
       CommitEnd::Dropped, dropped},
      {"the finished map damaged", Marker::Whole, 0, true, false, true, false, Pair::Old,
       CommitEnd::Dropped, dropped},
      {"the map in place, the player file gone", Marker::Whole, 1, true, true, false, false,
       Pair::Old, CommitEnd::Dropped, dropped},
      {"the first save, the map in place, the player file gone", Marker::Whole, 1, false, true,
       false, false, Pair::Nothing, CommitEnd::Dropped, dropped},
      {"the map in place without its .bak, the player file gone", Marker::Whole, 1, true, true,
       false, true, Pair::NewMapOnly, CommitEnd::Partial,
       "Speichern vom letzten Mal nur zum Teil, neu ist nur QAMObjek.dat"},
  };
  for (const auto& c : cases) {
    test::ScratchDirectory dir{"commit"};
    const std::string gone = std::to_string(test::EndedProcessId());
    const std::string mapFile = ".QAMObjek.dat.neu" + gone + "-0";
    const std::string playerFile = ".QAMSpiel.dat.neu" + gone + "-0";
    if (c.oldPair) {
      dir.Write("QAMObjek.dat", oldMap);
      dir.Write("QAMSpiel.dat", oldPlayers);
    }
    dir.Write(mapFile, c.mapDamaged ? std::string("Welt nachher, gräßer") : newMap);
    dir.Write(playerFile, newPlayers);
    // In place as a save puts it: the replaced file stays as the .bak.
    const auto put = [&](const std::string& temporary, const std::string& target,
                         const std::string& backup) {
      if (c.oldPair) fs::rename(dir.Path(target), dir.Path(backup));
      fs::rename(dir.Path(temporary), dir.Path(target));
    };
    if (c.placed >= 1) put(mapFile, "QAMObjek.dat", "QAMObjek.bak");
    if (c.placed >= 2) put(playerFile, "QAMSpiel.dat", "QAMSpiel.bak");
    if (c.playersGone) fs::remove(dir.Path(playerFile));
    if (c.backupGone) fs::remove(dir.Path("QAMObjek.bak"));
    std::string marker = MarkerBytes(
        std::stol(gone),
        {{mapFile, "QAMObjek.dat", newMap, c.oldPair ? std::optional(oldMap) : std::nullopt},
         {playerFile, "QAMSpiel.dat", newPlayers,
          c.oldPair ? std::optional(oldPlayers) : std::nullopt}});
    if (c.marker == Marker::HeaderOnly) marker = "spielleiter-commit 1\n";
    if (c.marker == Marker::Cut) marker.resize(marker.size() - 20);
    if (c.marker == Marker::WrongSum) marker[marker.find("QAMSpiel.dat")] = 'q';
    if (c.marker != Marker::None) dir.Write(".spielleiter-commit", marker);

    // The start.
    const InterruptedCommit start = FinishInterruptedCommit(DataDirectory());
    RemoveLeftovers(DataDirectory());

    EXPECT_EQ(start.end, c.end) << c.state;
    EXPECT_EQ(start.text, *Cp437FromUtf8(c.said)) << c.state;
    const bool newMapThere = c.after == Pair::New || c.after == Pair::NewMapOnly;
    const std::string none = "(keine)";
    EXPECT_EQ(Held(dir, "QAMObjek.dat"),
              newMapThere ? newMap : (c.after == Pair::Nothing ? none : oldMap))
        << c.state;
    EXPECT_EQ(Held(dir, "QAMSpiel.dat"),
              c.after == Pair::New ? newPlayers : (c.after == Pair::Nothing ? none : oldPlayers))
        << c.state;
    if (c.after == Pair::New && c.oldPair) {
      EXPECT_EQ(Held(dir, "QAMObjek.bak"), oldMap) << c.state;
      EXPECT_EQ(Held(dir, "QAMSpiel.bak"), oldPlayers) << c.state;
    }
    EXPECT_EQ(HiddenFiles(dir), std::vector<std::string>{}) << c.state;
  }
}

// The finished files of a commit are kept for it while its marker is whole: not leftovers,
// even of a process that is gone; and while another process holds the game folder, its commit
// is its own and left as it is.
TEST(Commit, TheFilesOfAMarkerAreNoLeftoversAndACommitOfTheFolderHeldElsewhereIsLeftAlone) {
  test::ScratchDirectory dir{"commit-held"};
  const std::string gone = std::to_string(test::EndedProcessId());
  const std::string mapFile = ".QAMObjek.dat.neu" + gone + "-0";
  const std::string playerFile = ".QAMSpiel.dat.neu" + gone + "-0";
  const std::string leftover = ".Nordmark.dat.neu" + gone + "-0";
  dir.Write("QAMObjek.dat", "Welt vorher");
  dir.Write("QAMSpiel.dat", "Spieler vorher");
  dir.Write(mapFile, "Welt nachher");
  dir.Write(playerFile, "Spieler nachher");
  dir.Write(leftover, "Rest");
  dir.Write(".spielleiter-commit",
            MarkerBytes(std::stol(gone),
                        {{mapFile, "QAMObjek.dat", "Welt nachher", "Welt vorher"},
                         {playerFile, "QAMSpiel.dat", "Spieler nachher", "Spieler vorher"}}));
  os::FolderHold other = os::HoldFolder(DataDirectory());  // as another workbench's would be
  ASSERT_TRUE(other.held);
  EXPECT_EQ(FinishInterruptedCommit(DataDirectory()).end, CommitEnd::None);
  RemoveLeftovers(DataDirectory());
  std::vector<std::string> kept = {mapFile, playerFile, ".spielleiter-commit"};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(HiddenFiles(dir), kept);
  EXPECT_EQ(dir.Read("QAMObjek.dat"), "Welt vorher");

  os::LetGoOfFolder(other);
  EXPECT_EQ(FinishInterruptedCommit(DataDirectory()).end, CommitEnd::Finished);
  EXPECT_EQ(dir.Read("QAMObjek.dat"), "Welt nachher");
  EXPECT_EQ(dir.Read("QAMSpiel.dat"), "Spieler nachher");
  EXPECT_EQ(HiddenFiles(dir), std::vector<std::string>{});
}

TEST_F(GameFolderTest, ThePairGoesInPlaceAsOneWithItsCopiesAndLeavesNoMarker) {
  SaveGame();
  const std::string oldMap = dir.Read("QAMObjek.dat");
  const std::string oldPlayers = dir.Read("QAMSpiel.dat");
  test::MasterFeld(1, 1).Typ = 4;
  test::AddPlayer("Cord", "Westmark");
  OutputFile map;
  OutputFile players;
  ASSERT_TRUE(WriteMap(world, kMasterBase, world.Master, map).ok());
  ASSERT_TRUE(WritePlayers(world, players).ok());
  const CommitResult saved = PutFilesInPlace({&map, &players}, FileRole::GameFile);
  ASSERT_TRUE(saved.ok()) << saved.refusal;
  ASSERT_EQ(saved.files.size(), 2u);
  EXPECT_EQ(dir.Read("QAMObjek.dat"), MapFileBytes(world, world.Master));
  EXPECT_EQ(dir.Read("QAMSpiel.dat"), PlayerFileBytes(world));
  EXPECT_EQ(dir.Read("QAMObjek.bak"), oldMap);
  EXPECT_EQ(dir.Read("QAMSpiel.bak"), oldPlayers);
  EXPECT_EQ(DatedCopiesOf("QAMObjek.dat").size(), 1u);
  EXPECT_EQ(DatedCopiesOf("QAMSpiel.dat").size(), 1u);
  EXPECT_EQ(HiddenFiles(dir), std::vector<std::string>{});
}

// Whatever of the game master's has the marker's name without being one (no header of ours,
// or another version's) is never removed: the start says so, and a save is refused with the
// pair as it was and nothing of it left behind.
TEST_F(GameFolderTest, AFileOfTheGameMastersUnderTheMarkersNameStaysAndRefusesTheSave) {
  SaveGame();
  const std::string oldMap = dir.Read("QAMObjek.dat");
  const std::string oldPlayers = dir.Read("QAMSpiel.dat");
  const std::string marker = Path(".spielleiter-commit");
  const struct {
    const char* what;
    std::function<void()> make;
  } cases[] = {
      {"notes", [&] { dir.Write(".spielleiter-commit", "meine Notizen"); }},
      {"an empty file", [&] { dir.Write(".spielleiter-commit", ""); }},
      {"the header without its line end",
       [&] { dir.Write(".spielleiter-commit", "spielleiter-commit 1"); }},
      {"another version",
       [&] { dir.Write(".spielleiter-commit", "spielleiter-commit 2\nend 0\n"); }},
      {"a folder", [&] { fs::create_directory(marker); }},
#ifndef _WIN32
      {"a link", [&] { fs::create_symlink(Path("QAMObjek.dat"), marker); }},
#endif
  };
  for (const auto& c : cases) {
    fs::remove_all(marker);
    c.make();
    const FileKind kind = os::KindOfEntry(marker);
    const std::string held = kind == FileKind::Regular ? dir.Read(".spielleiter-commit") : "";
    const InterruptedCommit start = FinishInterruptedCommit(DataDirectory());
    EXPECT_EQ(start.end, CommitEnd::Foreign) << c.what;
    EXPECT_EQ(start.text,
              *Cp437FromUtf8(".spielleiter-commit ist eine fremde Datei: wegräumen, sonst kein "
                             "Speichern"))
        << c.what;
    {
      OutputFile map;
      OutputFile players;
      ASSERT_TRUE(WriteMap(world, kMasterBase, world.Master, map).ok());
      ASSERT_TRUE(WritePlayers(world, players).ok());
      const CommitResult saved = PutFilesInPlace({&map, &players}, FileRole::GameFile);
      EXPECT_FALSE(saved.ok()) << c.what;
      EXPECT_EQ(saved.refusal, *Cp437FromUtf8("Nichts gespeichert: .spielleiter-commit ist eine "
                                              "fremde Datei, bitte wegräumen"))
          << c.what;
    }
    EXPECT_EQ(os::KindOfEntry(marker), kind) << c.what;
    if (kind == FileKind::Regular) {
      EXPECT_EQ(dir.Read(".spielleiter-commit"), held) << c.what;
    }
    EXPECT_EQ(dir.Read("QAMObjek.dat"), oldMap) << c.what;
    EXPECT_EQ(dir.Read("QAMSpiel.dat"), oldPlayers) << c.what;
    EXPECT_EQ(HiddenFiles(dir), std::vector<std::string>{".spielleiter-commit"}) << c.what;
  }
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

// A second workbench's start says on line 7 that it only reads: the whole text, with Linux's
// largest process number, the largest a long holds on Windows (ten digits), and none known.
TEST(LockedText, SaysNothingIsSavedAndFitsLine7) {
  EXPECT_EQ(LockedText(4711),
            "Ordner wird von Prozess 4711 benutzt: nur lesen, nichts wird gespeichert");
  EXPECT_EQ(LockedText(0),
            "Ordner wird von anderem Prozess benutzt: nur lesen, nichts wird gespeichert");
  for (const long process : {0L, 1L, 4194304L, 2147483647L}) {
    EXPECT_LE(LockedText(process).size(), kLine7Columns) << process;
  }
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
