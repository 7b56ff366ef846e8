// A realm's map as SVG hexagons in the workbench's geometry and colours: a terrain layer (fill
// and frame by terrain) and a political layer (fill by owner), the position label on every
// field, and the symbols of the troops and buildings over both. Only what the map shows of a
// field goes in: a camouflaged Objekt is drawn as its camouflage.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "world/objekt.h"
#include "world/spielfeld.h"

namespace sl::pages {

// The cell size of the workbench: one unit of the SVG is one pixel of its screen.
constexpr int kCell = 14;

// What an Objekt looks like to a player: the type label of its camouflage read as a thing of
// its own (its family by its own IDs, without the camouflage's), or the Objekt's own type label
// when it has no camouflage; without the trailing blanks, in code page 437.
std::string LookLabel(const Objekt& objekt);

// The colours of a field as the page draws it: those of its look.
int FieldFill(const Objekt& feld);
int FieldFrame(const Objekt& feld);
int FieldPolitical(const Objekt& feld);

// The symbols of one Objekt (its look) in the cell whose left and top bases are L and T.
std::string SymbolSvg(const Objekt& objekt, int L, int T);
// A troop letter on its white box, and a building symbol of a building type, for the legend.
std::string TroopSymbolSvg(char letter, int colour, int L, int T);
std::string BuildingSymbolSvg(int typ, int L, int T);
// The outline of a cell, for the legend's colour swatches.
std::string HexPoints(int L, int T, double inset);

// The svg element of the fields of the range; the style of its texts and views is the page's
// (pages/html.h).
std::string SvgMap(const Spielfeld& spielfeld, const FieldRange& range);
// The same with some fields marked (by CellIndex; a shorter list marks none beyond it): the
// field's group of either layer has the class "neu" as well, and a ring along its outline, over
// both layers and below the symbols, shows it in either view (its style is kMarkStyle); the
// rings of a field are a group with the field's position, without the class "feld".
std::string SvgMap(const Spielfeld& spielfeld, const FieldRange& range,
                   const std::vector<bool>& marked);
// The style of the marking rings, for a page whose map marks fields.
extern const std::string_view kMarkStyle;
// The largest side of a map's small picture, in pixels.
constexpr int kPictureSize = 200;
// A small picture of the same fields for the index, scaled down to kPictureSize: the terrain
// layer's hexagons only (no labels, symbols or script), those of one colour in one path, every
// frame before every fill; a field as black as the ground is left out.
std::string SvgMapPicture(const Spielfeld& spielfeld, const FieldRange& range);

}  // namespace sl::pages
