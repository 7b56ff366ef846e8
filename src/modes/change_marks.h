// The marks of what changed since the last closed turn (F3 in the map views): every field of the
// map on screen that changed since the turn framed in the mark colour, and on line 7 what
// changed on the field under the cursor. On the Master the Master is compared with the turn's
// Master; on a player's map that realm's own map with the turn's map of the realm, as the realm
// is shown them. The marks follow the edits: after every step that changed the map they are
// worked out again, so that they never tell of a change taken back or miss one just made.
#pragma once

#include <cstdint>
#include <string>

#include "editing/change.h"
#include "turns/changes.h"
#include "world/spielfeld.h"

namespace sl {

// The marks as the modes keep them from one run to the next.
struct ChangeMarks {
  bool on = false;
  MapRef map;              // the map they are of
  Changes changes;         // since the turn changes.since
  std::uint32_t seen = 0;  // the newest stamp of a cell of the map when they were worked out
  // Line 7 as the panel of a view last left it (Line7Writes), and whether it held the word of
  // the field under the cursor then.
  std::uint64_t line7 = 0;
  bool told = false;
};

// F3: marks the changes since the last closed turn on the map, or takes the marks away when
// they are shown on it. Gives what line 7 says: why nothing is marked (no closed turn, the
// turn's map not readable), that the marks are gone, or nothing (the text of the field under
// the cursor follows).
std::string ToggleChangeMarks(World& world, ChangeMarks& marks, MapRef shown);

// Works the marks out again when the map changed since (by the stamps of its cells, which is
// all a cursor key costs) or, with `turnToo`, when another turn has been closed meanwhile; gives
// what line 7 says when that fails (the marks are then taken away), else nothing. Whether the
// marked fields changed, so that the map must be drawn, goes into `redraw`.
std::string FollowChangeMarks(World& world, ChangeMarks& marks, MapRef shown, bool turnToo,
                              bool& redraw);

// Hands the drawing of the map the fields to frame: the marks' on their map, none on another
// map or in the copy mode.
void ShowChangeMarks(const World& world, const ChangeMarks& marks, MapRef shown, bool view);

// Whether the marks are shown on the map.
bool ChangeMarksShown(const ChangeMarks& marks, MapRef shown);

// What line 7 says of the field of column x, row y (code page 437, at most 78 characters):
// "Seit Zug 3: Nordburg > Krieger Anzahl 1200 -> 1450, und 2 weitere", or "Seit Zug 3 hier
// nichts geändert".
std::string ChangesHereText(const Changes& changes, int x, int y);

}  // namespace sl
