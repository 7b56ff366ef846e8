// The hex map drawn literally.
#include "support/literal_map.h"

#include <string_view>

#include "platform/screen.h"
#include "screen/hexmap.h"

namespace sl::test {

namespace {

// Draws every field of the map with plain lines, circles and letters, all placed by the measures
// that Of derives from column, row and field size S. A field is filled first, then framed on the
// terrain map only, and its symbols come last so that they stay on top. Neighbouring hexagons
// share edge pixels, so the order of the loops decides whose colour remains.
struct Geometry {
  int h = 0, q = 0, L = 0, R = 0, T = 0;
};

Geometry Of(int c, int r, int S) {
  const int h = S / 2;
  // Even columns sit half a field lower. For c 2, r 3, S 20: h 10, q 5, L 40, R 60, T 70; in
  // column 1 T would be 60.
  return {h, h / 2, c * S, (c + 1) * S, r * S + (c % 2 == 0 ? h : 0)};
}

void Hex(int c, int r, int S, int colour) {
  const Geometry g = Of(c, r, S);
  SetColour(colour);
  // The rows widen by a pixel on each side every second row, then narrow again below. With S 20
  // row 1 spans L + 2 to R - 2, row 10 L - 3 to R + 3, and row 19 L + 2 to R - 2 again.
  for (int j = 1; j <= g.h; ++j) DrawLine(g.L + 2 - j / 2, g.T + j, g.R - 2 + j / 2, g.T + j);
  for (int j = g.h + 1; j <= S - 1; ++j) {
    const int e = (S - j - 1) / 2;
    DrawLine(g.L + 2 - e, g.T + j, g.R - 2 + e, g.T + j);
  }
}

void Frame(int c, int r, int S, int colour) {
  // The names bind by position, so they must follow the order of the members in Geometry.
  const auto [h, q, L, R, T] = Of(c, r, S);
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

void Square(const Geometry& g, int fill, int outline) {
  SetColour(fill);
  for (int j = g.q; j <= g.h + g.q; ++j) DrawLine(g.L + 4, g.T + j, g.R - 4, g.T + j);
  SetColour(outline);
  DrawLine(g.L + 4, g.T + g.q, g.R - 4, g.T + g.q);
  DrawLine(g.L + 4, g.T + g.h + g.q, g.R - 4, g.T + g.h + g.q);
  DrawLine(g.L + 4, g.T + g.q, g.L + 4, g.T + g.h + g.q);
  DrawLine(g.R - 4, g.T + g.q, g.R - 4, g.T + g.h + g.q);
}

void Disc(const Geometry& g, int fill, int ring) {
  SetColour(fill);
  // Circles of growing radius fill the disc; the ring then redraws the outermost one.
  for (int radius = 1; radius <= g.q; ++radius) DrawCircle(g.L + 4 + g.q, g.T + g.h, radius);
  SetColour(ring);
  DrawCircle(g.L + 4 + g.q, g.T + g.h, g.q);
}

void Symbol(const Objekt& objekt, int S) {
  // Type and owner come from the appearance, but the place from the object itself.
  const Objekt& a = Appearance(objekt);
  const Geometry g = Of(objekt.x, objekt.y, S);
  if (HasId(a, "Truppe")) {
    static constexpr char kLetters[] = {0,   'H', 'K', 'R', 'S', 'A', 'P',
                                        'G', 'E', 'H', 'H', 'H', 'H', 'H'};
    // Types outside 1 to 13 get the white box without a letter.
    const char letter = a.Typ >= 1 && a.Typ <= 13 ? kLetters[a.Typ] : char{0};
    SetColour(15);
    for (int j = g.q - 1; j <= g.h + g.q; ++j) DrawLine(g.L + 2, g.T + j, g.R - 4, g.T + j);
    SetColour(OwnerColour(a.Besitz));
    if (letter != 0) DrawText(g.L + g.q, g.T + g.q, std::string_view(&letter, 1));
  }
  if (HasId(a, "Gebäude"_cp)) {
    if (a.Typ == 1) Square(g, 0, 15);
    if (a.Typ == 2) Square(g, 4, 0);
    if (a.Typ == 3) Disc(g, 4, 0);
    if (a.Typ == 4) Disc(g, 0, 15);
  }
}

void Symbols(const Objekt& feld, int S) {
  for (const Objekt* n = feld.Inhalt; n != nullptr; n = n->next) Symbol(*n, S);
}

}  // namespace

void LiteralTerrainMap(std::int16_t S, const Spielfeld& spielfeld) {
  for (int c = 1; c <= kColumns; ++c) {
    for (int r = 1; r <= kRows; ++r) {
      const Objekt& feld = *spielfeld.at(c, r);
      Hex(c, r, S, TerrainFillColour(feld.Typ));
      Frame(c, r, S, TerrainFrameColour(feld.Typ));
      Symbols(feld, S);
    }
  }
}

void LiteralPoliticalMap(std::int16_t S, const Spielfeld& spielfeld) {
  for (int c = 1; c <= kColumns; ++c) {
    for (int r = 1; r <= kRows; ++r) {
      const Objekt& feld = *spielfeld.at(c, r);
      Hex(c, r, S, PoliticalColour(feld));
      Symbols(feld, S);
    }
  }
}

}  // namespace sl::test
