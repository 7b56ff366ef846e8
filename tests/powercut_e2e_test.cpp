// A session of the workbench on the demo game with the power cut at each of the calls that
// change a file or a folder, in turn. The power-cut runner (the runner linked with
// tests/support/os_powercut.cpp) keeps what a disk holds as POSIX promises it, brings the game
// folder back to that at the cut and ends; a kill could not show a missing flush, since what
// the system has taken survives the process. Then the next starts must find every game file
// whole, the pair as one, and in the journal exactly the steps that were on the disk.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "storage/journal.h"
#include "support/replay.h"

namespace sl {
namespace {

using namespace test;  // NOLINT: the runs and their helpers

// The status the power-cut runner ends with at the cut.
constexpr int kCutStatus = 137;

// How a run ended: its exit status, or the signal that ended it.
struct Ended {
  bool exited = false;
  int number = -1;
};

// Runs a runner on the keys given as text, in dir, with environment ("NAME=value ...") in
// front; killed with SIGKILL after the last key when killAtEnd is set.
Ended RunKeys(const std::string& runner, const fs::path& dir, const std::string& keys,
              const std::string& environment = "", bool killAtEnd = false) {
  const fs::path script = dir.parent_path() / (dir.filename().string() + "-keys.txt");
  WriteBytes(script, keys);
  // The shell gives way to the runner, so that a kill is told from an exit with its number.
  const std::string command = "exec " + (environment.empty() ? "" : "env " + environment + " ") +
                              runner + " --dir '" + dir.string() + "' --keys '" + script.string() +
                              "'" + (killAtEnd ? " --kill-at-end" : "") + " >/dev/null 2>&1";
  const int raw = std::system(command.c_str());
  if (WIFEXITED(raw)) return {true, WEXITSTATUS(raw)};
  return {false, WIFSIGNALED(raw) ? WTERMSIG(raw) : -1};
}

// Whether a start of the usual runner that does nothing but start offers unsaved work.
bool StartOffersWork(const fs::path& dir) {
  const fs::path log = dir.parent_path() / (dir.filename().string() + "-log.tsv");
  fs::remove(log);
  RunKeys(std::string(SPIELLEITER_REPLAY) + " --text-log '" + log.string() + "'", dir, "");
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    // Line 7, in any colour.
    if (line.starts_with("5\t469\t") &&
        line.find("\tUngespeicherte Arbeit vom ") != std::string::npos) {
      return true;
    }
  }
  return false;
}

// The game's files the session writes, with their bytes.
const std::vector<std::string> kGameFiles = {"QAMObjek.dat", "QAMSpiel.dat", "Nordmark.dat"};

std::vector<std::string> GameBytes(const fs::path& dir) {
  std::vector<std::string> bytes;
  bytes.reserve(kGameFiles.size());
  for (const std::string& name : kGameFiles) {
    bytes.push_back(fs::exists(dir / name) ? ReadBytes(dir / name) : std::string("(keine)"));
  }
  return bytes;
}

// The names of the files that differ between two sets of their bytes.
std::vector<std::string> Differing(const std::vector<std::string>& a,
                                   const std::vector<std::string>& b) {
  std::vector<std::string> names;
  for (std::size_t f = 0; f < kGameFiles.size(); ++f) {
    if (a[f] != b[f]) names.push_back(kGameFiles[f]);
  }
  return names;
}

// The names the programs give their own files in the game folder begin with a dot.
std::vector<std::string> HiddenFiles(const fs::path& dir) {
  std::vector<std::string> hidden;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.front() == '.') hidden.push_back(name);
  }
  return hidden;
}

// One call of a run as the power-cut runner logs it.
struct Call {
  std::string what;
  std::string path;
};

std::vector<Call> CallsIn(const fs::path& log) {
  std::vector<Call> calls;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string number;
    Call call;
    std::getline(fields, number, '\t');
    std::getline(fields, call.what, '\t');
    std::getline(fields, call.path);
    calls.push_back(call);
  }
  return calls;
}

// The session files in a game folder's Journal/.
std::vector<fs::path> JournalsIn(const fs::path& dir) {
  std::vector<fs::path> files;
  if (!fs::is_directory(dir / "Journal")) return files;
  for (const auto& file : fs::directory_iterator(dir / "Journal")) files.push_back(file.path());
  std::sort(files.begin(), files.end());
  return files;
}

