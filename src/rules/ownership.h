// Who owns an Objekt, and what a player sees of it: the one home of the rules that the copy
// mode, the reports and the batch tool share.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "world/objekt.h"
#include "world/spielfeld.h"

namespace sl {

// For each owner number, whether it belongs to a realm: an Objekt belongs to a player when the
// label of its owner (OwnerLabel) is the player's realm, as text. Owner 0 belongs to a realm
// named "herrenlos", and a number beyond the players to a realm named by its digits.
struct Ownership {
  std::array<bool, 256> owned{};
  bool operator()(const Objekt& o) const { return owned[o.Besitz]; }
};

Ownership OwnershipOf(const World& world, std::string_view reich);

// Whether a player is shown a direct child of a field seen from afar: the persons of others
// never are.
bool SeenFromAfar(const Objekt& child, const Ownership& own);
// The value a player is shown of an Objekt seen from afar: of its own Objekte the value, of
// others' none (0).
std::int16_t SeenWert(const Objekt& objekt, const Ownership& own);

}  // namespace sl
