// The ownership rule.
#include "rules/ownership.h"

namespace sl {

// All 256 owner numbers are worked out once, so each later test is an array lookup. Labels are
// compared as text: numbers with equal labels belong together.
Ownership OwnershipOf(const World& world, std::string_view reich) {
  Ownership own;
  for (std::size_t b = 0; b < own.owned.size(); ++b) {
    own.owned[b] = OwnerLabel(world, static_cast<std::int16_t>(b)) == reich;
  }
  return own;
}

bool SeenFromAfar(const Objekt& child, const Ownership& own) {
  return !HasId(child, "Person") || own(child);
}

std::int16_t SeenWert(const Objekt& objekt, const Ownership& own) {
  return own(objekt) ? objekt.Wert : std::int16_t{0};
}

}  // namespace sl
