// The end-to-end tests' runs of the headless runner: a key script of tests/e2e/ in a game
// folder of its own, and what the run left: its exit status, its text log, its last screen and
// what it printed; with helpers to read the log, the screen and the map files written.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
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
// A game folder made anew as a copy of another one (its parent made where missing); empty when
// from is empty.
void CopyGame(const fs::path& from, const fs::path& to);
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
// How a run of the keys ends once they are all read: as a script that runs out, or killed with
// SIGKILL at once (the runner's --kill-at-end).
enum class AtEnd { Stop, Kill };
// Runs the runner on the keys given as text, in dir (the keys in a file beside it), with its
// text log in textLog when one is named. The exit status, or 128 + the signal that ended it.
int ReplayKeys(const fs::path& dir, const std::string& keys, AtEnd end,
               const fs::path& textLog = {});
// The keys that save everything, from the Master's terrain view: the world, then each player's
// map, player 1 to players chosen in turn ("?" with a number beyond the list chooses the first).
// The Return after each save answers no to the question whether to replace a file, so that a
// run whose world is not the one of the folder saves nothing over it, and ends the message of
// a save refused.
std::string SaveEverythingKeys(int players);
// The files that saves write into a game folder, the map files and the player file (every
// ".dat" at its top), by name, with their bytes.
std::map<std::string, std::string> GameFiles(const fs::path& dir);
// Whether the game folder's journal holds a session with unsaved steps, which the next start
// offers to give back.
bool JournalOffersWork(const fs::path& dir);
// Where two sets of GameFiles differ, one line for each file ("" when they are the same).
std::string GameFilesDiffer(const std::map<std::string, std::string>& got,
                            const std::map<std::string, std::string>& want);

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
// Every text written on status line 7, in order, the empty ones and the start's hint left out
// (every start writes it first; its own tests look for it).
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
