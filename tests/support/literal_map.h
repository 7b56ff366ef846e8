// The hex map drawn literally, line by line and symbol by symbol as the rules state it, for the
// tests to compare the drawing with: the reference, not the product.
#pragma once

#include <cstdint>

#include "world/spielfeld.h"

namespace sl::test {

void LiteralTerrainMap(std::int16_t S, const Spielfeld& spielfeld);
void LiteralPoliticalMap(std::int16_t S, const Spielfeld& spielfeld);

}  // namespace sl::test
