// The map as SVG.
#include "pages/svg_map.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "pages/html.h"
#include "rules/catalogues.h"
#include "screen/hexmap.h"
#include "screen/panel.h"

namespace sl::pages {

namespace {

// A number of the SVG with at most one decimal.
std::string Num(double value) {
  std::array<char, 32> text{};
  std::snprintf(text.data(), text.size(), "%.1f", value);
  std::string s = text.data();
  if (s.size() > 2 && s.ends_with(".0")) s.resize(s.size() - 2);
  return s;
}

int Left(int c) {
  return c * kCell;
}

int Top(int c, int r) {
  return r * kCell + (c % 2 == 0 ? kCell / 2 : 0);
}

// The letter of a troop type, as the screen draws it; 0 for none.
char TroopLetter(std::int16_t typ) {
  constexpr std::string_view kLetters = "HKRSAPGEHHHHH";
  if (typ < 1 || typ > 13) return 0;
  return kLetters[static_cast<std::size_t>(typ - 1)];
}

// Black text on light fills, white on dark ones.
std::string LabelColour(int fill) {
  switch (fill & 15) {
    case 0:
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
    case 8:
      return "#FFFFFF";
    default:
      return "#000000";
  }
}

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string Square(int L, int T, int fill, int outline) {
  return "<rect x=\"" + Num(L + 4.5) + "\" y=\"" + Num(T + 3.5) +
         "\" width=\"6\" height=\"7\" fill=\"" + PaletteColour(fill) + "\" stroke=\"" +
         PaletteColour(outline) + "\" stroke-width=\"1\"/>";
}

std::string Disc(int L, int T, int fill, int ring) {
  return "<circle cx=\"" + Num(L + 7.5) + "\" cy=\"" + Num(T + 7.5) + "\" r=\"3\" fill=\"" +
         PaletteColour(fill) + "\" stroke=\"" + PaletteColour(ring) + "\" stroke-width=\"1\"/>";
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

std::string Label(int c, int r, int fill) {
  return "<text x=\"" + Num(Left(c) + 7.5) + "\" y=\"" + Num(Top(c, r) + 11.9) + "\" fill=\"" +
         LabelColour(fill) + "\">" +
         PositionLabel(static_cast<std::int16_t>(c), static_cast<std::int16_t>(r)) + "</text>";
}

}  // namespace

std::string LookLabel(const Objekt& objekt) {
  const Objekt& look = Appearance(objekt);
  if (&look == &objekt) return Trimmed(TypeLabel(objekt).str());
  std::string label = KindName(look, look);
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
  const Hexagon h = HexagonAt(L, T, inset);
  return Num(h.left) + "," + Num(h.top) + " " + Num(h.right) + "," + Num(h.top) + " " +
         Num(h.east) + "," + Num(h.middle) + " " + Num(h.right) + "," + Num(h.bottom) + " " +
         Num(h.left) + "," + Num(h.bottom) + " " + Num(h.west) + "," + Num(h.middle);
}

std::string TroopSymbolSvg(char letter, int colour, int L, int T) {
  std::string svg = "<rect x=\"" + Num(L + 2) + "\" y=\"" + Num(T + 2) +
                    "\" width=\"9\" height=\"9\" fill=\"#FFFFFF\"/>";
  if (letter != 0) {
    svg += "<text class=\"buchstabe\" x=\"" + Num(L + 6.5) + "\" y=\"" + Num(T + 9.6) +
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
  const Objekt& look = Appearance(objekt);
  std::string svg;
  if (HasKind(look, kKindTruppe)) {
    svg += TroopSymbolSvg(TroopLetter(look.Typ), OwnerColour(look.Besitz), L, T);
  }
  if (HasKind(look, kKindGebaeude)) svg += BuildingSymbolSvg(look.Typ, L, T);
  return svg;
}

std::string SvgMap(const Spielfeld& spielfeld, const FieldRange& range) {
  const auto [x0, y0, x1, y1] = Bounds(range);
  std::string terrain;
  std::string political;
  std::string symbols;
  std::string terrainLabels;
  std::string politicalLabels;
  for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
    for (int r = range.firstRow; r <= range.lastRow; ++r) {
      const Objekt& feld = *spielfeld.at(c, r);
      const int left = Left(c);
      const int top = Top(c, r);
      const std::string pos =
          PositionLabel(static_cast<std::int16_t>(c), static_cast<std::int16_t>(r));
      const int fill = FieldFill(feld);
      const int owner = FieldPolitical(feld);
      terrain += "<g class=\"feld\" data-pos=\"" + pos + "\"><polygon points=\"" +
                 HexPoints(left, top, 0) + "\" fill=\"" + PaletteColour(FieldFrame(feld)) +
                 "\"/><polygon class=\"fuellung\" points=\"" + HexPoints(left, top, 2) +
                 "\" fill=\"" + PaletteColour(fill) + "\"/></g>\n";
      political += "<g class=\"feld\" data-pos=\"" + pos +
                   "\"><polygon class=\"fuellung\" points=\"" + HexPoints(left, top, 0) +
                   "\" fill=\"" + PaletteColour(owner) +
                   "\" stroke=\"#000000\" stroke-width=\"0.6\"/></g>\n";
      terrainLabels += Label(c, r, fill);
      politicalLabels += Label(c, r, owner);
      for (const ChildNode* node = feld.Inhalt; node != nullptr; node = node->next) {
        symbols += SymbolSvg(*node->obj, left, top);
      }
    }
  }
  // Wide enough on a small screen that the labels stay readable; the frame scrolls.
  const int columns = range.lastColumn - range.firstColumn + 1;
  return "<svg id=\"karte\" data-ansicht=\"gelaende\" xmlns=\"http://www.w3.org/2000/svg\" "
         "style=\"min-width:" +
         std::to_string(columns * 5 / 2) + "em\" viewBox=\"" + Num(x0) + " " + Num(y0) + " " +
         Num(x1 - x0) + " " + Num(y1 - y0) +
         "\" role=\"img\" aria-label=\"Karte\">\n"
         "<rect x=\"" +
         Num(x0) + "\" y=\"" + Num(y0) + "\" width=\"" + Num(x1 - x0) + "\" height=\"" +
         Num(y1 - y0) +
         "\" fill=\"#000000\"/>\n"
         "<g id=\"ebene-gelaende\" class=\"gelaende\">\n" +
         terrain + "</g>\n<g id=\"ebene-politisch\" class=\"politisch\">\n" + political +
         "</g>\n<g id=\"symbole\" pointer-events=\"none\">\n" + symbols +
         "\n</g>\n<g class=\"gelaende namen\">\n" + terrainLabels +
         "</g>\n<g class=\"politisch namen\">\n" + politicalLabels + "</g>\n</svg>\n";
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
