// The Spielfeld grid, the players and the world-wide state: the Master, the player list, the
// active player, the 0Objekt sentinel; owner numbers and their labels.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>

#include "world/objekt.h"

namespace sl {

constexpr int kColumns = 43;
constexpr int kRows = 25;

// 43 x 25 references to Feld Objekte, addressed by column 1..43 and row 1..25.
struct Spielfeld {
  std::array<Objekt*, kColumns * kRows> cells{};

  Objekt*& at(int x, int y) {
    assert(x >= 1 && x <= kColumns && y >= 1 && y <= kRows && "cell outside the map");
    return cells[static_cast<std::size_t>((x - 1) * kRows + (y - 1))];
  }
  Objekt* at(int x, int y) const {
    assert(x >= 1 && x <= kColumns && y >= 1 && y <= kRows && "cell outside the map");
    return cells[static_cast<std::size_t>((x - 1) * kRows + (y - 1))];
  }
};

struct Spieler {
  NameText Name;
  Spieler* next = nullptr;
  NameText Reich;
  Spielfeld spielfeld;  // no Spielfeld yet while cell (1,1) is none
};

inline bool HasSpielfeld(const Spieler& spieler) {
  return spieler.spielfeld.at(1, 1) != nullptr;
}

// The world-wide state, one instance for the whole run.
struct World {
  Spielfeld Master;
  Spieler* SpielerList = nullptr;
  Spieler* AktiverSpieler = nullptr;
  Objekt* Sentinel = nullptr;  // the 0Objekt that closes every children block of a map file
};

extern World world;

Text<15> OwnerLabel(std::int16_t n);
Spieler* SpielerByNumber(std::int16_t n);
void NewSpielfeld(Spielfeld& spielfeld);
void ResetWorld();

// A new player record from the object store, with no Spielfeld yet.
Spieler* AllocateSpieler();
// Appends a player at the end of the player list.
void AppendSpieler(Spieler& spieler);

}  // namespace sl
