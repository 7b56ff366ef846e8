// The creation menu, which makes a new building, troop or person, money, trade card,
// camouflage or user-defined thing, and the dialogue that adds a new player.
#pragma once

#include "editing/history.h"
#include "world/objekt.h"
#include "world/spielfeld.h"

namespace sl {

// A new Objekt of the kind chosen, in no Inhalt and without parent; none when nothing was made.
Objekt* CreateObjekt(World& world);
// Asks for a name and a realm and appends the player with a fresh Spielfeld, as one step.
void AddSpieler(World& world, History& history);

}  // namespace sl
