// The random source: a small generator of our own that starts from the same state in every run,
// so a run gives the same numbers on every platform and standard library.
#pragma once

#include <cstdint>

namespace sl {

// A number from 0 to bound - 1, every one equally likely. bound must be at least 1.
std::uint32_t RandomBelow(std::uint32_t bound);
// Back to the fixed start state (the program does this once, before anything draws).
void ResetRandom();

}  // namespace sl
