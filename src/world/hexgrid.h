// The hex grid of the map: the six neighbours of a field, and the block of 48 fields around
// a field that names it.
#pragma once

#include <array>
#include <cstdint>

namespace sl {

// The neighbour of column x, row y in direction 1..6 (clockwise from up): its column and row,
// 0 when it lies off the map or the direction is none of the six.
std::uint8_t NeighbourX(std::uint8_t x, std::uint8_t y, std::uint8_t direction);
std::uint8_t NeighbourY(std::uint8_t x, std::uint8_t y, std::uint8_t direction);

// Offsets (columns, rows) of the 48 fields of a block from the field that names it.
struct BlockOffset {
  int dx = 0;
  int dy = 0;
};
extern const std::array<BlockOffset, 48> kBlock;

}  // namespace sl