// The entries of a session file a run wrote, and for each the call that put it on the disk:
// the flush of the file after it (under its name, or beside it while a replay wrote it), for
// the first one the flush of the Journal folder that follows (the folders' names go to the disk
// with a session's first entry).
struct Entry {
  EntryKind kind = EntryKind::Step;
  std::size_t flushed = 0;
};

std::vector<Entry> EntriesOf(const fs::path& journal, const std::vector<Call>& calls) {
  std::vector<std::size_t> flushes;
  bool flushedLast = false;  // the last session file flushed is this one
  for (std::size_t n = 1; n <= calls.size(); ++n) {
    const Call& call = calls[n - 1];
    if (call.what != "flush") continue;
    const std::string name = fs::path(call.path).filename().string();
    if (name.ends_with(".journal") || name.find(".journal.neu") != std::string::npos) {
      const std::string own = journal.filename().string();
      flushedLast = name == own || name.starts_with("." + own + ".neu");
      if (flushedLast) flushes.push_back(n);
    } else if (call.path.ends_with("/Journal") && flushedLast) {
      flushes.back() = n;
    }
  }
  JournalContents contents;
  EXPECT_TRUE(ReadJournal(journal.string(), contents).ok()) << journal;
  EXPECT_EQ(contents.entries.size(), flushes.size()) << journal;
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < contents.entries.size() && i < flushes.size(); ++i) {
    entries.push_back({contents.entries[i].kind, flushes[i]});
  }
  return entries;
}

// Whether an entry changes what a save of everything writes: a step, taken back or done
// again, the player chosen, the map that gives. The notes beside them (the files a load read,
// that the files hold what memory holds) do not.
bool ChangesWhatIsSaved(EntryKind kind) {
  return kind == EntryKind::Step || kind == EntryKind::Undo || kind == EntryKind::Redo ||
         kind == EntryKind::Chosen || kind == EntryKind::MapGiven;
}

// What a run of the session's first pieces did: how many calls it made, its journal's entries,
// the call that put the last entry changing what a save writes on the disk (0 for none), and
// the game's files it left.
struct Made {
  std::size_t calls = 0;
  std::size_t entries = 0;
  std::size_t stepsFlushed = 0;
  std::vector<std::string> files;
};

// The session, in pieces: after each of them the workbench is in the Master's terrain view,
// where a save of everything can follow, and only one key of a piece writes into the journal
// (a piece that writes two entries writes them for one key).
const std::vector<std::string> kPieces = {
    "L",    "*", "<Right>*", "<Undo>", "\\",     "<Right>*", "?1<Ret>", "C<Ret><Esc><Right>",
    "S\\S", "L", "<Left>*",  "<Undo>", "<Redo>",
};
// A save of the world and the players, then of the active player's map.
const std::string kSaveAll = "\\S\\";

std::string Keys(std::size_t pieces) {
  std::string keys;
  for (std::size_t i = 0; i < pieces; ++i) keys += kPieces[i];
  return keys;
}

// A fresh copy of a game folder, for a run of its own.
fs::path FreshCopy(const fs::path& of, const std::string& name) {
  fs::path dir = FreshGameDir(name);
  fs::copy(of, dir, fs::copy_options::recursive);
  return dir;
}

// The runners, and the demo game that each run starts from a copy of: made once for each test
// by its key script, in a folder of the test's own (ctest runs the tests side by side).
class PowerCut : public testing::Test {
 protected:
  void SetUp() override {
    const std::string name =
        std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-demo";
    demo = FreshGameDir(name);
    ASSERT_EQ(ReplayExample("demo.keys", name).status, 0);
    // The demo's own session is kept for the undo across restarts; the runs here start anew.
    fs::remove_all(demo / "Journal");
  }

  fs::path demo;
  const std::string cutRunner = SPIELLEITER_REPLAY_POWERCUT;
  const std::string runner = SPIELLEITER_REPLAY;
};

