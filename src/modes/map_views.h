// The two map views, the terrain view ("T") and the political view ("P"), and the cursor loop
// they share with the copy mode: the panel, one key, its command from the table of commands,
// and the redraw or the end the command asks for.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "editing/change.h"
#include "editing/history.h"
#include "modes/change_marks.h"
#include "modes/finding.h"
#include "world/spielfeld.h"

namespace sl {

// A key as the map views and the copy mode read it: upper case, with its extended mark.
struct ViewKey {
  std::uint8_t key = 0;
  bool extended = false;
};

ViewKey ReadViewKey();
// The cursor position every view and the copy mode start at: U12.
constexpr std::int16_t kStartColumn = 21;
constexpr std::int16_t kStartRow = 12;

// Moves the cursor for an extended cursor key; false when the key is no cursor key.
bool MoveCursor(const ViewKey& key, std::int16_t& column, std::int16_t& row);

enum class CursorMode { Terrain, Political, Copy };

// What the modes keep from one run to the next, for as long as the program runs.
struct ModeMemory {
  // Where the cursor stood when each mode was last left: "G" with an empty entry goes back.
  std::array<MapPosition, 3> left = {
      {{kStartColumn, kStartRow}, {kStartColumn, kStartRow}, {kStartColumn, kStartRow}}};
  // The text searched last, on which map, and the match shown last: "N" goes on from there.
  struct Search {
    std::string text;
    MapRef map;
    std::size_t shown = 0;
  } search;
  // F3: the changes since the last closed turn marked on a map.
  ChangeMarks marks;
};

// The state of a running view or copy mode, as its commands see it.
struct ModeState {
  World& world;
  History& history;
  ModeMemory& memory;
  CursorMode mode = CursorMode::Terrain;
  std::int16_t S = 0;
  MapRef shown;  // the map on screen
  std::int16_t column = kStartColumn;
  std::int16_t row = kStartRow;
  ViewKey key;
  bool redraw = false;     // a command changed the map on screen: draw it whole
  std::uint8_t leave = 0;  // a command ends the mode with this key
  std::string message;     // what the mode says on line 7 next (Say)
};

// Before a mode shows the map: the marks of the changes worked out again where the map changed
// since, and handed to the drawing in a view (none in the copy mode); line 7 says why they
// are gone when they cannot be.
void PrepareChangeMarks(World& world, ModeMemory& memory, MapRef shown, bool view);

// Whether the key carries out a command of the mode (or ends it).
bool HasCommand(CursorMode mode, const ViewKey& key);
// The one way a mode says something on line 7: the text stands there from the next key on (in
// the copy mode for one key, in place of its prompt), also when the command ends the mode.
void Say(ModeState& state, std::string text);
// A number of fields as line 7 says it: "1 Feld", "6 Felder".
std::string FieldsText(std::size_t n);

// Runs a view or the copy mode on the map shown until a leaving key arrives; returns that key.
std::uint8_t RunCursorMode(World& world, History& history, ModeMemory& memory, CursorMode mode,
                           std::int16_t S, MapRef shown);

// Each runs its view on the map until a leaving key arrives, and returns that key.
std::uint8_t TerrainView(World& world, History& history, ModeMemory& memory, std::int16_t S,
                         MapRef shown);
std::uint8_t PoliticalView(World& world, History& history, ModeMemory& memory, std::int16_t S,
                           MapRef shown);

// Ctrl+Z and Ctrl+Y in every mode: the last step taken back or done again, said on line 7.
void UndoCommand(ModeState& state);
void RedoCommand(ModeState& state);

}  // namespace sl
