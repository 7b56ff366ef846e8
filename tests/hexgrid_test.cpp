// Tests of the hex grid: the six neighbour directions and the block of 48 fields.
#include "world/hexgrid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace sl {
namespace {

TEST(Neighbours, FollowTheColumnParityAndGiveZeroOffTheMapOrForNoDirection) {
  const struct {
    std::uint8_t x, y, d, nx, ny;
  } cases[] = {
      // An odd column.
      {21, 12, 1, 21, 11},
      {21, 12, 2, 22, 11},
      {21, 12, 3, 22, 12},
      {21, 12, 4, 21, 13},
      {21, 12, 5, 20, 12},
      {21, 12, 6, 20, 11},
      // An even column, half a field lower.
      {20, 12, 1, 20, 11},
      {20, 12, 2, 21, 12},
      {20, 12, 3, 21, 13},
      {20, 12, 4, 20, 13},
      {20, 12, 5, 19, 13},
      {20, 12, 6, 19, 12},
      // The edges: each coordinate is 0 by itself.
      {21, 1, 1, 21, 0},
      {21, 1, 2, 22, 0},
      {21, 1, 6, 20, 0},
      {20, 1, 2, 21, 1},
      {20, 1, 6, 19, 1},
      {20, 25, 3, 21, 0},
      {20, 25, 5, 19, 0},
      {21, 25, 3, 22, 25},
      {21, 25, 4, 21, 0},
      {1, 5, 5, 0, 5},
      {1, 5, 6, 0, 4},
      {43, 5, 2, 0, 4},
      {43, 5, 3, 0, 5},
      {42, 25, 2, 43, 25},
      {43, 25, 1, 43, 24},
      // Not one of the six directions.
      {21, 12, 0, 0, 0},
      {21, 12, 7, 0, 0},
      {20, 12, 7, 0, 0},
      {20, 12, 255, 0, 0},
  };
  for (const auto& c : cases) {
    const std::string where =
        std::to_string(c.x) + "," + std::to_string(c.y) + " direction " + std::to_string(c.d);
    EXPECT_EQ(NeighbourX(c.x, c.y, c.d), c.nx) << where;
    EXPECT_EQ(NeighbourY(c.x, c.y, c.d), c.ny) << where;
  }
}

TEST(BlockTable, FromAnEvenColumnEachGroupIsALineInDirectionThreeBegunOneStepFromTheLast) {
  // The hexagon's groups hold 4 to 8 fields; groups 2 to 5 begin one step in direction 5 from
  // the beginning of the group before, groups 6 to 8 one step in direction 4.
  const int sizes[] = {4, 5, 6, 7, 8, 7, 6, 5};
  const std::uint8_t x0 = 20, y0 = 10;
  std::uint8_t startX = x0, startY = y0;
  std::size_t index = 0;
  for (int group = 0; group < 8; ++group) {
    if (group > 0) {
      const std::uint8_t d = group <= 4 ? 5 : 4;
      const std::uint8_t nx = NeighbourX(startX, startY, d);
      startY = NeighbourY(startX, startY, d);
      startX = nx;
    }
    std::uint8_t cx = startX, cy = startY;
    for (int k = 0; k < sizes[group]; ++k, ++index) {
      if (k > 0) {
        const std::uint8_t nx = NeighbourX(cx, cy, 3);
        cy = NeighbourY(cx, cy, 3);
        cx = nx;
      }
      ASSERT_LT(index, kBlock.size());
      EXPECT_EQ(kBlock[index].dx, cx - x0) << "index " << index + 1;
      EXPECT_EQ(kBlock[index].dy, cy - y0) << "index " << index + 1;
    }
  }
  EXPECT_EQ(index, kBlock.size());
}

}  // namespace
}  // namespace sl
