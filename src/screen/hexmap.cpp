// The hex map drawing.
#include "screen/hexmap.h"

#include <array>

#include "platform/screen.h"
#include "rules/catalogues.h"

namespace sl {

namespace {

struct CellGeometry {
  int h, q, L, R, T;
};

CellGeometry Geometry(int c, int r, int S) {
  const int h = S / 2;
  const int off = (c % 2 == 0) ? h : 0;  // even columns sit half a cell lower
  return {h, h / 2, c * S, (c + 1) * S, r * S + off};
}

struct TerrainColours {
  std::uint8_t fill, frame;
};

// Fill and frame by terrain number.
constexpr std::array<TerrainColours, 16> kTerrainColours = {{
    {0, 15},   // 0 Terra Inkognita
    {1, 1},    // 1 Wasser
    {10, 10},  // 2 Tiefland
    {2, 2},    // 3 Tiefland-Wald
    {5, 5},    // 4 Tiefland-Sumpf
    {14, 14},  // 5 Tiefland-Wüste
    {6, 6},    // 6 Hochland
    {2, 6},    // 7 Hochland-Wald
    {5, 6},    // 8 Hochland-Sumpf
    {14, 6},   // 9 Hochland-Wüste
    {7, 7},    // 10 Bergland
    {2, 7},    // 11 Bergland-Wald
    {14, 7},   // 12 Bergland-Wüste
    {8, 8},    // 13 Gebirge
    {2, 8},    // 14 Gebirge-Wald
    {14, 8},   // 15 Gebirge-Wüste
}};

// A terrain number whose low 8 bits lie outside the table: a black cell in a red frame, so
// that the game master sees the field needs a proper terrain.
constexpr TerrainColours kUnknownTerrain = {0, 4};

TerrainColours ColoursOf(std::int16_t terrain) {
  const std::uint8_t t = CatalogueNumber(terrain);
  return t < kTerrainColours.size() ? kTerrainColours[t] : kUnknownTerrain;
}

// The letter of a troop type 1..13; other types show the white box alone.
constexpr std::array<char, 14> kTroopLetters = {0,   'H', 'K', 'R', 'S', 'A', 'P',
                                                'G', 'E', 'H', 'H', 'H', 'H', 'H'};

char TroopLetter(std::int16_t typ) {
  return (typ >= 1 && typ <= 13) ? kTroopLetters[static_cast<std::size_t>(typ)] : char{0};
}

void DrawSquare(const CellGeometry& g, int fill, int outline) {
  SetColour(fill);
  for (int j = g.q; j <= g.h + g.q; ++j) DrawLine(g.L + 4, g.T + j, g.R - 4, g.T + j);
  SetColour(outline);
  DrawLine(g.L + 4, g.T + g.q, g.R - 4, g.T + g.q);
  DrawLine(g.L + 4, g.T + g.h + g.q, g.R - 4, g.T + g.h + g.q);
  DrawLine(g.L + 4, g.T + g.q, g.L + 4, g.T + g.h + g.q);
  DrawLine(g.R - 4, g.T + g.q, g.R - 4, g.T + g.h + g.q);
}

void DrawDisc(const CellGeometry& g, int fill, int ring) {
  const int cx = g.L + 4 + g.q;
  const int cy = g.T + g.h;
  SetColour(fill);
  for (int radius = 1; radius <= g.q; ++radius) DrawCircle(cx, cy, radius);
  SetColour(ring);
  DrawCircle(cx, cy, g.q);
}

void DrawSymbols(const Objekt& feld, int S) {
  for (const ChildNode* node = feld.Inhalt; node != nullptr; node = node->next) {
    DrawObjektSymbol(*node->obj, static_cast<std::int16_t>(S));
  }
}

}  // namespace

void DrawHex(std::int16_t c, std::int16_t r, std::int16_t S, std::int16_t colour) {
  const CellGeometry g = Geometry(c, r, S);
  SetColour(colour);
  for (int j = 1; j <= g.h; ++j) {
    const int e = j / 2;
    DrawLine(g.L + 2 - e, g.T + j, g.R - 2 + e, g.T + j);
  }
  for (int j = g.h + 1; j <= S - 1; ++j) {
    const int e = (S - j - 1) / 2;
    DrawLine(g.L + 2 - e, g.T + j, g.R - 2 + e, g.T + j);
  }
}

void DrawHexFrame(std::int16_t c, std::int16_t r, std::int16_t S, std::int16_t colour) {
  const auto [h, q, L, R, T] = Geometry(c, r, S);
  SetColour(colour);
  DrawLine(L + 2, T + 1, R - 2, T + 1);
  DrawLine(L + 2, T + 2, R - 2, T + 2);
  DrawLine(L + 3, T + S - 1, R - 3, T + S - 1);
  DrawLine(L + 3, T + S - 2, R - 3, T + S - 2);
  DrawLine(L + 2 - q, T + h, L + 2, T + 1);
  DrawLine(L + 2 - q, T + h, L + 3, T + S - 1);
  DrawLine(L + 3 - q, T + h, L + 3, T + 1);
  DrawLine(L + 3 - q, T + h, L + 4, T + S - 1);
  DrawLine(R - 2, T + 1, R - 2 + q, T + h);
  DrawLine(R - 3, T + S - 1, R - 2 + q, T + h);
  DrawLine(R - 3, T + 1, R - 3 + q, T + h);
  DrawLine(R - 4, T + S - 1, R - 3 + q, T + h);
}

void DrawObjektSymbol(const Objekt& objekt, std::int16_t S) {
  const Objekt& a = Appearance(objekt);
  const CellGeometry g = Geometry(objekt.x, objekt.y, S);
  if (HasId(a, "Truppe"_cp)) {
    const char letter = TroopLetter(a.Typ);
    SetColour(15);
    for (int j = g.q - 1; j <= g.h + g.q; ++j) DrawLine(g.L + 2, g.T + j, g.R - 4, g.T + j);
    SetColour(OwnerColour(a.Besitz));
    if (letter != 0) DrawText(g.L + g.q, g.T + g.q, std::string_view(&letter, 1));
  }
  if (HasId(a, "Gebäude"_cp)) {
    switch (a.Typ) {
      case 1:
        DrawSquare(g, 0, 15);
        break;
      case 2:
        DrawSquare(g, 4, 0);
        break;
      case 3:
        DrawDisc(g, 4, 0);
        break;
      case 4:
        DrawDisc(g, 0, 15);
        break;
      default:
        break;
    }
  }
}

int TerrainFillColour(std::int16_t terrain) {
  return ColoursOf(terrain).fill;
}

int TerrainFrameColour(std::int16_t terrain) {
  return ColoursOf(terrain).frame;
}

int OwnerColour(int owner) {
  return owner <= 15 ? owner : 1 + (owner - 1) % 15;
}

int PoliticalColour(const Objekt& feld) {
  if (feld.Typ <= 1) return 0;
  return feld.Besitz == 0 ? 15 : OwnerColour(feld.Besitz);
}

void DrawTerrainCell(const Spielfeld& spielfeld, std::int16_t c, std::int16_t r, std::int16_t S) {
  const Objekt& feld = *spielfeld.at(c, r);
  DrawHex(c, r, S, static_cast<std::int16_t>(TerrainFillColour(feld.Typ)));
  DrawHexFrame(c, r, S, static_cast<std::int16_t>(TerrainFrameColour(feld.Typ)));
  DrawSymbols(feld, S);
}

void DrawPoliticalCell(const Spielfeld& spielfeld, std::int16_t c, std::int16_t r, std::int16_t S) {
  const Objekt& feld = *spielfeld.at(c, r);
  DrawHex(c, r, S, static_cast<std::int16_t>(PoliticalColour(feld)));
  DrawSymbols(feld, S);
}

void DrawTerrainMap(std::int16_t S, const Spielfeld& spielfeld) {
  for (std::int16_t c = 1; c <= kColumns; ++c) {
    for (std::int16_t r = 1; r <= kRows; ++r) DrawTerrainCell(spielfeld, c, r, S);
  }
}

void DrawPoliticalMap(std::int16_t S, const Spielfeld& spielfeld) {
  for (std::int16_t c = 1; c <= kColumns; ++c) {
    for (std::int16_t r = 1; r <= kRows; ++r) DrawPoliticalCell(spielfeld, c, r, S);
  }
}

}  // namespace sl
