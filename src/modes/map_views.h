// The two map views: the terrain view ("T") and the political view ("P").
#pragma once

#include <cstdint>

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

// Each runs its view on the Spielfeld until a leaving key arrives, and returns that key.
std::uint8_t TerrainView(std::int16_t S, Spielfeld& spielfeld);
std::uint8_t PoliticalView(std::int16_t S, Spielfeld& spielfeld);

}  // namespace sl
