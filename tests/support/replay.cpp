// The end-to-end tests' runs of the headless runner.
#include "support/replay.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "platform/headless/headless.h"
#include "platform/text.h"
#include "screen/help.h"
#include "storage/journal.h"

namespace sl::test {

std::string ScriptPath(const std::string& name) {
  // A script written by the test itself is named by its whole path.
  if (fs::path(name).is_absolute()) return name;
  return std::string(SPIELLEITER_TEST_SOURCE_DIR) + "/e2e/" + name;
}

// The folder of a game name, in a folder of the test that runs (the game's folder keeps its name,
// which the window title shows): tests run side by side in processes of their own, and two that
// name their games alike must not empty each other's folders.
fs::path GameDir(const std::string& name) {
  std::string test;
  if (const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info()) {
    test = std::string(info->test_suite_name()) + "." + info->name();
  }
  char suffix[9];
  const std::size_t hash = std::hash<std::string>{}(test);
  std::snprintf(suffix, sizeof suffix, "%08zx", hash & 0xffffffffU);
  return fs::path(testing::TempDir()) / ("test-" + std::string(suffix)) / ("e2e-" + name);
}

// A data directory for a game played over several runs, empty at the start.
fs::path FreshGameDir(const std::string& name) {
  const fs::path dir = GameDir(name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void CopyGame(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  fs::create_directories(to.parent_path());
  if (from.empty()) {
    fs::create_directories(to);
  } else {
    fs::copy(from, to, fs::copy_options::recursive);
  }
}

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

// Runs the runner on a script, in the named game's data directory (by default a fresh one
// named after the script).
Replayed Replay(const std::string& script, const std::string& game,
                const std::string& environment) {
  const fs::path dir =
      game.empty() ? FreshGameDir(fs::path(script).stem().string()) : GameDir(game);
  const fs::path runs = dir / "runs";  // the runner's own output, apart from the game's files
  fs::create_directories(runs);
  const std::string shot = (runs / "screen.png").string();
  const std::string log = (runs / "log.tsv").string();
  const std::string out = (runs / "out.txt").string();
  const std::string command = (environment.empty() ? "" : "env " + environment + " ") +
                              std::string(SPIELLEITER_REPLAY) + " --dir '" + dir.string() +
                              "' --keys '" + ScriptPath(script) + "' --screenshot '" + shot +
                              "' --text-log '" + log + "' >'" + out + "' 2>&1";
  Replayed run;
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  std::ifstream logFile(log);
  for (std::string line; std::getline(logFile, line);) {
    LogLine entry;
    if (line == "clear") {
      entry.clear = true;
    } else if (line.rfind("title\t", 0) == 0) {
      entry.title = true;
      entry.text = line.substr(6);
    } else {
      std::istringstream fields(line);
      std::string x, y, colour;
      std::getline(fields, x, '\t');
      std::getline(fields, y, '\t');
      std::getline(fields, colour, '\t');
      std::getline(fields, entry.text);
      entry.x = std::stoi(x);
      entry.y = std::stoi(y);
      entry.colour = std::stoi(colour);
    }
    run.log.push_back(entry);
  }
  EXPECT_TRUE(ReadScreenshot(shot, run.frame)) << "no screenshot from " << script;
  std::ifstream outFile(out);
  run.out.assign(std::istreambuf_iterator<char>(outFile), std::istreambuf_iterator<char>());
  return run;
}

// The texts last drawn on status lines 1 to 6 (rows 379, 394, ... 454 at x 5).
std::vector<std::string> Panel(const Replayed& run) {
  std::vector<std::string> lines(6);
  for (const LogLine& entry : run.log) {
    if (entry.clear || entry.x != 5) continue;
    for (int n = 1; n <= 6; ++n) {
      if (entry.y == 364 + 15 * n) lines[static_cast<std::size_t>(n - 1)] = entry.text;
    }
  }
  return lines;
}

// Every position shown on panel line 1, in order, repeats dropped.
std::vector<std::string> PositionsShown(const Replayed& run) {
  std::vector<std::string> shown;
  const std::string marker = "2) Pos : ";
  for (const LogLine& entry : run.log) {
    if (entry.clear || entry.y != 379) continue;
    const auto at = entry.text.find(marker);
    if (at == std::string::npos) continue;
    const auto from = at + marker.size();
    const std::string pos = entry.text.substr(from, entry.text.find(' ', from) - from);
    if (shown.empty() || shown.back() != pos) shown.push_back(pos);
  }
  return shown;
}

std::string Label(int column, int row) {
  std::string label = column <= 26 ? std::string(1, static_cast<char>(64 + column))
                                   : std::string(2, static_cast<char>(38 + column));
  return label + std::to_string(row);
}

// The colour in the middle of a cell of the map (cell size 14).
int CellColour(const Replayed& run, int column, int row) {
  const int x = column * 14 + 7;
  const int y = row * 14 + (column % 2 == 0 ? 7 : 0) + 7;
  return run.frame[static_cast<std::size_t>(y * kScreenWidth + x)];
}

// Whether a text was drawn at that place at any time in the run.
bool Drawn(const Replayed& run, int x, int y, const std::string& text) {
  for (const LogLine& entry : run.log) {
    if (!entry.clear && entry.x == x && entry.y == y && entry.text == text) return true;
  }
  return false;
}

bool DrawnStartingWith(const Replayed& run, int x, int y, const std::string& prefix) {
  for (const LogLine& entry : run.log) {
    if (!entry.clear && entry.x == x && entry.y == y && entry.text.rfind(prefix, 0) == 0) {
      return true;
    }
  }
  return false;
}

// The Objekte of a map file as lines "depth x,y Typ [IDs] Anzahl/Wert Besitz Name" (UTF-8), read
// with the record layout alone: a record named 0Objekt closes the block it stands in.
std::vector<std::string> MapLines(const std::string& file) {
  std::vector<std::string> lines;
  int depth = 0;
  const auto text = [&](std::size_t at) {
    return Utf8FromCp437(
        std::string_view(file).substr(at + 1, static_cast<unsigned char>(file[at])));
  };
  const auto number = [&](std::size_t at) {
    return static_cast<std::int16_t>(static_cast<unsigned char>(file[at]) |
                                     static_cast<unsigned char>(file[at + 1]) << 8);
  };
  for (std::size_t r = 0; r + 286 <= file.size(); r += 286) {
    const std::string name = text(r + 265);
    if (depth > 0 && name == "0Objekt") {
      --depth;
      continue;
    }
    lines.push_back(std::to_string(depth) + " " +
                    std::to_string(static_cast<unsigned char>(file[r])) + "," +
                    std::to_string(static_cast<unsigned char>(file[r + 1])) + " " +
                    std::to_string(number(r + 2)) + " [" + text(r + 4) + "] " +
                    std::to_string(number(r + 260)) + "/" + std::to_string(number(r + 262)) + " " +
                    std::to_string(static_cast<unsigned char>(file[r + 264])) + " " + name);
    ++depth;
  }
  return lines;
}

// The lines of the Objekte on one field: its own line and those below it.
std::vector<std::string> FieldLines(const std::vector<std::string>& all, int x, int y) {
  const std::string own = "0 " + std::to_string(x) + "," + std::to_string(y) + " ";
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i].rfind(own, 0) != 0) continue;
    lines.push_back(all[i]);
    for (std::size_t j = i + 1; j < all.size() && all[j][0] != '0'; ++j) lines.push_back(all[j]);
    break;
  }
  return lines;
}

