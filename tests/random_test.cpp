// Tests of the random source: the same numbers in every run, every number equally likely.
#include "platform/random.h"

#include <gtest/gtest.h>

#include <array>

namespace sl {
namespace {

TEST(RandomBelow, StartsFromTheSameStateEveryRun) {
  // The sequence is pinned: it is what every run on every platform seeds populations with,
  // and a change of the generator would change the populations of every game.
  const std::array<std::uint32_t, 8> expected = {76, 33, 55, 4, 76, 38, 46, 60};
  for (int run = 0; run < 2; ++run) {
    ResetRandom();
    for (const auto r : expected) EXPECT_EQ(RandomBelow(81), r);
  }
}

TEST(RandomBelow, DrawsEveryNumberOfTheRangeAboutEquallyOften) {
  ResetRandom();
  std::array<int, 81> counts{};
  constexpr int kDraws = 81 * 2000;
  for (int i = 0; i < kDraws; ++i) {
    const auto r = RandomBelow(81);
    ASSERT_LT(r, 81u);
    ++counts[r];
  }
  for (int n = 0; n < 81; ++n) {
    EXPECT_GT(counts[static_cast<std::size_t>(n)], 1700) << n;
    EXPECT_LT(counts[static_cast<std::size_t>(n)], 2300) << n;
  }
  ResetRandom();
}

}  // namespace
}  // namespace sl
