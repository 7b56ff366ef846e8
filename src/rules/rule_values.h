// The numbers the game rules attach to the catalogues: population base and height class of
// each terrain, the strength factors of troops and ships, the military value of an Objekt,
// and the seeding of populations.
#pragma once

#include <cstdint>
#include <vector>

#include "world/objekt.h"
#include "world/spielfeld.h"

namespace sl {

// The largest population seeding gives a field of the terrain; 0 outside 2..15.
std::int16_t TerrainBaseValue(std::uint8_t terrain);
// The height class 0..4 by which the copy mode sees around a field.
std::uint8_t TerrainHeight(std::uint8_t terrain);
std::int32_t TroopFactor(std::int16_t wert);
std::int32_t ShipFactor(std::int16_t wert);
// The military value ("Rüstwert") of an Objekt, by its IDs.
std::int32_t Ruestwert(const Objekt& objekt);
// Every field without population gets a random one from its terrain's base value.
void SeedPopulation(Spielfeld& spielfeld);
// The populations SeedPopulation gives, drawn but not yet given: the fields whose Anzahl
// becomes other than 0, in the cell order.
struct SeededField {
  int x = 0, y = 0;
  std::int16_t anzahl = 0;
};
std::vector<SeededField> DrawPopulations(const Spielfeld& spielfeld);

}  // namespace sl
