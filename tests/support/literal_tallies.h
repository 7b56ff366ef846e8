// The tallies taken literally, one key and one player at a time as the rules state them, each
// walking the whole Master again: the reference the tests and the benchmarks compare the
// product's one walk (TallyAll) with, not part of the product.
#pragma once

#include <cstdint>
#include <string_view>

#include "world/objekt.h"
#include "world/spielfeld.h"

namespace sl::test {

// The military value by the rule's IDs, each asked by HasId, the last rule that applies winning.
std::int32_t LiteralRuestwert(const Objekt& o);
std::int32_t TallySubtree(const World& world, const Spieler& spieler, std::string_view key,
                          const Objekt* list);
std::int32_t TallyPlayer(const World& world, const Spieler& spieler, std::string_view key);
std::int32_t TallyMax(const World& world, std::string_view key);
std::int32_t TallyMin(const World& world, std::string_view key);

}  // namespace sl::test
