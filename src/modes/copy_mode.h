// The copy mode: the game master hands a player the knowledge of a field with its whole tree,
// and of the fields around it as far as the field's height lets one see, filtered so that the
// player learns terrain and direct contents but not the value of others' Objekte nor others'
// persons. Each Return or "F" is one step of the history.
#pragma once

#include <cstdint>
#include <vector>

#include "editing/change.h"
#include "editing/history.h"
#include "modes/finding.h"
#include "rules/ownership.h"
#include "world/objekt.h"
#include "world/spielfeld.h"

namespace sl {

struct ModeState;
struct ModeMemory;

// Runs the copy mode from the Master into the active player's Spielfeld; shown is the map on
// screen. Returns the key that ended it: "P", Esc, "\", "S" or "T".
std::uint8_t CopyMode(World& world, History& history, ModeMemory& memory, std::int16_t S,
                      MapRef shown);

// The keys of the copy mode: Return copies the field under the cursor and reveals around it,
// "F" copies it alone.
void CopyAndRevealCommand(ModeState& state);
void CopyFieldCommand(ModeState& state);
// "A": what the player's Objekte see: a Return on every field of the Master where the player
// owns an Objekt, in the cell order, as one step.
void RevealAllCommand(ModeState& state);
// The fields of the Master where a realm owns an Objekt (the field or anything on it).
std::vector<MapPosition> FieldsWithOwnObjekte(const World& world, const Ownership& own);

// Copies, filtered, the fields around column x, row y from the Master into the target, and on
// outwards over lower land as far as the sight reaches.
void RevealAround(const Spielfeld& master, Spielfeld& target, std::uint8_t x, std::uint8_t y,
                  std::uint8_t sight, const Ownership& own);
// The fields RevealAround gives the target, as new records with the cells they go into, in the
// cell order; copied names the cell that already holds the Master's field whole (or none).
std::vector<SwapFields::Field> RevealedFields(const Spielfeld& master, const Spielfeld& target,
                                              std::uint8_t x, std::uint8_t y, std::uint8_t sight,
                                              const Ownership& own, int copied = -1);
// Makes dest an exact copy of source with its whole subtree; only the ID lists are shared.
void CopyFull(const Objekt& source, Objekt& dest, Objekt* parent);
// Makes dest the copy of source as the player sees it: depth 2 with the direct children, 1
// without; others' values are 0, others' persons are left out.
void CopySeen(const Objekt& source, Objekt& dest, Objekt* parent, int depth, const Ownership& own);

}  // namespace sl
