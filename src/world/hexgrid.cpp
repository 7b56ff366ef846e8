// The hex grid of the map.
#include "world/hexgrid.h"

#include "world/spielfeld.h"

namespace sl {

// Finds the neighbour of a field in two halves, column and row, which number the directions alike,
// and holds the fixed offsets of a block. Each half tests only its own coordinate, so a neighbour
// exists only when both are non-zero: up from (5,1) gives column 5 but row 0.
const std::array<BlockOffset, 48> kBlock = {{
    {0, 0},  {1, 1},  {2, 1},  {3, 2},                                   // 1-4
    {-1, 1}, {0, 1},  {1, 2},  {2, 2},  {3, 3},                          // 5-9
    {-2, 1}, {-1, 2}, {0, 2},  {1, 3},  {2, 3}, {3, 4},                  // 10-15
    {-3, 2}, {-2, 2}, {-1, 3}, {0, 3},  {1, 4}, {2, 4}, {3, 5},          // 16-22
    {-4, 2}, {-3, 3}, {-2, 3}, {-1, 4}, {0, 4}, {1, 5}, {2, 5}, {3, 6},  // 23-30
    {-4, 3}, {-3, 4}, {-2, 4}, {-1, 5}, {0, 5}, {1, 6}, {2, 6},          // 31-37
    {-4, 4}, {-3, 5}, {-2, 5}, {-1, 6}, {0, 6}, {1, 7},                  // 38-43
    {-4, 5}, {-3, 6}, {-2, 6}, {-1, 7}, {0, 7},                          // 44-48
}};

std::uint8_t NeighbourX(std::uint8_t x, std::uint8_t /*y*/, std::uint8_t direction) {
  int nx = 0;
  switch (direction) {
    case 1:
    case 4:
      nx = x;
      break;
    case 2:
    case 3:
      nx = x + 1;
      break;
    case 5:
    case 6:
      nx = x - 1;
      break;
    default:
      return 0;
  }
  // Tested as int before the cast, so column 1 minus 1 and column 43 plus 1 both become 0.
  return static_cast<std::uint8_t>(nx >= 1 && nx <= kColumns ? nx : 0);
}

// Direction 2 from (4,7) keeps the row and reaches (5,7); the opposite direction 5 keeps it too
// and leads back.
std::uint8_t NeighbourY(std::uint8_t x, std::uint8_t y, std::uint8_t direction) {
  // Even columns sit half a field lower: their right and left neighbours lie a row further down.
  const bool even = x % 2 == 0;
  int ny = 0;
  switch (direction) {
    case 1:
      ny = y - 1;
      break;
    case 4:
      ny = y + 1;
      break;
    case 2:
    case 6:
      ny = even ? y : y - 1;
      break;
    case 3:
    case 5:
      ny = even ? y + 1 : y;
      break;
    default:
      return 0;
  }
  return static_cast<std::uint8_t>(ny >= 1 && ny <= kRows ? ny : 0);
}

}  // namespace sl