// Every cut point of the session, each in turn on a fresh copy of the demo game:
// (a) the cut leaves each game file whole, as the run before it left it or as the piece it
//     fell into saved it (a torn file would be neither); and once a start has finished or
//     dropped a commit the cut interrupted, the pair is the one or the other, never a mix.
// (b) "J" at the next start and a save of everything give byte for byte what a run writes that
//     saves right after the last piece whose steps were on the disk at the cut.
// The oracle of (b), and why it is sound. The journal promises each entry on the disk once its
// flush has returned, and a cut at call N makes calls 1 .. N-1 only: so the entries whose flush
// is among them are on the disk, and no other may be replayed (one not flushed is dropped or
// torn by the cut, and a torn one must be dropped on reading). Which call flushed which entry,
// and what the entry is, come from runs of the first p pieces: the same program on the same
// keys as the cut run up to there, so their calls are the cut run's first ones. Only the last
// key of a piece changes what a save writes (a step, the player chosen, the map that gives), so
// the entries of that kind on the disk always make a whole number of pieces; the notes a key
// writes beside its step (the stamps of the files a load read, that the files now hold what
// memory holds) change nothing a save of everything writes, so a piece counts once its last
// entry of that kind is on the disk. Each piece ends in the terrain view of the world, where
// the save can follow, and the references are plain runs of the usual runner, which know
// nothing of the journal.
TEST_F(PowerCut, AtEveryCallOfASessionTheDiskHoldsWholeFilesAndTheJournalItsFlushedSteps) {
  // The session's first p pieces, p = 0 ... all of them, counted by the power-cut runner.
  const fs::path log = GameDir("powercut-calls.tsv");
  std::vector<Made> made;
  std::vector<Call> calls;
  for (std::size_t p = 0; p <= kPieces.size(); ++p) {
    const fs::path dir = FreshCopy(demo, "powercut-count");
    fs::remove(log);
    const Ended ended =
        RunKeys(cutRunner, dir, Keys(p), "SPIELLEITER_CUT_LOG=" + log.string(), true);
    ASSERT_FALSE(ended.exited) << "the first " << p << " pieces ran to their end";
    calls = CallsIn(log);
    const std::vector<fs::path> journals = JournalsIn(dir);
    ASSERT_LE(journals.size(), 1u);
    const std::vector<Entry> entries =
        journals.empty() ? std::vector<Entry>{} : EntriesOf(journals[0], calls);
    Made run{calls.size(), entries.size(), p == 0 ? 0 : made.back().stepsFlushed, GameBytes(dir)};
    for (std::size_t i = p == 0 ? 0 : made.back().entries; i < entries.size(); ++i) {
      if (ChangesWhatIsSaved(entries[i].kind)) run.stepsFlushed = entries[i].flushed;
    }
    made.push_back(run);
  }
  const std::size_t total = made.back().calls;
  ASSERT_GT(total, kPieces.size()) << "the power-cut runner counted no calls";

  // What a save right after the first p pieces writes.
  std::vector<std::vector<std::string>> saved;
  for (std::size_t p = 0; p <= kPieces.size(); ++p) {
    const fs::path dir = FreshCopy(demo, "powercut-reference");
    ASSERT_TRUE(RunKeys(runner, dir, Keys(p) + kSaveAll).exited);
    saved.push_back(GameBytes(dir));
  }

  const std::string session = Keys(kPieces.size());
  for (std::size_t n = 1; n <= total; ++n) {
    // The piece the cut falls into, and the pieces whose journal entries are on the disk.
    std::size_t piece = 1;
    while (made[piece].calls < n) ++piece;
    std::size_t flushed = 0;
    while (flushed < kPieces.size() && made[flushed + 1].stepsFlushed < n) ++flushed;
    const Call& call = calls[n - 1];
    const std::string at = "cut at call " + std::to_string(n) + " of " + std::to_string(total) +
                           " (" + call.what + " " + call.path + ", in piece " +
                           std::to_string(piece) + " \"" + kPieces[piece - 1] + "\")";

    const fs::path dir = FreshCopy(demo, "powercut-cut");
    const Ended cut =
        RunKeys(cutRunner, dir, session, "SPIELLEITER_CUT_AT=" + std::to_string(n), true);
    ASSERT_TRUE(cut.exited && cut.number == kCutStatus) << at;
    const std::vector<std::string> before = made[piece - 1].files;
    const std::vector<std::string> after = made[piece].files;
    const std::vector<std::string> left = GameBytes(dir);
    for (std::size_t f = 0; f < kGameFiles.size(); ++f) {
      EXPECT_TRUE(left[f] == before[f] || left[f] == after[f])
          << at << ": " << kGameFiles[f] << " is neither as it was nor as it was saved";
    }

    // A start that does nothing but start: it finishes or drops the commit the cut
    // interrupted, and removes what the killed save left.
    ASSERT_TRUE(RunKeys(runner, dir, "").exited) << at;
    const std::vector<std::string> started = GameBytes(dir);
    const bool old = started[0] == before[0] && started[1] == before[1];
    const bool fresh = started[0] == after[0] && started[1] == after[1];
    EXPECT_TRUE(old || fresh) << at << ": a mix of the pairs";
    EXPECT_TRUE(started[2] == before[2] || started[2] == after[2]) << at;
    EXPECT_EQ(HiddenFiles(dir), std::vector<std::string>{}) << at;

    ASSERT_TRUE(RunKeys(runner, dir, "J" + kSaveAll).exited) << at;
    EXPECT_EQ(Differing(GameBytes(dir), saved[flushed]), std::vector<std::string>{})
        << at << ": not what a save after piece " << flushed << " writes";
  }
}

