// The object editor: the keys "1" to "9" and "@" acting on one Objekt of the world.
#pragma once

#include <cstdint>

#include "world/objekt.h"
#include "world/spielfeld.h"

namespace sl {

// Carries out the key if it is an editor command on the Objekt; the key may come back changed.
void EditObjekt(Objekt& objekt, std::uint8_t& key, const Spielfeld& spielfeld);

}  // namespace sl
