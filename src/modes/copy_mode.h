// The copy mode: the game master hands a player the knowledge of a field with its whole tree,
// and of the fields around it as far as the field's height lets one see, filtered so that the
// player learns terrain and direct contents but not the value of others' Objekte nor others'
// persons.
#pragma once

#include <cstdint>

#include "world/objekt.h"
#include "world/spielfeld.h"

namespace sl {

// Runs the copy mode from the Master into the target (the active player's Spielfeld); shown is
// the Spielfeld on screen. Returns the key that ended it: "P", Esc, "\", "S" or "T".
std::uint8_t CopyMode(std::int16_t S, Spielfeld& shown, const Spielfeld& master, Spielfeld& target);

// Copies, filtered, the fields around column x, row y from the Master into the target, and on
// outwards over lower land as far as the sight reaches.
void RevealAround(const Spielfeld& master, Spielfeld& target, std::uint8_t x, std::uint8_t y,
                  std::uint8_t sight);
// Makes dest an exact copy of source with its whole subtree; only the ID lists are shared.
void CopyFull(const Objekt& source, Objekt& dest, Objekt* parent);
// Makes dest the copy of source as the active player sees it: depth 2 with the direct
// children, 1 without; others' values are 0, others' persons are left out.
void CopySeen(const Objekt& source, Objekt& dest, Objekt* parent, int depth);

}  // namespace sl
