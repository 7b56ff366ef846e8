// The random source: PCG32 (permuted congruential generator) from a fixed start state, with
// rejection sampling so that every result of RandomBelow is equally likely.
#include "platform/random.h"

#include <cassert>

namespace sl {

namespace {
constexpr std::uint64_t kStartState = 0x853c49e6748fea9bULL;
constexpr std::uint64_t kIncrement = 0xda3e39cb94b95bdbULL;
std::uint64_t state = kStartState;

std::uint32_t Next() {
  const std::uint64_t old = state;
  state = old * 6364136223846793005ULL + kIncrement;
  const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<std::uint32_t>(old >> 59u);
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}
}  // namespace

std::uint32_t RandomBelow(std::uint32_t bound) {
  assert(bound >= 1 && "an empty range has no number");
  // Numbers below the threshold would make the low results more likely; draw again.
  const std::uint32_t threshold = (0u - bound) % bound;
  for (;;) {
    const std::uint32_t r = Next();
    if (r >= threshold) return r % bound;
  }
}

void ResetRandom() {
  state = kStartState;
}

}  // namespace sl
