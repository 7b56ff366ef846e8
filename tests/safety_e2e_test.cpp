// End-to-end tests of what must never cost the game master's work: realms named like the
// game's files, files too large for the store or for any game, files that are no files, the
// leftovers of killed saves, a second workbench on the folder, read-only files and links,
// dated copies, and the runner's own input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/replay.h"

namespace sl {
namespace {

using namespace test;  // NOLINT: the runs and their helpers

constexpr std::size_t kRecord = 286;

std::vector<std::string> FileNamesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A player file of one player per realm (code page 437), as a file made elsewhere has it.
std::string PlayerFile(const std::vector<std::string>& realms) {
  std::string file;
  for (const std::string& realm : realms) {
    std::string record(50, '\0');
    record[0] = 4;
    record.replace(1, 4, "Hein");
    record[29] = static_cast<char>(realm.size());
    record.replace(30, realm.size(), realm);
    file += record;
  }
  return file;
}

TEST(Safety, ARealmNamedLikeAGameFileIsRefusedWhereItIsTypedAndGetsNoFileWhereItCameFrom) {
  const fs::path dir = FreshGameDir("realm-refused");
  const Replayed typed = Replay("realm_refused.keys", "realm-refused");
  EXPECT_EQ(typed.status, 0);
  EXPECT_EQ(Line7(typed),
            (std::vector<std::string>{"Reich \"qamobjek\" hieße wie QAMObjek.dat des Spiels",
                                      "Spieler 1: Nordmark (Besitzer 1)", "Terrain auf U12: Wasser",
                                      "Gespeichert: Nordmark.dat"}));
  EXPECT_TRUE(fs::exists(dir / "Nordmark.dat"));  // asked again: Nordmark, and saved as such
  EXPECT_FALSE(fs::exists(dir / "QAMObjek.dat"));

  // A player file made elsewhere that names a realm QAMObjek: it loads, but that realm's map
  // is neither read from nor saved over the world's file.
  const fs::path game = FreshGameDir("realm-from-file");
  Replay("save_empty_world.keys", "realm-from-file");
  WriteBytes(game / "QAMSpiel.dat", PlayerFile({"QAMObjek"}));
  const std::string world = ReadBytes(game / "QAMObjek.dat");
  const Replayed loaded = Replay("realm_from_file.keys", "realm-from-file");
  EXPECT_EQ(loaded.status, 0);
  EXPECT_EQ(Line7(loaded), (std::vector<std::string>{
                               "Geladen: QAMObjek.dat, QAMSpiel.dat",
                               "Reich \"QAMObjek\" hieße wie QAMObjek.dat des Spiels, nichts "
                               "geladen",
                               "Terrain auf U12: Wasser",
                               "Reich \"QAMObjek\" hieße wie QAMObjek.dat des Spiels, nichts "
                               "gespeichert"}));
  EXPECT_EQ(ReadBytes(game / "QAMObjek.dat"), world);

  // So for a realm ending in a dot, which a file name on some systems loses: "Ostmark." would
  // read and write Ostmark.dat of another realm there.
  WriteBytes(game / "QAMSpiel.dat", PlayerFile({"Ostmark."}));
  WriteBytes(game / "Ostmark.dat", "die Karte von Ostmark");
  const Replayed dotted = Replay("realm_from_file.keys", "realm-from-file");
  // Too long for line 7: what came of it stays, the reason before it is cut.
  const std::string why = "Reich \"Ostmark.\" endet mit Leerzeichen oder Punkt, das ";
  EXPECT_EQ(Line7(dotted),
            (std::vector<std::string>{"Geladen: QAMObjek.dat, QAMSpiel.dat",
                                      why + "fiel..., nichts geladen", "Terrain auf U12: Wasser",
                                      why + "..., nichts gespeichert"}));
  EXPECT_EQ(ReadBytes(game / "Ostmark.dat"), "die Karte von Ostmark");
  EXPECT_FALSE(fs::exists(game / "Ostmark..dat"));
}

// A map file of 1075 fields with `below` Objekte each below the first fields, every one with
// IDs of its own.
std::string ManyDistinctIds(std::size_t below) {
  const auto record = [](int x, int y, const std::string& ids, const std::string& name) {
    std::string r(kRecord, '\0');
    r[0] = static_cast<char>(x);
    r[1] = static_cast<char>(y);
    r[4] = static_cast<char>(ids.size());
    r.replace(5, ids.size(), ids);
    r[265] = static_cast<char>(name.size());
    r.replace(266, name.size(), name);
    return r;
  };
  const std::string closing = record(0, 0, "0Objekt|", "0Objekt");
  std::string file;
  std::size_t made = 0;
  for (int x = 1; x <= 43; ++x) {
    for (int y = 1; y <= 25; ++y) {
      file += record(x, y, "Feld|", "unbenannt");
      for (int i = 0; i < 100 && made < below; ++i, ++made) {
        file += record(x, y, "W" + std::to_string(made) + "|Wahlding|", "Ding") + closing;
      }
      file += closing;
    }
  }
  return file;
}

TEST(Safety, ALoadTheStoreCannotHoldLeavesTheWorldAsItWasAndSaysHowToRaiseTheStore) {
  const fs::path dir = FreshGameDir("store-full");
  WriteBytes(dir / "QAMObjek.dat", ManyDistinctIds(60000));
  WriteBytes(dir / "QAMSpiel.dat", "");
  // "*" makes U12 water; "L" cannot be held by a store of 4 MiB; the work goes on.
  const Replayed run = Replay("store_full.keys", "store-full", "SPIELLEITER_STORE_MIB=4");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(Line7(run), (std::vector<std::string>{"Terrain auf U12: Wasser",
                                                  "QAMObjek.dat nicht geladen: Objektspeicher "
                                                  "voll (4 MiB): SPIELLEITER_STORE_MIB"}));
  EXPECT_EQ(CellColour(run, 21, 12), 1);  // the edit is still there
}

TEST(Safety, TheGameMastersOwnWorkFillingTheStoreIsKeptBeforeTheProgramEnds) {
  const fs::path dir = FreshGameDir("store-full-edits");
  // Players one after the other, each with a map of its own, until 1 MiB is full: every step
  // is in the journal, and the next start, with a larger store, gives them back.
  const Replayed run =
      Replay("store_full_edits.keys", "store-full-edits", "SPIELLEITER_STORE_MIB=1");
  EXPECT_EQ(run.status, 203);
  EXPECT_NE(run.out.find("Kein Speicher mehr frei"), std::string::npos) << run.out;
  EXPECT_FALSE(fs::exists(dir / "Rettung"));
  const Replayed back = Replay("recovery_restore.keys", "store-full-edits");
  const std::vector<std::string> said = Line7(back);
  ASSERT_GE(said.size(), 2u);
  EXPECT_TRUE(said[0].starts_with("Ungespeicherte Arbeit vom ")) << said[0];
  EXPECT_TRUE(said[1].starts_with("Zurückgeholt: ")) << said[1];
  EXPECT_NE(ReadBytes(dir / "QAMSpiel.dat").find("R11"), std::string::npos);
}

TEST(Safety, APlayerFileLongerThanAnyGameIsDamagedAndReadNoFurther) {
  const fs::path dir = FreshGameDir("long-players");
  Replay("save_empty_world.keys", "long-players");
  // 50 GB that take no room on the disk.
  { std::ofstream create(dir / "QAMSpiel.dat"); }
  fs::resize_file(dir / "QAMSpiel.dat", std::uintmax_t{50} << 30);
  const Replayed run = Replay("load_with_problem.keys", "long-players");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Line7(run), std::vector<std::string>{
                            "QAMSpiel.dat nicht geladen: zu lang für ein Spiel (Fehler 100)"});
}

TEST(Safety, AFileThatIsNoFileIsRefusedAndNeverMovedAside) {
  // A pipe: "L" does not wait for a writer that never comes.
  const fs::path pipe = FreshGameDir("pipe");
  ASSERT_EQ(::mkfifo((pipe / "QAMObjek.dat").c_str(), 0600), 0);
  WriteBytes(pipe / "QAMSpiel.dat", "");
  const Replayed load = Replay("load_with_problem.keys", "pipe");
  EXPECT_EQ(load.status, 0);
  EXPECT_EQ(Line7(load),
            std::vector<std::string>{"QAMObjek.dat nicht geladen: ist eine Pipe (Fehler 5)"});

  // A folder: "\" moves nothing aside and says what is in the way.
  const fs::path folder = FreshGameDir("folder");
  fs::create_directory(folder / "QAMObjek.dat");
  const Replayed save = Replay("save_refused.keys", "folder");
  EXPECT_EQ(Line7(save),
            std::vector<std::string>{"QAMObjek.dat nicht gespeichert: ist ein Ordner (Fehler 5)"});
  EXPECT_TRUE(fs::is_directory(folder / "QAMObjek.dat"));
  EXPECT_FALSE(fs::exists(folder / "QAMObjek.bak"));

  // A folder named like the backup: the save goes through and leaves it be.
  const fs::path bak = FreshGameDir("folder-bak");
  fs::create_directory(bak / "QAMObjek.bak");
  const Replayed twice = Replay("save_twice.keys", "folder-bak");
  EXPECT_EQ(Line7(twice), (std::vector<std::string>{
                              "Gespeichert: QAMObjek.dat, QAMSpiel.dat",
                              "Gespeichert, aber QAMObjek.bak ist keine Datei und bleibt, wie es "
                              "ist"}));
  EXPECT_TRUE(fs::is_regular_file(bak / "QAMObjek.dat"));
  EXPECT_TRUE(fs::is_directory(bak / "QAMObjek.bak"));
}

TEST(Safety, TheLeftoversOfAKilledSaveGoOnceTheirProcessIsGone) {
  const fs::path dir = FreshGameDir("leftovers");
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string dead = ".QAMObjek.dat.neu" + std::to_string(gone) + "-0";
  const std::string alive = ".QAMObjek.dat.neu" + std::to_string(::getpid()) + "-3";
  WriteBytes(dir / dead, std::string(1000, 'x'));
  WriteBytes(dir / alive, "in Arbeit");
  WriteBytes(dir / ".QAMObjek.dat.neuxyz-1", "kein Rest");  // not the pattern: kept
  Replay("startup.keys", "leftovers");
  EXPECT_FALSE(fs::exists(dir / dead));
  EXPECT_TRUE(fs::exists(dir / alive));
  EXPECT_TRUE(fs::exists(dir / ".QAMObjek.dat.neuxyz-1"));
}

TEST(Safety, ASecondWorkbenchOnTheFolderSaysWhoHoldsItAndSavesNothing) {
  const fs::path dir = FreshGameDir("held");
  const int held = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  const std::string by = "Ordner wird von Prozess " + std::to_string(::getpid()) + " benutzt: ";
  const Replayed run = Replay("save_refused.keys", "held");
  // At the start, and at "\" with what was not saved: the world, as both names would not fit
  // on line 7.
  EXPECT_EQ(Line7(run), (std::vector<std::string>{by + "nur lesen, nichts wird gespeichert",
                                                  by + "Welt nicht gespeichert"}));
  // Its window is told apart from the holder's by its title.
  const std::string title = "spielleiter – e2e-held – Karte: Welt";
  EXPECT_EQ(Titles(run).front(),
            title + " – nur lesen: Ordner benutzt von Prozess " + std::to_string(::getpid()));
  EXPECT_FALSE(fs::exists(dir / "QAMObjek.dat"));
  ::close(held);
  // Once the folder is free, the same run saves, under the title as ever.
  const Replayed freed = Replay("save_refused.keys", "held");
  EXPECT_TRUE(fs::exists(dir / "QAMObjek.dat"));
  EXPECT_EQ(Titles(freed).front(), title);
}

// The lock covers every write into the folder: "!" and "R" of a workbench locked out write
// no report and say which was not written.
TEST(Safety, ALockedOutWorkbenchWritesNoReportAndSaysWhichNot) {
  const fs::path dir = FreshGameDir("held-reports");
  Replay("save_empty_world.keys", "held-reports");
  WriteBytes(dir / "QAMSpiel.dat", PlayerFile({"Nordmark"}));
  const int held = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  const std::string by = "Ordner wird von Prozess " + std::to_string(::getpid()) + " benutzt: ";
  const Replayed run = Replay("locked_reports.keys", "held-reports");
  ::close(held);
  EXPECT_EQ(Line7(run),
            (std::vector<std::string>{
                by + "nur lesen, nichts wird gespeichert", "Geladen: QAMObjek.dat, QAMSpiel.dat",
                by + "Nordmark.TXT nicht geschrieben", by + "Statisti.txt nicht geschrieben"}));
  EXPECT_FALSE(fs::exists(dir / "Nordmark.TXT"));
  EXPECT_FALSE(fs::exists(dir / "Statisti.txt"));
  Replay("locked_reports.keys", "held-reports");
  EXPECT_TRUE(fs::exists(dir / "Nordmark.TXT"));
  EXPECT_TRUE(fs::exists(dir / "Statisti.txt"));
}

// A link or a file where the workbench keeps a folder of its own (a game folder handed over by
// someone else can carry one): never followed, never deleted, and said on line 7.
TEST(Safety, AFolderOfTheWorkbenchThatIsALinkOrAFileIsNeverWrittenThrough) {
  const fs::path dir = FreshGameDir("kept-links");
  const fs::path elsewhere = GameDir("kept-links-elsewhere");
  fs::remove_all(elsewhere);
  fs::create_directories(elsewhere);
  WriteBytes(elsewhere / "QAMObjek.dat", "eine andere Welt");
  Replay("save_empty_world.keys", "kept-links");
  fs::create_directory_symlink(elsewhere, dir / "Sicherung");
  const Replayed saved = Replay("load_then_save.keys", "kept-links");
  EXPECT_EQ(Line7(saved), (std::vector<std::string>{
                              "Geladen: QAMObjek.dat, QAMSpiel.dat",
                              "Gespeichert, aber Sicherung ist ein Verweis, kein Ordner: bitte "
                              "wegräumen"}));
  EXPECT_EQ(FileNamesIn(elsewhere), std::vector<std::string>{"QAMObjek.dat"});

  // Told to end with unsaved work, the recovery copies are not written through a link.
  fs::create_directory_symlink(elsewhere, dir / "Rettung");
  EXPECT_EQ(ReplayUntilSignal(dir, "*", SIGTERM), 0);
  EXPECT_EQ(ReadBytes(elsewhere / "QAMObjek.dat"), "eine andere Welt");
  EXPECT_EQ(FileNamesIn(elsewhere), std::vector<std::string>{"QAMObjek.dat"});
  EXPECT_TRUE(fs::is_symlink(dir / "Rettung"));

  // Nor is a file of the name removed; the next start says what stands in the way.
  fs::remove(dir / "Rettung");
  WriteBytes(dir / "Rettung", "meine Notizen");
  EXPECT_EQ(ReplayUntilSignal(dir, "*", SIGTERM), 0);
  EXPECT_EQ(ReadBytes(dir / "Rettung"), "meine Notizen");
  fs::remove_all(dir / "Journal");  // the work of the runs above, offered first otherwise
  const Replayed started = Replay("startup.keys", "kept-links");
  EXPECT_EQ(Line7(started),
            std::vector<std::string>{"Rettung ist eine Datei, kein Ordner: bitte wegräumen"});
}

TEST(Safety, ASaveKeepsTheFilesModeRefusesAReadOnlyFileAndFollowsALink) {
  const fs::path dir = FreshGameDir("modes");
  Replay("save_terrain.keys", "modes");
  const fs::path map = dir / "QAMObjek.dat";
  fs::permissions(map, fs::perms::owner_read | fs::perms::owner_write);
  Replay("load_then_save.keys", "modes");
  EXPECT_EQ(fs::status(map).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  fs::permissions(map, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string before = ReadBytes(map);
  const Replayed readOnly = Replay("save_refused.keys", "modes");
  EXPECT_EQ(Line7(readOnly),
            (std::vector<std::string>{"QAMObjek.dat wurde nicht geladen: ersetzen mit J",
                                      "Nichts gespeichert"}));
  const Replayed asked = Replay("load_then_save.keys", "modes");  // loaded: no question
  EXPECT_EQ(Line7(asked), (std::vector<std::string>{
                              "Geladen: QAMObjek.dat, QAMSpiel.dat",
                              "QAMObjek.dat nicht gespeichert: schreibgeschützt (Fehler 5)"}));
  EXPECT_EQ(ReadBytes(map), before);
  fs::permissions(map, fs::perms::owner_all);

  // The world kept elsewhere, the game folder holding a link to it: the link stays a link.
  const fs::path elsewhere = GameDir("modes-elsewhere");
  fs::remove_all(elsewhere);
  fs::create_directories(elsewhere);
  fs::rename(map, elsewhere / "welt.dat");
  fs::create_symlink(elsewhere / "welt.dat", map);
  Replay("load_then_save.keys", "modes");
  EXPECT_TRUE(fs::is_symlink(map));
  EXPECT_EQ(ReadBytes(elsewhere / "welt.dat"), before);
  EXPECT_EQ(ReadBytes(elsewhere / "welt.bak"), before);  // the backup beside the file itself
}

TEST(Safety, EverySaveKeepsTheFileItReplacesAsADatedCopy) {
  const fs::path dir = FreshGameDir("dated");
  Replay("save_terrain.keys", "dated");
  const std::string first = ReadBytes(dir / "QAMObjek.dat");
  Replay("undo_load.keys", "dated");  // nothing saved
  Replay("load_then_save.keys", "dated");
  std::vector<fs::path> copies;
  for (const auto& entry : fs::directory_iterator(dir / "Sicherung")) copies.push_back(entry);
  ASSERT_EQ(copies.size(), 2u);  // QAMObjek and QAMSpiel, each as it was before the save
  for (const fs::path& copy : copies) {
    if (copy.filename().string().rfind("QAMObjek-", 0) == 0) {
      EXPECT_EQ(ReadBytes(copy), first);
    } else {
      EXPECT_EQ(copy.filename().string().rfind("QAMSpiel-", 0), 0u) << copy;
    }
  }
}

// Runs a command and gives its exit status and the most memory it held (kB).
int RunCounted(const std::string& command, long& peakKb) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int raw = 0;
  rusage usage{};
  ::wait4(pid, &raw, 0, &usage);
  peakKb = usage.ru_maxrss;
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(Safety, TheRunnerTakesOnlyAKeyFileOfBoundedSizeAndKeepsNoTextLogInMemory) {
  const fs::path dir = FreshGameDir("runner-input");
  const fs::path big = dir / "gross.keys";
  { std::ofstream create(big); }
  fs::resize_file(big, std::uintmax_t{65} << 20);
  const struct {
    std::string keys;
    std::string said;
  } cases[] = {
      {dir.string(), "ist keine Datei"},
      {"/dev/zero", "ist keine Datei"},
      {big.string(), "ist länger als 64 MiB"},
  };
  for (const auto& c : cases) {
    const std::string err = (dir / "err.txt").string();
    const std::string command =
        std::string(SPIELLEITER_REPLAY) + " --keys '" + c.keys + "' 2>'" + err + "' >/dev/null";
    const int raw = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(raw), 2) << c.keys;
    EXPECT_EQ(ReadBytes(err), "spielleiter-replay: Tastenskript " + c.keys + " " + c.said + "\n");
  }

  // The text log goes into a file beside its own while the run goes on, and takes its name,
  // whole, when the run ends.
  const fs::path log = dir / "log.tsv";
  std::string during;
  bool named = true;
  ReplayUntilSignal(dir, "*", SIGTERM, log.string(), [&] {
    named = fs::exists(log);
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.path().filename().string().rfind(".log.tsv.neu", 0) == 0) {
        during = ReadBytes(entry.path());
      }
    }
  });
  EXPECT_FALSE(named);
  EXPECT_NE(
      during.find("title\tspielleiter – e2e-runner-input – Karte: Welt – nicht gespeichert: Welt"),
      std::string::npos)
      << during;
  EXPECT_NE(during.find("5\t379\t15\t1) Name : unbenannt"), std::string::npos);
  EXPECT_EQ(ReadBytes(log).substr(0, during.size()), during);

  // Without --text-log nothing of it is kept: a run twenty times as long takes no more memory.
  const auto keys = [&](int pairs) {
    std::string script;
    for (int i = 0; i < pairs; ++i) script += "<Right><Left>";
    const fs::path file = dir / ("keys" + std::to_string(pairs) + ".txt");
    WriteBytes(file, script);
    // Under the address sanitizer freed memory waits in a quarantine before it is used
    // again, which would count as held: none is kept for this run.
    return "ASAN_OPTIONS=\"$ASAN_OPTIONS:quarantine_size_mb=0\" " +
           std::string(SPIELLEITER_REPLAY) + " --dir '" + dir.string() + "' --keys '" +
           file.string() + "' >/dev/null 2>&1";
  };
  long shortRun = 0;
  long longRun = 0;
  ASSERT_EQ(RunCounted(keys(1000), shortRun), 0);
  ASSERT_EQ(RunCounted(keys(20000), longRun), 0);
  // Kept, 40,000 keys would have taken some 25 MB more.
  EXPECT_LT(longRun - shortRun, 8 * 1024) << shortRun << " kB, then " << longRun << " kB";
}

}  // namespace
}  // namespace sl
