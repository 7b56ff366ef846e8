// End-to-end tests of a save of the pair that is killed, or whose call fails, at each of the
// renames it makes: the runner saves under strace, which kills it (or fails the call) at the
// Nth rename, and the next start finds the old pair or the new one, byte for byte, and nothing
// of the save left over. Skipped where strace is not installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/replay.h"

namespace sl {
namespace {

using namespace test;  // NOLINT: the runs and their helpers

bool HaveStrace() {
  return std::system("strace -V >/dev/null 2>&1") == 0;
}

// The runner on a script in dir under strace; with a fault ("signal=KILL", "error=EIO") the
// nth rename of the run meets it. The renames are written into trace.
void ReplayUnderStrace(const fs::path& dir, const std::string& script, const fs::path& trace,
                       const std::string& fault = "", int n = 0) {
  const std::string calls = "rename,renameat,renameat2";
  std::string command = "strace -f -qq -o '" + trace.string() + "' -e trace=" + calls;
  if (!fault.empty()) command += " -e inject=" + calls + ":" + fault + ":when=" + std::to_string(n);
  command += " " + std::string(SPIELLEITER_REPLAY) + " --dir '" + dir.string() + "' --keys '" +
             ScriptPath(script) + "' >/dev/null 2>&1";
  std::system(command.c_str());  // killed or not: what counts is what it left
}

std::vector<std::string> LinesOf(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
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

TEST(KilledSave, AtEveryRenameOfASaveOfThePairTheNextStartFindsTheOldPairOrTheNewOne) {
  if (!HaveStrace()) GTEST_SKIP() << "strace is not installed";
  // The old pair (Anna), and the new one (Bert added, another field changed) as a save that
  // is not disturbed leaves it, with the renames it makes.
  const fs::path reference = FreshGameDir("commit-reference");
  Replay("commit_old_pair.keys", "commit-reference");
  const std::string oldMap = ReadBytes(reference / "QAMObjek.dat");
  const std::string oldPlayers = ReadBytes(reference / "QAMSpiel.dat");
  const fs::path trace = GameDir("commit-trace.txt");
  ReplayUnderStrace(reference, "commit_new_pair.keys", trace);
  const std::string newMap = ReadBytes(reference / "QAMObjek.dat");
  const std::string newPlayers = ReadBytes(reference / "QAMSpiel.dat");
  ASSERT_NE(newMap, oldMap);
  ASSERT_NE(newPlayers, oldPlayers);
  // The marker, the two files and a dated copy of each.
  const int renames = static_cast<int>(LinesOf(trace).size());
  ASSERT_GE(renames, 5) << "strace saw no renames";

  const std::string finished =
      "Speichern vom letzten Mal zu Ende gebracht: QAMObjek.dat und QAMSpiel.dat";
  for (const std::string fault : {"signal=KILL", "error=EIO"}) {
    for (int n = 1; n <= renames; ++n) {
      const std::string at = fault + " at rename " + std::to_string(n);
      const fs::path dir = FreshGameDir("commit-faulted");
      Replay("commit_old_pair.keys", "commit-faulted");
      ReplayUnderStrace(dir, "commit_new_pair.keys", GameDir("commit-faulted.txt"), fault, n);
      const bool marked = fs::exists(dir / ".spielleiter-commit");
      EXPECT_TRUE(!marked || fault == "signal=KILL") << at << ": a marker left by a live run";

      const Replayed start = Replay("startup.keys", "commit-faulted");
      const std::string map = ReadBytes(dir / "QAMObjek.dat");
      const std::string players = ReadBytes(dir / "QAMSpiel.dat");
      const bool old = map == oldMap && players == oldPlayers;
      const bool made = map == newMap && players == newPlayers;
      EXPECT_TRUE(old || made) << at << ": a mix of the pairs";
      EXPECT_EQ(HiddenFiles(dir), std::vector<std::string>{}) << at;
      // A marker left means the save had begun to put the pair in place: the start finishes
      // it and says so first (the journal of the killed run, which had no word of the save
      // yet, is offered after it).
      if (marked) {
        EXPECT_TRUE(made) << at;
        const std::vector<std::string> said = Line7(start);
        EXPECT_TRUE(!said.empty() && said[0] == finished) << at;
      }
    }
  }
}

}  // namespace
}  // namespace sl