// A script from the examples folder rather than tests/e2e.
Replayed ReplayKeys(const std::string& keys, const std::string& game) {
  const fs::path script = fs::absolute(GameDir(game).parent_path() / ("e2e-" + game + "-keys.txt"));
  WriteBytes(script, keys);
  return Replay(script.string(), game);
}

Replayed ReplayExample(const std::string& script, const std::string& game) {
  const fs::path dir = GameDir(game);
  const std::string command = std::string(SPIELLEITER_REPLAY) + " --dir '" + dir.string() +
                              "' --keys '" + SPIELLEITER_TEST_SOURCE_DIR + "/../examples/" +
                              script + "' >/dev/null 2>&1";
  Replayed run;
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

// Every text written on status line 7, in order, the empty ones left out.
std::vector<std::string> Line7(const Replayed& run) {
  std::vector<std::string> texts;
  for (const LogLine& entry : run.log) {
    if (!entry.clear && !entry.title && entry.x == 5 && entry.y == 469 && !entry.text.empty() &&
        entry.text != Utf8FromCp437(kStartHint)) {
      texts.push_back(entry.text);
    }
  }
  return texts;
}

std::vector<std::string> Titles(const Replayed& run) {
  std::vector<std::string> titles;
  for (const LogLine& entry : run.log) {
    if (entry.title) titles.push_back(entry.text);
  }
  return titles;
}

int ReplayKeys(const fs::path& dir, const std::string& keys, AtEnd end, const fs::path& textLog) {
  const fs::path script = dir.parent_path() / (dir.filename().string() + "-keys.txt");
  WriteBytes(script, keys);
  const std::string command =
      std::string(SPIELLEITER_REPLAY) + " --dir '" + dir.string() + "' --keys '" + script.string() +
      "'" + (end == AtEnd::Kill ? " --kill-at-end" : "") +
      (textLog.empty() ? std::string() : " --text-log '" + textLog.string() + "'") +
      " >/dev/null 2>&1";
  const int raw = std::system(command.c_str());
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::string SaveEverythingKeys(int players) {
  std::string keys = "\\<Ret>";
  for (int n = 1; n <= players; ++n) keys += "?" + std::to_string(n) + "<Ret>S\\<Ret>S";
  return keys;
}

std::map<std::string, std::string> GameFiles(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file() && entry.path().extension() == ".dat") {
      files[entry.path().filename().string()] = ReadBytes(entry.path());
    }
  }
  return files;
}

