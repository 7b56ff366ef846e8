// The lived-in world of the benchmarks: 1075 fields and 200,000 Objekte in all (about 115 MB
// as a map file), with buildings, troops with their persons, money, trade cards and wares, and
// thousands of distinct ID lists, as a real game grows them.
#pragma once

#include <cstddef>

#include "world/spielfeld.h"

namespace sl {

constexpr std::size_t kObjekteInAll = 200000;  // the fields included
constexpr std::size_t kFields = static_cast<std::size_t>(kColumns) * kRows;

// Makes the world fresh and builds the lived-in world on its Master, the same every time.
void BuildLivedInWorld(World& world);

}  // namespace sl
