// The map as SVG.
#include "pages/svg_map.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "pages/html.h"
#include "rules/catalogues.h"
#include "screen/hexmap.h"
#include "screen/panel.h"

namespace sl::pages {

namespace {

// Appends a number of the SVG rounded to one decimal, without a decimal of 0; the numbers of
// the map are tenths, so their digits are written without a format.
void AppendNum(std::string& out, double value) {
  long long tenths = std::llround(value * 10);
  if (tenths < 0) {
    out += '-';
    tenths = -tenths;
  }
  std::array<char, 24> digits{};
  char* end = std::to_chars(digits.data(), digits.data() + digits.size(), tenths / 10).ptr;
  out.append(digits.data(), end);
  if (tenths % 10 != 0) {
    out += '.';
    out += static_cast<char>('0' + tenths % 10);
  }
}

std::string Num(double value) {
  std::string s;
  AppendNum(s, value);
  return s;
}

void AppendHexPoints(std::string& out, int L, int T, double inset) {
  // The rows the screen fills: 2..12 at the top and bottom, -1..15 in the middle, rows 1..13.
  const double top = T + 1 + inset;
  const double bottom = T + 14 - inset;
  const double middle = T + 7.5;
  const double slant = inset * 0.5;
  const std::array<std::pair<double, double>, 6> corners = {{{L + 2 + slant, top},
                                                             {L + 13 - slant, top},
                                                             {L + 16 - inset, middle},
                                                             {L + 13 - slant, bottom},
                                                             {L + 2 + slant, bottom},
                                                             {L - 1 + inset, middle}}};
  for (std::size_t i = 0; i < corners.size(); ++i) {
    if (i > 0) out += ' ';
    AppendNum(out, corners[i].first);
    out += ',';
    AppendNum(out, corners[i].second);
  }
}

int Left(int c) {
  return c * kCell;
}

int Top(int c, int r) {
  // Even columns sit half a cell lower, which makes the hexagons interlock: row 3 begins at 49 in
  // column 2 and at 42 in column 3.
  return r * kCell + (c % 2 == 0 ? kCell / 2 : 0);
}

// The letter of a troop type, as the screen draws it; 0 for none.
char TroopLetter(std::int16_t typ) {
  constexpr std::string_view kLetters = "HKRSAPGEHHHHH";
  if (typ < 1 || typ > 13) return 0;
  // Type 1 is the first letter, so type 4 gives S and types 9 to 13 give H again. The check above
  // keeps the index inside the text.
  return kLetters[static_cast<std::size_t>(typ - 1)];
}

// White text on dark fills, black on light ones.
bool WhiteLabel(int fill) {
  switch (fill & 15) {
    case 0:
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
    case 8:
      return true;
    default:
      return false;
  }
}

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The symbols keep to the upper part of the cell, rows 2..9, so that the position label
// below them (rows 10..14) stays readable on a crowded field.
std::string Square(int L, int T, int fill, int outline) {
  return "<rect x=\"" + Num(L + 5) + "\" y=\"" + Num(T + 3) +
         "\" width=\"5\" height=\"5.5\" fill=\"" + PaletteColour(fill) + "\" stroke=\"" +
         PaletteColour(outline) + "\" stroke-width=\"1\"/>";
}

std::string Disc(int L, int T, int fill, int ring) {
  return "<circle cx=\"" + Num(L + 7.5) + "\" cy=\"" + Num(T + 5.7) + "\" r=\"2.6\" fill=\"" +
         PaletteColour(fill) + "\" stroke=\"" + PaletteColour(ring) + "\" stroke-width=\"1\"/>";
}

// The position label of a field, one for both views: its class names its colour in the
// terrain view and in the political one ("w" white, "s" black), which the map's style applies.
void AppendLabel(std::string& out, int c, int r, const Objekt& feld) {
  out += "<text x=\"";
  AppendNum(out, Left(c) + 7.5);
  out += "\" y=\"";
  AppendNum(out, Top(c, r) + 13.2);
  out += "\" class=\"";
  out += WhiteLabel(FieldFill(feld)) ? 'w' : 's';
  out += WhiteLabel(FieldPolitical(feld)) ? 'w' : 's';
  out += "\">";
  out += PositionLabel(static_cast<std::int16_t>(c), static_cast<std::int16_t>(r));
  out += "</text>";
}

// What the symbols of an Objekt's look depend on; two Objekte with the same key draw the same.
struct SymbolKey {
  char troop = 0;  // 1 for a troop without a letter
  int colour = 0;
  int building = 0;
  bool operator==(const SymbolKey&) const = default;
};

SymbolKey KeyOf(const Objekt& objekt) {
  const Objekt& look = Appearance(objekt);
  SymbolKey key;
  if (HasKind(look, kKindTruppe)) {
    // Only a letter has the owner's colour; a troop without one is its white box alone.
    const char letter = TroopLetter(look.Typ);
    key.troop = letter != 0 ? letter : 1;
    key.colour = letter != 0 ? OwnerColour(look.Besitz) : 0;
  }
  if (HasKind(look, kKindGebaeude) && look.Typ >= 1 && look.Typ <= 4) key.building = look.Typ;
  return key;
}

// The symbols a key draws: the troop's box with its letter, then the building over it.
std::string SymbolsOfKey(const SymbolKey& key, int L, int T) {
  std::string svg;
  if (key.troop != 0) svg += TroopSymbolSvg(key.troop == 1 ? 0 : key.troop, key.colour, L, T);
  if (key.building != 0) svg += BuildingSymbolSvg(key.building, L, T);
  return svg;
}

// Appends the symbols of a field's direct Objekte in their order, each look once: a symbol
// drawn again later covers the earlier one exactly, so only the last of equal ones is drawn.
void AppendSymbols(std::string& out, const Objekt& feld, int L, int T,
                   std::vector<SymbolKey>& keys) {
  keys.clear();
  for (const Objekt* node = feld.Inhalt; node != nullptr; node = node->next) {
    const SymbolKey key = KeyOf(*node);
    if (key == SymbolKey{}) continue;
    const auto seen = std::find(keys.begin(), keys.end(), key);
    if (seen != keys.end()) keys.erase(seen);
    keys.push_back(key);
  }
  for (const SymbolKey& key : keys) out += SymbolsOfKey(key, L, T);
}

// The corners of a cell's hexagon, moved in by the inset (the fill lies 2 inside the frame).
struct Hexagon {
  double left = 0;  // of the top and bottom edges
  double right = 0;
  double top = 0;
  double bottom = 0;
  double middle = 0;  // the height of the west and east corners
  double west = 0;
  double east = 0;
};

Hexagon HexagonAt(int L, int T, double inset) {
  // The rows the screen fills: 2..12 at the top and bottom, -1..15 in the middle, rows 1..13.
  const double slant = inset * 0.5;
  return {.left = L + 2 + slant,
          .right = L + 13 - slant,
          .top = T + 1 + inset,
          .bottom = T + 14 - inset,
          .middle = T + 7.5,
          .west = L - 1 + inset,
          .east = L + 16 - inset};
}

// The same hexagon as a closed part of a path, its edges relative to the first corner: a third
// shorter than its points.
std::string HexPath(int L, int T, double inset) {
  const Hexagon h = HexagonAt(L, T, inset);
  const std::string width = Num(h.right - h.left);
  const std::string across = Num(h.east - h.right);
  const std::string down = Num(h.middle - h.top);
  return "M" + Num(h.left) + " " + Num(h.top) + "h" + width + "l" + across + " " + down + "-" +
         across + " " + down + "h-" + width + "l-" + across + "-" + down + "z";
}

// The part of the plane the fields of a range cover, with the frames that reach beyond.
struct Box {
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;
};

Box Bounds(const FieldRange& range) {
  return {Left(range.firstColumn) - 2, range.firstRow * kCell, Left(range.lastColumn + 1) + 3,
          (range.lastRow + 1) * kCell + kCell / 2 + 1};
}

}  // namespace

std::string LookLabel(const Objekt& objekt) {
  const Objekt& look = Appearance(objekt);
  // Compares addresses, not contents: without a camouflage the look is the Objekt itself.
  if (&look == &objekt) return Trimmed(TypeLabel(objekt).str());
  std::string label = KindName(look, look);
  // Cut to 15 characters, one byte each in code page 437, before trimming, so that a blank left at
  // the cut goes too.
  label.resize(std::min<std::size_t>(label.size(), 15));
  return Trimmed(label);
}

int FieldFill(const Objekt& feld) {
  return TerrainFillColour(Appearance(feld).Typ);
}

int FieldFrame(const Objekt& feld) {
  return TerrainFrameColour(Appearance(feld).Typ);
}

int FieldPolitical(const Objekt& feld) {
  return PoliticalColour(Appearance(feld));
}

std::string HexPoints(int L, int T, double inset) {
  std::string points;
  AppendHexPoints(points, L, T, inset);
  return points;
}

std::string TroopSymbolSvg(char letter, int colour, int L, int T) {
  std::string svg = "<rect x=\"" + Num(L + 4) + "\" y=\"" + Num(T + 2) +
                    "\" width=\"7\" height=\"7\" fill=\"#FFFFFF\"/>";
  if (letter != 0) {
    svg += "<text class=\"buchstabe\" x=\"" + Num(L + 7.5) + "\" y=\"" + Num(T + 8.2) +
           "\" fill=\"" + PaletteColour(colour) + "\">" + std::string(1, letter) + "</text>";
  }
  return svg;
}

std::string BuildingSymbolSvg(int typ, int L, int T) {
  switch (typ) {
    case 1:
      return Square(L, T, 0, 15);
    case 2:
      return Square(L, T, 4, 0);
    case 3:
      return Disc(L, T, 4, 0);
    case 4:
      return Disc(L, T, 0, 15);
    default:
      return {};
  }
}

std::string SymbolSvg(const Objekt& objekt, int L, int T) {
  return SymbolsOfKey(KeyOf(objekt), L, T);
}

// A black ring under a white dashed one, at the outline of the cell and inside it no further
// than 0.7: readable on every fill and frame. A tapped field's rings (their group has its
// position, so the map's script marks it as tapped too) turn the colour of a tapped field's
// frame, which they would cover.
const std::string_view kMarkStyle =
    "#karte .marke{fill:none;stroke:#000000;stroke-width:0.7}\n"
    "#karte .marke+.marke{stroke:#FFFFFF;stroke-dasharray:1.6 1.1}\n"
    "#karte .gewaehlt>.marke{stroke:#FF55FF;stroke-dasharray:none}\n";

std::string SvgMap(const Spielfeld& spielfeld, const FieldRange& range) {
  return SvgMap(spielfeld, range, {});
}

std::string SvgMap(const Spielfeld& spielfeld, const FieldRange& range,
                   const std::vector<bool>& marked) {
  const auto [x0, y0, x1, y1] = Bounds(range);
  const auto isMarked = [&marked](int c, int r) {
    const std::size_t cell = CellIndex(c, r);
    return cell < marked.size() && marked[cell];
  };
  // Every layer is one walk over the fields, written straight into the map.
  const auto eachField = [&](auto&& draw) {
    for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
      for (int r = range.firstRow; r <= range.lastRow; ++r) draw(c, r, *spielfeld.at(c, r));
    }
  };
  const auto openField = [&isMarked](std::string& out, int c, int r) {
    out += isMarked(c, r) ? "<g class=\"feld neu\" data-pos=\"" : "<g class=\"feld\" data-pos=\"";
    out += PositionLabel(static_cast<std::int16_t>(c), static_cast<std::int16_t>(r));
    out += "\"><polygon ";
  };
  // Wide enough on a small screen that the labels stay readable: 0.22 em a unit makes the
  // labels' 3.6 units 12.7 pixels at the browser's 16; the frame scrolls.
  std::string svg =
      "<svg id=\"karte\" data-ansicht=\"gelaende\" xmlns=\"http://www.w3.org/2000/svg\" "
      "style=\"min-width:";
  svg += Num((x1 - x0) * 0.22);
  svg += "em\" viewBox=\"" + Num(x0) + " " + Num(y0) + " " + Num(x1 - x0) + " " + Num(y1 - y0) +
         "\" role=\"img\" aria-label=\"Karte\">\n<rect x=\"" + Num(x0) + "\" y=\"" + Num(y0) +
         "\" width=\"" + Num(x1 - x0) + "\" height=\"" + Num(y1 - y0) +
         "\" fill=\"#000000\"/>\n<g id=\"ebene-gelaende\" class=\"gelaende\">\n";
  eachField([&](int c, int r, const Objekt& feld) {
    // The frame of the height as the stroke, 2 wide, of the fill's hexagon: the outline of the
    // cell out to the fill 2 inside it, in one element.
    openField(svg, c, r);
    svg += "class=\"fuellung\" points=\"";
    AppendHexPoints(svg, Left(c), Top(c, r), 1);
    svg += "\" fill=\"";
    svg += PaletteColour(FieldFill(feld));
    svg += "\" stroke=\"";
    svg += PaletteColour(FieldFrame(feld));
    svg += "\" stroke-width=\"2\"/></g>\n";
  });
  svg += "</g>\n<g id=\"ebene-politisch\" class=\"politisch\">\n";
  eachField([&](int c, int r, const Objekt& feld) {
    openField(svg, c, r);
    svg += "class=\"fuellung\" points=\"";
    AppendHexPoints(svg, Left(c), Top(c, r), 0);
    svg += "\" fill=\"";
    svg += PaletteColour(FieldPolitical(feld));
    svg += "\" stroke=\"#000000\" stroke-width=\"0.6\"/></g>\n";
  });
  if (std::find(marked.begin(), marked.end(), true) != marked.end()) {
    svg += "</g>\n<g id=\"marken\" pointer-events=\"none\">\n";
    eachField([&](int c, int r, const Objekt& /*feld*/) {
      if (!isMarked(c, r)) return;
      svg += "<g data-pos=\"";
      svg += PositionLabel(static_cast<std::int16_t>(c), static_cast<std::int16_t>(r));
      svg += "\">";
      for (int ring = 0; ring < 2; ++ring) {
        svg += "<polygon class=\"marke\" points=\"";
        AppendHexPoints(svg, Left(c), Top(c, r), 0.35);
        svg += "\"/>";
      }
      svg += "</g>\n";
    });
  }
  svg += "</g>\n<g id=\"symbole\" pointer-events=\"none\">\n";
  std::vector<SymbolKey> keys;
  eachField([&](int c, int r, const Objekt& feld) {
    AppendSymbols(svg, feld, Left(c), Top(c, r), keys);
  });
  // The labels once for both views (each text costs a browser much more than a polygon).
  svg +=
      "\n</g>\n<style>#karte .namen text{fill:#000000;stroke:#FFFFFF}#karte .namen .ww,"
      "#karte[data-ansicht=gelaende] .namen .ws,#karte[data-ansicht=politisch] .namen .sw"
      "{fill:#FFFFFF;stroke:#000000}</style>\n<g class=\"namen\">\n";
  eachField([&](int c, int r, const Objekt& feld) { AppendLabel(svg, c, r, feld); });
  svg += "</g>\n</svg>\n";
  return svg;
}

