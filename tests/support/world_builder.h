// Tiny worlds for the tests, built in a line or two, and scripted keys.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "editing/history.h"
#include "world/objekt.h"
#include "world/spielfeld.h"

namespace sl::test {

// The world and the history the tests work on, as the program owns its own.
World& TestWorld();
History& TestHistory();

// A fresh world (ResetWorld) with an empty history, no keys waiting, an empty text log.
World& FreshWorld();

// The Master's field at column x, row y.
Objekt& MasterFeld(int x, int y);

struct Made {
  std::int16_t Typ = 0;
  std::int16_t Anzahl = 0;
  std::int16_t Wert = 0;
  std::uint8_t Besitz = 0;
  std::string_view Name = "unbenannt";  // code page 437
};

// A new Objekt with the IDs (code page 437) and values, put at the end of the container's
// Inhalt with the container's position and the container as parent.
Objekt& Put(Objekt& container, std::initializer_list<std::string_view> ids, const Made& made = {});

// A player appended to the player list; with a fresh Spielfeld unless told otherwise.
enum class Grid { Fresh, None };
Spieler& AddPlayer(std::string_view name, std::string_view reich, Grid grid = Grid::Fresh);

// A fresh, empty data directory of its own for one test; the one before comes back at the end.
class ScratchDirectory {
 public:
  explicit ScratchDirectory(const std::string& name);
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  std::string Path(const std::string& file) const;  // a file in it
  std::string Read(const std::string& file) const;  // its bytes, "" if missing
  void Write(const std::string& file, const std::string& bytes) const;
  bool Has(const std::string& file) const;
  std::vector<std::string> Files() const;  // the names in it, sorted

 private:
  std::string path_;
  std::string before_;
};

// Replaces the keys still to come by those of a key script (see the runner's script syntax).
void Keys(std::string_view script);

// The text of the last drawing at this position in the text log, or "" if none.
std::string LastTextAt(int x, int y);
// The text log from entry `from` on, one "x,y,text" each (text in code page 437).
std::vector<std::string> LogFrom(std::size_t from);
// The "x,y,text" of a text drawn at x on status line n.
std::string LogEntry(int x, int line, std::string_view text);
// The entries a wait for Return or Esc adds to the log: its marker drawn, drawn again twice
// (flashed and back) for each of the other keys, and taken away.
std::vector<std::string> WaitEntries(int otherKeys);

// Whether this text (code page 437) was drawn at this position at any time.
bool WasDrawn(int x, int y, std::string_view text);

}  // namespace sl::test
