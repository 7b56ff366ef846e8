// The end-to-end tests' runs of the headless runner: a key script of tests/e2e/ in a game
// folder of its own, and what the run left: its exit status, its text log, its last screen and
// what it printed; with helpers to read the log, the screen and the map files written.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/screen.h"

namespace sl::test {

namespace fs = std::filesystem;

struct LogLine {
  int x = 0, y = 0, colour = 0;
  std::string text;  // UTF-8
  bool clear = false;
  bool title = false;  // the window title set, the text the title
};

struct Replayed {
  int status = -1;
  std::vector<LogLine> log;
  Frame frame{};
  std::string out;  // standard output and error
};

std::string ScriptPath(const std::string& name);
fs::path GameDir(const std::string& name);
// A data directory for a game played over several runs, empty at the start.
fs::path FreshGameDir(const std::string& name);
std::string ReadBytes(const fs::path& file);
void WriteBytes(const fs::path& file, const std::string& bytes);

// Runs the runner on a script, in the named game's data directory (by default a fresh one
// named after the script); environment is put in front of the command ("NAME=value ...").
Replayed Replay(const std::string& script, const std::string& game = "",
                const std::string& environment = "");
// The keys given as text, as a script of their own, in the named game's data directory.
Replayed ReplayKeys(const std::string& keys, const std::string& game);
// A script from the examples folder rather than tests/e2e.
Replayed ReplayExample(const std::string& script, const std::string& game);
// Runs the runner with its keys from a pipe, a line at a time, and once the line is done,
// sends it a signal; gives the exit status.
int ReplayUntilSignal(const fs::path& dir, const std::string& line, int signal,
                      const std::string& textLog = "",
                      const std::function<void()>& whileWaiting = nullptr);

// The texts last drawn on status lines 1 to 6.
std::vector<std::string> Panel(const Replayed& run);
// Every position shown on panel line 1, in order, repeats dropped.
std::vector<std::string> PositionsShown(const Replayed& run);
std::string Label(int column, int row);
// The colour in the middle of a cell of the map (cell size 14).
int CellColour(const Replayed& run, int column, int row);
// Whether a text was drawn at that place at any time in the run.
bool Drawn(const Replayed& run, int x, int y, const std::string& text);
bool DrawnStartingWith(const Replayed& run, int x, int y, const std::string& prefix);
// Every text written on status line 7, in order, the empty ones left out.
std::vector<std::string> Line7(const Replayed& run);
std::vector<std::string> Titles(const Replayed& run);
// The window title as it stood when each key was read, and at the end: the first the title at
// the start, then the title after each key (after each command read whole, where a command
// reads more keys). A key is counted by the panel drawn before it (line 1, "1) Name : ").
std::vector<std::string> TitlesAtEachKey(const Replayed& run);

// The Objekte of a map file as lines "depth x,y Typ [IDs] Anzahl/Wert Besitz Name" (UTF-8).
std::vector<std::string> MapLines(const std::string& file);
// The lines of the Objekte on one field: its own line and those below it.
std::vector<std::string> FieldLines(const std::vector<std::string>& all, int x, int y);

}  // namespace sl::test
