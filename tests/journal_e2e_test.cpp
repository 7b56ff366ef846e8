// The journal as a game master meets it: killed or told to end, the next start gives back
// what the run had made; a journal that cannot be written is said and does not end quietly;
// a second workbench journals apart.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "support/replay.h"

namespace sl {
namespace {

using namespace test;  // NOLINT: the runs and their helpers

fs::path DemoGame(const std::string& name) {
  const fs::path dir = FreshGameDir(name);
  EXPECT_EQ(ReplayExample("demo.keys", name).status, 0);
  return dir;
}

// A session cut after each of its keys in turn: the run killed there, then "J" at the next
// start and a save of the world and of every player's map, gives the very bytes that a run
// which saved at that key instead writes. Cut where nothing was unsaved, nothing is offered
// and a load of the world gives it all back. The keys end in the Master's terrain view, where
// the saves begin.
TEST(Journal, KilledAfterAKeyTheNextStartGivesBackExactlyWhatTheRunHadMade) {
  const std::string save = SaveEverythingKeys(5);
  const struct {
    const char* what;
    std::vector<std::string> keys;  // the session, in the pieces after which it is cut
  } sessions[] = {
      {"edits, undo and redo on the loaded world",
       {"L", "*<Right>**", "<Undo>", "<Undo><Redo>", "<Down>91<Ret>4<Ret>", "75<Ret>"}},
      {"a new player, a chosen one and its map revealed",
       {"L", "$Cora<Ret>Westmark<Ret>", "?1<Ret>", "CA<Esc><Right>", "<Down>*<Undo><Undo><Redo>"}},
      // The second save moves the files loaded at the start from the .bak into Sicherung/.
      {"saves in the middle, then more",
       {"L*", "\\", "<Right>*", "\\", "<Right>*", "?2<Ret>C<Ret><Esc><Right>"}},
  };
  const fs::path demo = DemoGame("journal-demo");
  for (const auto& session : sessions) {
    std::string keys;
    for (const std::string& piece : session.keys) {
      keys += piece;
      const std::string at = std::string(session.what) + ", cut after " + piece;
      const fs::path made = GameDir("journal-made");
      CopyGame(demo, made);
      ASSERT_EQ(ReplayKeys(made, keys + save, AtEnd::Stop), 0) << at;
      const fs::path killed = GameDir("journal-killed");
      CopyGame(demo, killed);
      ASSERT_EQ(ReplayKeys(killed, keys, AtEnd::Kill), 128 + SIGKILL) << at;
      const std::string back = JournalOffersWork(killed) ? "J" : "L";
      ASSERT_EQ(ReplayKeys(killed, back + save, AtEnd::Stop), 0) << at;
      EXPECT_EQ(GameFilesDiffer(GameFiles(killed), GameFiles(made)), "") << at;
    }
  }
}

// What was unsaved on the map of a player whom no save reaches any more counts no longer, and
// the journal says so when that leaves nothing unsaved: the next start offers nothing. Klaus
// is active when the load that brought him is taken back, so a "*" on his map is a step and
// his map unsaved until another player is chosen (with the list empty, none).
TEST(Journal, NothingIsOfferedWhereOnlyAMapNoSaveReachesWasUnsaved) {
  const std::string unreachable = "L?4<Ret><Undo>S*<Esc><Esc>";
  const struct {
    const char* what;
    std::string keys;
  } cases[] = {
      {"the step on that map taken back", unreachable + "?1<Ret>\\J<Undo>"},
      {"the world saved, then another player chosen", unreachable + "\\J?1<Ret>"},
  };
  for (const auto& c : cases) {
    const fs::path dir = DemoGame("journal-nothing-unsaved");
    ASSERT_EQ(ReplayKeys(dir, c.keys, AtEnd::Kill), 128 + SIGKILL) << c.what;
    EXPECT_FALSE(JournalOffersWork(dir)) << c.what;
  }
}

TEST(Journal, TerminatedWithUnsavedWorkTheNextStartOffersItAndAnyOtherKeyKeepsIt) {
  const fs::path dir = FreshGameDir("journal-offer");
  Replay("save_empty_world.keys", "journal-offer");
  const std::string game = ReadBytes(dir / "QAMObjek.dat");
  // "*" on U12, then the signal to end: the step is in the journal, nothing else is written.
  EXPECT_EQ(ReplayUntilSignal(dir, "*", SIGTERM), 0);
  EXPECT_FALSE(fs::exists(dir / "Rettung"));
  EXPECT_EQ(ReadBytes(dir / "QAMObjek.dat"), game);

  // Any other key leaves the journal as it is, to be offered again.
  const Replayed kept = Replay("star.keys", "journal-offer");
  std::vector<std::string> said = Line7(kept);
  ASSERT_EQ(said.size(), 2u);
  EXPECT_TRUE(said[0].starts_with("Ungespeicherte Arbeit vom ")) << said[0];
  EXPECT_TRUE(said[0].ends_with(", 1 Schritt: zurückholen mit J")) << said[0];
  EXPECT_EQ(said[1], "Die ungespeicherte Arbeit bleibt im Journal");

  // "J" takes it back, unsaved until "\" saves it (asking first, as the run it came from would
  // have: that world was never loaded from the folder).
  const Replayed run = Replay("journal_restore.keys", "journal-offer");
  said = Line7(run);
  ASSERT_EQ(said.size(), 4u) << testing::PrintToString(said);
  EXPECT_EQ(said[2], "QAMObjek.dat wurde nicht geladen: ersetzen mit J");
  EXPECT_EQ(said[3], "Gespeichert: QAMObjek.dat, QAMSpiel.dat");
  EXPECT_TRUE(said[0].starts_with("Ungespeicherte Arbeit vom ")) << said[0];
  EXPECT_EQ(said[1], "Zurückgeholt: 1 Schritt");
  EXPECT_TRUE(DrawnStartingWith(run, 5, 439, "5) Typ         : Wasser"));
  EXPECT_EQ(Titles(run)[1],
            "spielleiter – e2e-journal-offer – Karte: Welt – nicht gespeichert: Welt");
  EXPECT_EQ(Titles(run).back(), "spielleiter – e2e-journal-offer – Karte: Welt");
  EXPECT_EQ(FieldLines(MapLines(ReadBytes(dir / "QAMObjek.dat")), 21, 12),
            std::vector<std::string>{"0 21,12 1 [Feld|] 0/0 0 unbenannt"});

  // Saved, nothing is offered any more; with nothing unsaved the signal just ends.
  EXPECT_EQ(Line7(Replay("startup.keys", "journal-offer")), std::vector<std::string>{});
  EXPECT_EQ(ReplayUntilSignal(dir, "<Right>", SIGHUP), 0);
  EXPECT_EQ(Line7(Replay("startup.keys", "journal-offer")), std::vector<std::string>{});
}

// Files that an ended session saved bring its steps along when they are loaded the next day:
// Ctrl+Z takes back its last step, the world then unsaved; the steps go as far back as its
// load, and taking that back too gives the world before the load.
TEST(Journal, LoadingWhatAnEarlierSessionSavedLetsItsStepsBeTakenBack) {
  const std::string world = "\\";
  const fs::path once = DemoGame("journal-once");
  ASSERT_EQ(ReplayKeys(once, "L*" + world, AtEnd::Stop), 0);
  const fs::path twice = DemoGame("journal-twice");
  ASSERT_EQ(ReplayKeys(twice, "L*<Right>**" + world, AtEnd::Stop), 0);

  const Replayed next = ReplayKeys("L<Undo><Undo>" + world, "journal-twice");
  ASSERT_EQ(next.status, 0);
  const std::vector<std::string> said = Line7(next);
  ASSERT_GE(said.size(), 3u) << testing::PrintToString(said);
  EXPECT_TRUE(said[0].starts_with("Mit der Sitzung vom ")) << said[0];
  EXPECT_TRUE(said[0].ends_with(": 3 Schritte rückgängig zu machen")) << said[0];
  EXPECT_EQ(said[1], "Rückgängig: Terrain auf V12");
  EXPECT_EQ(GameFiles(twice), GameFiles(once));
  EXPECT_EQ(Titles(next)[Titles(next).size() - 2],
            "spielleiter – e2e-journal-twice – Karte: Welt – nicht gespeichert: Welt");

  // A day later the chain goes on: what is left of the first session's steps after the
  // second took two back, then its load, then nothing.
  const Replayed back = ReplayKeys("L<Undo><Undo><Undo>", "journal-twice");
  const std::vector<std::string> later = Line7(back);
  ASSERT_EQ(later.size(), 4u) << testing::PrintToString(later);
  EXPECT_TRUE(later[0].ends_with(": 1 Schritt rückgängig zu machen")) << later[0];
  EXPECT_EQ(later[1], "Rückgängig: Terrain auf U12");
  EXPECT_EQ(later[2], "Rückgängig: Laden der Welt");
  EXPECT_EQ(later[3], "Nichts rückgängig zu machen");
}

// Files that were changed after the session saved them are loaded as they are, alone.
TEST(Journal, FilesChangedSinceTheSessionSavedThemAreLoadedWithoutItsSteps) {
  const fs::path dir = DemoGame("journal-changed");
  ASSERT_EQ(ReplayKeys(dir, "L*\\", AtEnd::Stop), 0);
  fs::copy_file(dir / "QAMObjek.bak", dir / "QAMObjek.dat", fs::copy_options::overwrite_existing);
  const Replayed next = ReplayKeys("L<Undo>", "journal-changed");
  EXPECT_EQ(Line7(next).back(), "Rückgängig: Laden der Welt")
      << testing::PrintToString(Line7(next));
}

// A session that ended with steps after its last save, not taken up at the start, is offered
// again by "L" of the files it saved: "J" gives back exactly what it had made.
TEST(Journal, UnsavedWorkLeftAtTheStartIsOfferedAgainByTheLoad) {
  const fs::path made = DemoGame("journal-made-later");
  ASSERT_EQ(ReplayKeys(made, "L*\\\\<Right>*\\", AtEnd::Stop), 0);
  // Saved twice: the files it loaded are found among the dated copies alone.
  const fs::path dir = DemoGame("journal-left");
  ASSERT_EQ(ReplayKeys(dir, "L*\\\\<Right>*", AtEnd::Kill), 128 + SIGKILL);
  const Replayed left = ReplayKeys("<Esc>L<Esc>", "journal-left");
  std::vector<std::string> said = Line7(left);
  ASSERT_EQ(said.size(), 4u) << testing::PrintToString(said);
  EXPECT_TRUE(said[2].ends_with(", 1 Schritt: zurückholen mit J")) << said[2];
  EXPECT_EQ(said[3], "Die ungespeicherte Arbeit bleibt im Journal");

  const Replayed taken = ReplayKeys("<Esc>LJ\\", "journal-left");
  said = Line7(taken);
  ASSERT_GE(said.size(), 4u) << testing::PrintToString(said);
  EXPECT_EQ(said[3], "Zurückgeholt: 1 Schritt");
  EXPECT_EQ(GameFiles(dir), GameFiles(made));
  // Taken over: neither the start nor the load offers it again.
  EXPECT_EQ(Line7(ReplayKeys("L", "journal-left")).size(), 1u);
}

// Unsaved work refused at the start is not lost to the next session's save: a later start
// still offers it, and "J" gives back what it had made, from the files it had loaded.
TEST(Journal, WorkRefusedAtTheStartOutlivesTheNextSessionsSave) {
  const fs::path made = DemoGame("journal-refused-made");
  ASSERT_EQ(ReplayKeys(made, "L*\\", AtEnd::Stop), 0);
  const fs::path dir = DemoGame("journal-refused");
  ASSERT_EQ(ReplayKeys(dir, "L*", AtEnd::Kill), 128 + SIGKILL);
  ASSERT_EQ(ReplayKeys(dir, "<Esc>L<Esc><Down><Down>*\\", AtEnd::Stop), 0);
  ASSERT_NE(ReadBytes(dir / "QAMObjek.dat"), ReadBytes(made / "QAMObjek.dat"));

  const Replayed later = ReplayKeys("J\\", "journal-refused");
  const std::vector<std::string> said = Line7(later);
  ASSERT_GE(said.size(), 2u) << testing::PrintToString(said);
  EXPECT_TRUE(said[0].ends_with(", 1 Schritt: zurückholen mit J")) << said[0];
  EXPECT_EQ(said[1], "Zurückgeholt: 1 Schritt");
  EXPECT_EQ(ReadBytes(dir / "QAMObjek.dat"), ReadBytes(made / "QAMObjek.dat"));
}

// The game folder named otherwise than plainly: as the working directory (no --dir, as the
// workbench starts inside its folder) and with a "/" at its end. The files the journal names
// are the same, so the work comes back.
TEST(Journal, AGameFolderNamedAsTheWorkingDirectoryOrWithASlashGivesBackItsWork) {
  for (const bool inside : {true, false}) {
    const std::string name = inside ? "journal-inside" : "journal-slash";
    const fs::path dir = DemoGame(name);
    const fs::path keys = dir.parent_path() / (name + "-keys.txt");
    const fs::path log = dir.parent_path() / (name + "-log.tsv");
    const auto run = [&](const std::string& typed, bool kill) {
      WriteBytes(keys, typed);
      const std::string where = inside ? "cd '" + dir.string() + "' && " : std::string();
      const std::string folder = inside ? std::string() : " --dir '" + dir.string() + "/'";
      const std::string command = where + SPIELLEITER_REPLAY + folder + " --keys '" +
                                  keys.string() + "' --text-log '" + log.string() + "'" +
                                  (kill ? " --kill-at-end" : "") + " >/dev/null 2>&1";
      return std::system(command.c_str());
    };
    run("L*", true);
    ASSERT_EQ(run("J", false), 0) << name;
    const std::string said = ReadBytes(log);
    EXPECT_NE(said.find("Zurückgeholt: 1 Schritt"), std::string::npos) << name << "\n" << said;
  }
}

// A file of the game master's where the journal's folder should be: said at the first step
// and in the title, left as it is, and an end on a signal then keeps the work in recovery
// copies, says so and ends with status 3.
TEST(Journal, AJournalThatCannotBeWrittenIsSaidAndTheEndIsNotQuiet) {
  const fs::path dir = FreshGameDir("journal-blocked");
  Replay("save_empty_world.keys", "journal-blocked");
  WriteBytes(dir / "Journal", "meine Notizen");
  const Replayed run = Replay("star.keys", "journal-blocked");
  // Said again after the word of the "*" that met it: the warning is what stays on line 7.
  const std::string warning =
      "Journal gestört: Journal ist kein Ordner, Schritte nicht auf der Platte";
  EXPECT_EQ(Line7(run), (std::vector<std::string>{warning, warning}));
  EXPECT_TRUE(Titles(run).back().ends_with(" – Journal gestört: Journal ist kein Ordner"))
      << Titles(run).back();
  EXPECT_EQ(ReplayUntilSignal(dir, "*", SIGTERM), 3);
  EXPECT_TRUE(fs::exists(dir / "Rettung" / "QAMObjek.dat"));
  EXPECT_EQ(ReadBytes(dir / "Journal"), "meine Notizen");
}

// A second workbench on a folder another one holds: its title says it may only read, its steps
// go into a session file of its own, and the holder's session is left as it was.
TEST(Journal, ASecondWorkbenchJournalsApartAndSaysItMayOnlyRead) {
  const fs::path dir = FreshGameDir("journal-second");
  Replay("save_empty_world.keys", "journal-second");
  std::vector<fs::path> whileHeld;
  std::string holderSession;
  Replayed second;
  EXPECT_EQ(ReplayUntilSignal(dir, "*", SIGTERM, "",
                              [&] {
                                for (const auto& e : fs::directory_iterator(dir / "Journal")) {
                                  holderSession = ReadBytes(e.path());
                                }
                                second = Replay("star.keys", "journal-second");
                                for (const auto& e : fs::directory_iterator(dir / "Journal")) {
                                  whileHeld.push_back(e.path());
                                }
                              }),
            0);
  ASSERT_EQ(whileHeld.size(), 2u);
  ASSERT_FALSE(holderSession.empty());
  EXPECT_NE(Titles(second).back().find(" – nur lesen: Ordner benutzt von Prozess "),
            std::string::npos)
      << Titles(second).back();
  // The holder's file grew by nothing of the second's: it still starts with what it held.
  bool holderKept = false;
  for (const fs::path& path : whileHeld) {
    holderKept = holderKept || ReadBytes(path).starts_with(holderSession);
  }
  EXPECT_TRUE(holderKept);
}

}  // namespace
}  // namespace sl
