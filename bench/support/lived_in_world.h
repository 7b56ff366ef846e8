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

// The realms of the lived-in game, "Reich01" to "Reich50" (the lived-in world's owners 1 to 12
// are the first twelve), and the part of the map each knows: Reich01 every field, each other
// realm a block of kBlock x kBlock fields of its own, the blocks spread over the world.
constexpr int kRealms = 50;
constexpr int kBlock = 6;
// Gives the world the players of those realms with their maps, as the copy mode fills them:
// a field the realm owns with its whole tree, any other known field as it is seen from afar.
void GiveRealmsMaps(World& world);

// Builds the lived-in world with those realms and saves the whole game into the data
// directory: the map, the players and every realm's map. False when a file was not saved.
bool SaveLivedInGame();

}  // namespace sl