bool JournalOffersWork(const fs::path& dir) {
  for (const SessionInfo& session : ListSessions(dir.string())) {
    if (session.unsavedSteps > 0) return true;
  }
  return false;
}

std::string GameFilesDiffer(const std::map<std::string, std::string>& got,
                            const std::map<std::string, std::string>& want) {
  std::set<std::string> names;
  for (const auto& [name, bytes] : got) names.insert(name);
  for (const auto& [name, bytes] : want) names.insert(name);
  std::string said;
  for (const std::string& name : names) {
    const auto g = got.find(name);
    const auto w = want.find(name);
    if (g == got.end() || w == want.end()) {
      said += name + (g == got.end() ? ": missing\n" : ": not expected\n");
      continue;
    }
    if (g->second == w->second) continue;
    const auto at =
        std::mismatch(g->second.begin(), g->second.end(), w->second.begin(), w->second.end());
    said += name + ": " + std::to_string(g->second.size()) + " bytes, expected " +
            std::to_string(w->second.size()) + ", first difference at byte " +
            std::to_string(at.first - g->second.begin()) + "\n";
  }
  return said;
}

std::vector<std::string> TitlesAtEachKey(const Replayed& run) {
  std::vector<std::string> titles;
  std::string title;
  bool panelSeen = false;
  for (const LogLine& entry : run.log) {
    if (entry.title) {
      title = entry.text;
    } else if (!entry.clear && entry.x == 5 && entry.y == 379 &&
               entry.text.rfind("1) Name : ", 0) == 0) {
      // The title of the key before is the one set after the panel before this one.
      if (panelSeen) titles.push_back(title);
      panelSeen = true;
    }
  }
  titles.push_back(title);
  return titles;
}

// Runs the runner with its keys from a pipe, a line at a time, and once the line is done,
// sends it a signal; gives the exit status.
int ReplayUntilSignal(const fs::path& dir, const std::string& line, int signal,
                      const std::string& textLog, const std::function<void()>& whileWaiting) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeFds[0], 0);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    const int devNull = ::open("/dev/null", O_WRONLY);
    ::dup2(devNull, 1);
    const std::string dirArg = dir.string();
    if (textLog.empty()) {
      ::execl(SPIELLEITER_REPLAY, SPIELLEITER_REPLAY, "--dir", dirArg.c_str(), "--keys", "-",
              static_cast<char*>(nullptr));
    } else {
      ::execl(SPIELLEITER_REPLAY, SPIELLEITER_REPLAY, "--dir", dirArg.c_str(), "--keys", "-",
              "--text-log", textLog.c_str(), static_cast<char*>(nullptr));
    }
    ::_exit(127);
  }
  ::close(pipeFds[0]);
  const std::string bytes = line + "\n";
  EXPECT_EQ(::write(pipeFds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  // Done with the line: nothing left in the pipe, and waiting in a read for the next one.
  const std::string syscall = "/proc/" + std::to_string(pid) + "/syscall";
  for (int i = 0; i < 500; ++i) {
    int unread = 1;
    ::ioctl(pipeFds[1], FIONREAD, &unread);
    std::ifstream state(syscall);
    std::string number;
    state >> number;
    if (unread == 0 && number == "0") break;
    ::usleep(10000);
  }
  if (whileWaiting) whileWaiting();
  ::kill(pid, signal);
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  ::close(pipeFds[1]);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

}  // namespace sl::test
