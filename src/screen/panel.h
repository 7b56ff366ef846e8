// The information panel of one Objekt on status lines 1 to 6, and the names of map positions.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "world/objekt.h"
#include "world/spielfeld.h"

namespace sl {

void ShowObjekt(const World& world, const Objekt& objekt);
// A1 for column 1, row 1; U12 for column 21, row 12; AA7 for column 27; QQ25 for column 43.
std::string PositionLabel(std::int16_t x, std::int16_t y);
// The column's part of a position label: A for column 1, Z for 26, AA for 27, QQ for 43.
std::string ColumnLabel(std::int16_t x);
// Where an Objekt stands: the label of its position, or "x,y" when it stands off the map.
std::string PlaceOf(const Objekt& objekt);
// The six panel lines of an Objekt, as ShowObjekt writes them.
std::array<std::string, 6> PanelLines(const World& world, const Objekt& objekt);

}  // namespace sl
