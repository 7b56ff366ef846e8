// The creation menu, which makes a new building, troop or person, money, trade card,
// camouflage or user-defined thing, and the dialogue that adds a new player.
#pragma once

#include "world/objekt.h"

namespace sl {

// A new Objekt of the kind chosen, in no Inhalt and without parent; none when nothing was made.
Objekt* CreateObjekt();
// Asks for a name and a realm and appends the player with a fresh Spielfeld.
void AddSpieler();

}  // namespace sl
