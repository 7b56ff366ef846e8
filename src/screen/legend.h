// The legend of a map picture: what each colour of the fields means (terrain names, or owners
// by realm) and each troop and building symbol, for the part of a map that the picture shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world/spielfeld.h"

namespace sl {

// How the fields of a map picture are coloured: as the terrain view or the political view.
enum class MapColouring { Terrain, Political };

// One line of a legend: a sample drawn as the map draws it, and its meaning.
struct LegendEntry {
  enum class Sample { Field, Troop, Building };
  Sample sample = Sample::Field;
  int fill = 0;            // Field: the cell's fill colour
  int frame = 0;           // Field: the colour of its double outline
  std::int16_t typ = 0;    // Troop, Building: the type whose symbol is drawn
  std::uint8_t owner = 0;  // Troop: the owner whose colour the letter has
  std::string text;        // code page 437
};

// The legend of the fields of the range: first the colours of the fields (in the terrain
// colouring every terrain shown, by number; in the political colouring water and the unknown,
// the masterless and every owner shown, by number), then every troop shown by type and owner,
// then every building symbol shown by type. Owners are named by the realms of the world.
std::vector<LegendEntry> MapLegend(const World& world, const Spielfeld& spielfeld,
                                   MapColouring colouring, const FieldRange& range);

// The entry's sample in the cell (c, r) at cell size S.
void DrawLegendSample(const LegendEntry& entry, std::int16_t c, std::int16_t r, std::int16_t S);

}  // namespace sl