// The start that takes the work of a session that ended unsaved over ("J", a save, then the
// statistics, which write their file but change nothing of the game), cut at each of its calls: its
// replay, the mark that the old session's work is taken over, its save, what comes after. However
// far it got, the work is not lost: the start after it, with "J" where work is offered, and a save,
// writes what a run that saved the work at once wrote. And once the replaying start's save is
// on the disk (its journal's note that everything is saved has been flushed), nothing is
// offered again: the old session's mark was written before the save, and must be on the disk
// before it too.
TEST_F(PowerCut, AReplayCutAtEveryCallLosesNoWorkAndOffersNoSavedWorkAgain) {
  const std::string work = "L*<Right>*";
  const fs::path reference = FreshCopy(demo, "powercut-takeover-reference");
  ASSERT_TRUE(RunKeys(runner, reference, work + "\\").exited);
  const std::vector<std::string> saved = GameBytes(reference);
  const fs::path killed = FreshCopy(demo, "powercut-takeover-killed");
  ASSERT_FALSE(RunKeys(runner, killed, work, "", true).exited);
  const std::vector<fs::path> before = JournalsIn(killed);
  ASSERT_EQ(before.size(), 1u);

  // The replaying start as it goes when nothing cuts it: its calls, and the call that put the
  // note of its save on the disk.
  const fs::path counted = FreshCopy(killed, "powercut-takeover-count");
  const fs::path log = GameDir("powercut-takeover-calls.tsv");
  fs::remove(log);
  ASSERT_FALSE(
      RunKeys(cutRunner, counted, "J\\R<Ret>", "SPIELLEITER_CUT_LOG=" + log.string(), true).exited);
  const std::vector<Call> calls = CallsIn(log);
  const std::vector<fs::path> journals = JournalsIn(counted);
  ASSERT_EQ(journals.size(), 2u);
  const fs::path taking =
      journals[0].filename() == before[0].filename() ? journals[1] : journals[0];
  std::size_t saveFlushed = 0;
  for (const Entry& entry : EntriesOf(taking, calls)) {
    if (entry.kind == EntryKind::Saved) saveFlushed = entry.flushed;
  }
  ASSERT_GT(saveFlushed, 0u);
  ASSERT_EQ(Differing(GameBytes(counted), saved), std::vector<std::string>{});

  for (std::size_t n = 1; n <= calls.size(); ++n) {
    const Call& call = calls[n - 1];
    const std::string at = "cut at call " + std::to_string(n) + " of " +
                           std::to_string(calls.size()) + " (" + call.what + " " + call.path + ")";
    const fs::path dir = FreshCopy(killed, "powercut-takeover");
    const Ended cut =
        RunKeys(cutRunner, dir, "J\\R<Ret>", "SPIELLEITER_CUT_AT=" + std::to_string(n), true);
    ASSERT_TRUE(cut.exited && cut.number == kCutStatus) << at;
    const bool offered = StartOffersWork(dir);
    EXPECT_TRUE(!offered || n <= saveFlushed) << at << ": saved work offered again";
    ASSERT_TRUE(RunKeys(runner, dir, "J\\").exited) << at;
    EXPECT_EQ(Differing(GameBytes(dir), saved), std::vector<std::string>{}) << at;
  }
}

}  // namespace
}  // namespace sl
