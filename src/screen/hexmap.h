// The hex map: single cells (fill, double frame), the troop letters and building symbols,
// and whole maps coloured by terrain or by owner. Drawing reads the world and never clears.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "world/objekt.h"
#include "world/spielfeld.h"

namespace sl {

// The cell size every caller passes.
constexpr std::int16_t kCellSize = 14;

void DrawHex(std::int16_t c, std::int16_t r, std::int16_t S, std::int16_t colour);
void DrawHexFrame(std::int16_t c, std::int16_t r, std::int16_t S, std::int16_t colour);
void DrawObjektSymbol(const Objekt& objekt, std::int16_t S);
// The two parts of a symbol in the cell (c, r): the white box with the letter of a troop type in
// the owner's colour, and the square or disc of a building type (nothing for other types).
void DrawTroopSymbol(std::int16_t c, std::int16_t r, std::int16_t S, std::int16_t typ, int owner);
void DrawBuildingSymbol(std::int16_t c, std::int16_t r, std::int16_t S, std::int16_t typ);

int TerrainFillColour(std::int16_t terrain);
int TerrainFrameColour(std::int16_t terrain);
// The colour of an owner number: the number itself up to 15; above, the colours 1..15 again.
int OwnerColour(int owner);
int PoliticalColour(const Objekt& feld);

void DrawTerrainCell(const Spielfeld& spielfeld, std::int16_t c, std::int16_t r, std::int16_t S);
void DrawPoliticalCell(const Spielfeld& spielfeld, std::int16_t c, std::int16_t r, std::int16_t S);
void DrawTerrainMap(std::int16_t S, const Spielfeld& spielfeld);
void DrawPoliticalMap(std::int16_t S, const Spielfeld& spielfeld);

// The two colourings of the map: by terrain (the terrain view, the copy mode) and by owner.
enum class Colouring { Terrain, Political };
// Brings the map on screen to the picture DrawTerrainMap or DrawPoliticalMap of the Spielfeld
// gives, pixel for pixel and with its texts told in the same order, drawing only what differs
// from it: the cells whose look changed since the map was last shown, and whatever was drawn
// over the cells since (the cursor, a cell restored over its neighbours, a box). The first
// time, at another cell size and with children standing on other cells, it is drawn whole.
void ShowMap(std::int16_t S, const Spielfeld& spielfeld, Colouring colouring);

// The colour of the marks: light magenta, which no terrain's fill or frame, no symbol and no
// cursor of the terrain view uses, and which is the farthest of those from the greens and blues
// most fields have; in the political view only the owner 13 (28, 43, ...) fills a field with it.
constexpr int kMarkColour = 13;
// The fields marked on one map, by their cells (CellIndex): each is drawn with its frame in the
// mark colour, in place of the terrain's frame (by owner, where there is none), by every
// drawing of that map's cells and by ShowMap. Marks of another map, or none: nothing marked.
void MarkFields(const Spielfeld& spielfeld, std::span<const std::uint16_t> cells);
void ClearMarks();
// Whether the field of column c, row r of the map is marked.
bool IsMarked(const Spielfeld& spielfeld, int c, int r);

// A field of the map by its column and row.
struct HexCell {
  std::int16_t column = 0, row = 0;
  friend bool operator==(const HexCell&, const HexCell&) = default;
};
// The field whose drawing at the map's cell size gives the pixel (x, y) of the screen: of the
// cells whose shape covers it (the fill, the frame and everything drawn within them), the one
// drawn last, as the map is drawn column by column and each column from the top. None where no
// cell covers the pixel (between the rows, around the map, below it).
std::optional<HexCell> CellAt(int x, int y);

// Whether the drawing keeps, cell by cell, which of a field's children its symbols come from,
// until what stands on the cell's field changes (Objekt::childStamp of the field). Only for a
// program in which every change of the world goes through the world's operations, as the
// workbench's go through its history; off unless asked for.
void KeepSymbolPlans(bool keep);

}  // namespace sl