std::string SvgMapPicture(const Spielfeld& spielfeld, const FieldRange& range) {
  const auto [x0, y0, x1, y1] = Bounds(range);
  // The hexagons of one colour as one path: the frames by their colour, then the fills.
  std::array<std::string, 16> frames;
  std::array<std::string, 16> fills;
  for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
    for (int r = range.firstRow; r <= range.lastRow; ++r) {
      const Objekt& feld = *spielfeld.at(c, r);
      const auto frame = static_cast<std::size_t>(FieldFrame(feld) & 15);
      const auto fill = static_cast<std::size_t>(FieldFill(feld) & 15);
      // A black frame is the ground around; a fill of the frame's own colour is in the frame.
      if (PaletteColour(static_cast<int>(frame)) != "#000000") {
        frames[frame] += HexPath(Left(c), Top(c, r), 0);
      }
      if (fill != frame) fills[fill] += HexPath(Left(c), Top(c, r), 2);
    }
  }
  // At most kPictureSize pixels either way, and never larger than on the page.
  const double scale =
      std::min(1.0, kPictureSize / static_cast<double>(std::max(x1 - x0, y1 - y0)));
  std::string paths;
  for (const std::array<std::string, 16>* layer : {&frames, &fills}) {
    for (std::size_t colour = 0; colour < layer->size(); ++colour) {
      if ((*layer)[colour].empty()) continue;
      paths += "<path fill=\"" + PaletteColour(static_cast<int>(colour)) + "\" d=\"" +
               (*layer)[colour] + "\"/>\n";
    }
  }
  return "<svg class=\"kartenbild\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" + Num(x0) +
         " " + Num(y0) + " " + Num(x1 - x0) + " " + Num(y1 - y0) + "\" width=\"" +
         Num((x1 - x0) * scale) + "\" height=\"" + Num((y1 - y0) * scale) +
         "\" aria-hidden=\"true\">\n<rect x=\"" + Num(x0) + "\" y=\"" + Num(y0) + "\" width=\"" +
         Num(x1 - x0) + "\" height=\"" + Num(y1 - y0) + "\" fill=\"#000000\"/>\n" + paths +
         "</svg>\n";
}

}  // namespace sl::pages
