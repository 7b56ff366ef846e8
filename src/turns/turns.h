// The turns of a game: closing the current turn keeps the game's files whole under
// Züge/<Nummer>/ in the game folder (hard links where the file system has them, else copies
// written whole), with the moment it was closed; from then on the game folder knows its turn
// number. The turn being worked on is the one after the last kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "storage/game_folder.h"
#include "storage/result.h"

namespace sl {

// The folder of the kept turns inside the game folder (UTF-8; a folder the programs keep, so
// that no output is ever written into it).
inline constexpr std::string_view kTurnsFolder = kKeptTurnsFolder;

// A closed turn as the game folder keeps it.
struct KeptTurn {
  int number = 0;
  std::string folder;              // Züge/<Nummer> in the game folder (UTF-8 path)
  std::string closed;              // when it was closed, "JJJJ-MM-TT HH:MM"
  std::vector<std::string> files;  // the names of the files kept in it, sorted
};

// The turns kept in the game folder (DataDirectory()), in the order of their numbers; a folder
// of Züge/ whose name is no number, or one not yet whole, is none of them.
std::vector<KeptTurn> KeptTurns();
// The number of the last closed turn, 0 when none is kept.
int LastClosedTurn();
// The turn being worked on: the one after the last closed.
int CurrentTurn();
// The kept turn of that number; false when there is none.
bool FindTurn(int number, KeptTurn& turn);

// What closing a turn did.
struct TurnClosed {
  StorageResult result;    // ok, or why nothing was kept
  KeptTurn turn;           // the turn now kept
  bool linked = false;     // the files are hard links, not copies
  std::size_t copied = 0;  // how many of the files are copies (a link refused for them)
};
// Whether the game folder holds a game whose turn can be closed: its map QAMObjek.dat.
bool HoldsAGame();
// Closes the current turn: keeps the game's files (the map, the player file, every realm's
// map, the reports) whole under Züge/<CurrentTurn()>/, all of them or none. The caller checks
// first that no other process holds the folder and that no unsaved work is in memory.
TurnClosed CloseTurn();

// What keeping only the last turns removed.
struct TurnsRemoved {
  StorageResult result;
  std::vector<int> removed;  // the numbers of the turns removed, in order
};
// Keeps the last `keep` turns and removes the others. A turn goes whole: it loses its number
// first (its folder renamed), so that a removal cut short leaves no half turn behind.
TurnsRemoved KeepLastTurns(std::size_t keep);

// What the tool and the workbench say of it (UTF-8): "Zug 12 abgeschlossen: 7 Dateien in
// Züge/12, verlinkt" (or "kopiert", or how many of each), and "entfernt: Zug 1, Zug 2" or
// "nichts zu entfernen".
std::string ClosedTurnText(const TurnClosed& closed);
std::string RemovedTurnsText(const TurnsRemoved& removed);

}  // namespace sl
