// The picture that render writes of a map: the map as the workbench draws it, the part of it
// asked for, with position labels along its edges and a legend below, as asked.
#pragma once

#include <cstdint>
#include <vector>

#include "screen/legend.h"
#include "world/spielfeld.h"

namespace sl::tool {

// What a picture shows beside the map.
enum class Labels { None, AlongTheEdges };
enum class Legend { None, Below };

// Palette indices, row by row.
struct Sheet {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// The rectangle of the screen that holds the cells of the range at the map's cell size: the
// whole map area (x 13 to 617, y 15 to 370) for the whole map.
struct PixelBox {
  int left = 0, top = 0, width = 0, height = 0;
};
PixelBox FieldsBox(const FieldRange& range);

// Draws the whole map on the screen (clearing it first) and makes the picture of the range's
// fields from it: the column labels above and below (odd and even columns on lines of their
// own, as the even columns sit half a cell lower), the row labels left and right, and the
// legend of the fields shown in columns below.
Sheet MapSheet(const World& world, const Spielfeld& spielfeld, MapColouring colouring,
               const FieldRange& range, Labels labels, Legend legend);

}  // namespace sl::tool
