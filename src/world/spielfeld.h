// The Spielfeld grid, the players and the world-wide state: the Master, the player list, the
// active player, the 0Objekt sentinel; owner numbers and their labels.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <string_view>
#include <vector>

#include "world/objekt.h"

namespace sl {

constexpr int kColumns = 43;
constexpr int kRows = 25;

// The position of a cell in a Spielfeld's cells (column-outer, row-inner), of column x 1..43
// and row y 1..25: the order the map is drawn in.
constexpr std::uint16_t CellIndex(int x, int y) {
  return static_cast<std::uint16_t>((x - 1) * kRows + (y - 1));
}

// 43 x 25 references to Feld Objekte, addressed by column 1..43 and row 1..25.
struct Spielfeld {
  std::array<Objekt*, kColumns * kRows> cells{};
  // A stamp of each cell's last change through the world's operations (the history's changes,
  // a load, fresh fields): what the drawing keeps of a cell is good while its stamp stays.
  // Stamps come from one count for all maps, so that a player's map made where a released
  // one stood never shows a stamp of the one before.
  std::array<std::uint32_t, kColumns * kRows> changes{};
  // The newest stamp of each block of 64 cells (stamps only grow: the last one given to a cell
  // of it), so that a drawing finds the cells stamped since it last looked in a few steps.
  std::array<std::uint32_t, (kColumns * kRows + 63) / 64> newestOfBlock{};

  Objekt*& at(int x, int y) {
    assert(x >= 1 && x <= kColumns && y >= 1 && y <= kRows && "cell outside the map");
    return cells[CellIndex(x, y)];
  }
  const Objekt* at(int x, int y) const {
    assert(x >= 1 && x <= kColumns && y >= 1 && y <= kRows && "cell outside the map");
    return cells[CellIndex(x, y)];
  }
};

struct Spieler {
  NameText Name;
  Spieler* next = nullptr;
  NameText Reich;
  Spielfeld spielfeld;  // no Spielfeld yet while cell (1,1) is none
  // Whether the map in memory came from the player's map file in this run (loaded, or saved
  // there): a save over a file that was never read asks first.
  bool mapFromFolder = false;
};

inline std::uint32_t NextStamp() {
  static std::uint32_t stamp = 0;
  return ++stamp;
}
inline void Touched(Spielfeld& spielfeld, std::size_t cell) {
  const std::uint32_t stamp = NextStamp();
  spielfeld.changes[cell] = stamp;
  spielfeld.newestOfBlock[cell / 64] = stamp;
  if (Objekt* feld = spielfeld.cells[cell]) feld->childStamp = stamp;
}
// The field of the cell changed in itself (its name, a number, its IDs), and nothing that
// stands on it: what the drawing keeps of the Objekte on it stays good (Objekt::childStamp).
inline void FieldTouched(Spielfeld& spielfeld, std::size_t cell) {
  const std::uint32_t stamp = NextStamp();
  spielfeld.changes[cell] = stamp;
  spielfeld.newestOfBlock[cell / 64] = stamp;
}
inline void TouchedAll(Spielfeld& spielfeld) {
  const std::uint32_t stamp = NextStamp();
  spielfeld.changes.fill(stamp);
  spielfeld.newestOfBlock.fill(stamp);
  for (Objekt* feld : spielfeld.cells) {
    if (feld != nullptr) feld->childStamp = stamp;
  }
}

inline bool HasSpielfeld(const Spieler& spieler) {
  return spieler.spielfeld.at(1, 1) != nullptr;
}

// The world-wide state. The program owns one and hands it down; the batch tool and the tests
// build their own.
struct World {
  Spielfeld Master;
  Spieler* SpielerList = nullptr;
  Spieler* AktiverSpieler = nullptr;
  Objekt* Sentinel = nullptr;  // the 0Objekt that closes every children block of a map file
  IdListPool pool;
  // Whether the Master in memory came from the game folder's files in this run (loaded, or
  // saved there): a save over files that were never read asks first.
  bool masterFromFolder = false;
};

// The columns and rows of the fields a map knows (a Typ other than 0, "Terra Inkognita"),
// widened by margin fields on every side and kept on the map; the whole map when it knows no
// field. A realm's pictures and pages show this part of its map.
struct FieldRange {
  int firstColumn = 1;
  int lastColumn = kColumns;
  int firstRow = 1;
  int lastRow = kRows;
};
FieldRange KnownFields(const Spielfeld& spielfeld, int margin);

Text<15> OwnerLabel(const World& world, std::int16_t n);
Spieler* SpielerByNumber(const World& world, std::int16_t n);
// The owner numbers (positions in the player list) of the realms a text names, ignoring case
// as a search does: those whose realm is the text itself when there are any, else those whose
// realm begins with it; in list order.
std::vector<int> RealmsNamed(const World& world, std::string_view start);
void NewSpielfeld(World& world, Spielfeld& spielfeld);
void ResetWorld(World& world);

// A new player record from the object store, with no Spielfeld yet.
Spieler* AllocateSpieler();
// Gives the fields of a map back to the store with their trees, leaving no Spielfeld; nothing
// may refer to them.
void ReleaseFields(Spielfeld& spielfeld);
// Gives a player record back to the store with its map; nothing may refer to either.
void ReleaseSpieler(Spieler* spieler);
// Adds the ID lists of every Objekt of the map.
void MarkLists(const Spielfeld& spielfeld, LivingLists& living);
// The same of the whole world: the Master, every player's map (the active player's too, in
// the list or not) and the 0Objekt.
void MarkLists(const World& world, LivingLists& living);
// Appends a player at the end of the player list.
void AppendSpieler(World& world, Spieler& spieler);
// Takes the last player off the list and gives it back; none when the list is empty.
Spieler* RemoveLastSpieler(World& world);
// The number of players in the list.
int PlayerCount(const World& world);

}  // namespace sl
