// The hex map drawing.
#include "screen/hexmap.h"

#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/screen.h"
#include "rules/catalogues.h"

namespace sl {

namespace {

struct CellGeometry {
  int h = 0, q = 0, L = 0, R = 0, T = 0;
};

CellGeometry Geometry(int c, int r, int S) {
  const int h = S / 2;
  const int off = (c % 2 == 0) ? h : 0;  // even columns sit half a cell lower
  return {h, h / 2, c * S, (c + 1) * S, r * S + off};
}

struct TerrainColours {
  std::uint8_t fill = 0, frame = 0;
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

// The square and the disc of the buildings, each in two layers: the fill, then the outline.
void SquareFill(const CellGeometry& g) {
  for (int j = g.q; j <= g.h + g.q; ++j) DrawLine(g.L + 4, g.T + j, g.R - 4, g.T + j);
}

void SquareOutline(const CellGeometry& g) {
  DrawLine(g.L + 4, g.T + g.q, g.R - 4, g.T + g.q);
  DrawLine(g.L + 4, g.T + g.h + g.q, g.R - 4, g.T + g.h + g.q);
  DrawLine(g.L + 4, g.T + g.q, g.L + 4, g.T + g.h + g.q);
  DrawLine(g.R - 4, g.T + g.q, g.R - 4, g.T + g.h + g.q);
}

void DiscFill(const CellGeometry& g) {
  for (int radius = 1; radius <= g.q; ++radius) DrawCircle(g.L + 4 + g.q, g.T + g.h, radius);
}

void DiscRing(const CellGeometry& g) {
  DrawCircle(g.L + 4 + g.q, g.T + g.h, g.q);
}

void TroopBox(const CellGeometry& g) {
  for (int j = g.q - 1; j <= g.h + g.q; ++j) DrawLine(g.L + 2, g.T + j, g.R - 4, g.T + j);
}

void HexFill(int S, const CellGeometry& g) {
  for (int j = 1; j <= g.h; ++j) {
    const int e = j / 2;
    DrawLine(g.L + 2 - e, g.T + j, g.R - 2 + e, g.T + j);
  }
  for (int j = g.h + 1; j <= S - 1; ++j) {
    const int e = (S - j - 1) / 2;
    DrawLine(g.L + 2 - e, g.T + j, g.R - 2 + e, g.T + j);
  }
}

void HexFrame(int S, const CellGeometry& g) {
  const auto [h, q, L, R, T] = g;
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

// A shape of one colour at the map's cell size as the rows of pixels it sets, relative to the
// cell's L and T: worked out once by drawing the shape with the rasteriser's own lines and
// circles into a recording, it is then set row by row, as the same pixels.
using Stamp = RowSpans;

template <class Shape>
Stamp Recorded(Shape shape) {
  const CellGeometry g = Geometry(1, 1, kCellSize);  // an odd column: no offset
  std::vector<PlottedPixel> pixels;
  RecordPixels(&pixels);
  shape(g);
  RecordPixels(nullptr);
  std::sort(pixels.begin(), pixels.end(), [](const PlottedPixel& a, const PlottedPixel& b) {
    return a.y != b.y ? a.y < b.y : a.x < b.x;
  });
  Stamp stamp;
  std::vector<RowSpan>& rows = stamp.rows;
  for (const PlottedPixel& p : pixels) {
    const int dy = p.y - g.T;
    const int dx = p.x - g.L;
    if (!rows.empty() && rows.back().dy == dy && dx <= rows.back().dx2 + 1) {
      rows.back().dx2 = std::max(rows.back().dx2, dx);
    } else {
      rows.push_back({dy, dx, dx});
    }
  }
  for (const RowSpan& row : rows) {
    stamp.left = std::min(stamp.left, row.dx1);
    stamp.right = std::max(stamp.right, row.dx2);
    stamp.top = std::min(stamp.top, row.dy);
    stamp.bottom = std::max(stamp.bottom, row.dy);
  }
  return stamp;
}

struct Stamps {
  Stamp hex, frame, box, squareFill, squareOutline, discFill, discRing;
  TwoShapes framedHex;  // the hex, its frame over it
};

const Stamps& TheStamps() {
  static const Stamps stamps = [] {
    Stamps s;
    s.hex = Recorded([](const CellGeometry& g) { HexFill(kCellSize, g); });
    s.frame = Recorded([](const CellGeometry& g) { HexFrame(kCellSize, g); });
    s.box = Recorded(TroopBox);
    s.squareFill = Recorded(SquareFill);
    s.squareOutline = Recorded(SquareOutline);
    s.discFill = Recorded(DiscFill);
    s.discRing = Recorded(DiscRing);
    s.framedHex = ShapesTogether(s.hex, s.frame);
    return s;
  }();
  return stamps;
}

void Put(const Stamp& stamp, const CellGeometry& g) {
  FillRowSpans(stamp, g.L, g.T);
}

// A shape at the cell size of the map from its stamp, else with its lines and circles.
template <class Shape>
void Layer(std::int16_t S, const CellGeometry& g, Stamp Stamps::*stamp, Shape shape) {
  if (S == kCellSize) {
    Put(TheStamps().*stamp, g);
  } else {
    shape(g);
  }
}

// The hex at the map's cell size in its fill, its frame over it.
void DrawFramedHex(const CellGeometry& g, int fill, int frame) {
  FillTwoShapes(TheStamps().framedHex, g.L, g.T, fill, frame);
}

void DrawSquare(std::int16_t S, const CellGeometry& g, int fill, int outline) {
  SetColour(fill);
  Layer(S, g, &Stamps::squareFill, SquareFill);
  SetColour(outline);
  Layer(S, g, &Stamps::squareOutline, SquareOutline);
}

// The white box of a troop and its letter (none: the box alone) in the colour given.
void TroopAt(std::int16_t S, const CellGeometry& g, char letter, int colour) {
  SetColour(15);
  Layer(S, g, &Stamps::box, TroopBox);
  SetColour(colour);
  if (letter != 0) DrawText(g.L + g.q, g.T + g.q, std::string_view(&letter, 1));
}

void DrawDisc(std::int16_t S, const CellGeometry& g, int fill, int ring) {
  SetColour(fill);
  Layer(S, g, &Stamps::discFill, DiscFill);
  SetColour(ring);
  Layer(S, g, &Stamps::discRing, DiscRing);
}

enum class Shape { None, Square, Disc };

Shape BuildingShape(const Objekt& a) {
  if (!HasKind(a, kKindGebaeude)) return Shape::None;
  if (a.Typ == 1 || a.Typ == 2) return Shape::Square;
  if (a.Typ == 3 || a.Typ == 4) return Shape::Disc;
  return Shape::None;
}

// Which of a field's direct children draw what is seen of its symbols, in order. DrawObjektSymbol
// draws each child over the ones before; at the cell size of the map every symbol lies within
// a troop's white box, which a troop fills first, a square fills all that a square or a disc
// draws, and a disc all that a disc draws. So the picture is the last troop, then the last
// building alone that is a square after it, then the last disc after that: at most three.
// Children that stand on other cells than the first one (a file made elsewhere) are all drawn.
struct SymbolPlan {
  std::array<const Objekt*, 3> draw{};
  std::array<const Objekt*, 3> look{};  // what each looks like (Appearance)
  std::uint8_t count = 0;
  bool everyChild = false;
};

// The plan from a field's children, all standing on one cell, in order.
SymbolPlan PlanOfChildren(const std::vector<const Objekt*>& children) {
  SymbolPlan plan;
  // The troop, the square and the disc, each with its look.
  std::array<std::pair<const Objekt*, const Objekt*>, 3> chosen{};
  auto& [troop, square, disc] = chosen;
  for (std::size_t i = children.size(); i-- > 0 && troop.first == nullptr;) {
    const Objekt& a = Appearance(*children[i]);
    if (HasKind(a, kKindTruppe)) {
      troop = {children[i], &a};
    } else if (square.first == nullptr) {
      const Shape shape = BuildingShape(a);
      if (shape == Shape::Square) square = {children[i], &a};
      if (shape == Shape::Disc && disc.first == nullptr) disc = {children[i], &a};
    }
  }
  for (const auto& [o, a] : chosen) {
    if (o == nullptr) continue;
    plan.draw[plan.count] = o;
    plan.look[plan.count++] = a;
  }
  return plan;
}

// The plans of n fields. A field's children are a chain of loads, each waiting for the one
// before it; the chains of several fields walked side by side wait together, which is most of
// the time of a map drawn afresh in a big world.
void PlanFields(const Objekt* const* felder, std::size_t n, SymbolPlan* plans) {
  // A field's walk that ends makes room for the next field's at once: the walks under way stay
  // as many as there are fields left, however long each field's chain is.
  constexpr std::size_t kSideBySide = 32;
  thread_local std::array<std::vector<const Objekt*>, kSideBySide> children;
  std::array<std::size_t, kSideBySide> field{};
  std::array<const Objekt*, kSideBySide> at{};
  std::size_t next = 0;  // the next field to walk
  // Starts the walk of the next field with children in place w; false when none is left.
  const auto start = [&](std::size_t w) {
    for (; next < n; ++next) {
      plans[next] = {};
      if (felder[next]->Inhalt == nullptr) continue;
      field[w] = next;
      at[w] = felder[next++]->Inhalt;
      children[w].clear();
      return true;
    }
    at[w] = nullptr;
    return false;
  };
  const std::size_t places = std::min(kSideBySide, n);
  std::size_t walking = 0;
  for (std::size_t w = 0; w < places; ++w) {
    if (start(w)) ++walking;
  }
  while (walking > 0) {
    for (std::size_t w = 0; w < places; ++w) {
      const Objekt* child = at[w];
      if (child == nullptr) continue;
      std::vector<const Objekt*>& list = children[w];
      if (!list.empty() && (child->x != list.front()->x || child->y != list.front()->y)) {
        plans[field[w]].everyChild = true;
      } else {
        list.push_back(child);
        at[w] = child->next;
        if (at[w] != nullptr) continue;
        plans[field[w]] = PlanOfChildren(list);
      }
      if (!start(w)) --walking;
    }
  }
}

SymbolPlan PlanSymbols(const Objekt& feld) {
  SymbolPlan plan;
  const Objekt* const felder[] = {&feld};
  PlanFields(felder, 1, &plan);
  return plan;
}

// The symbol of an Objekt where it stands, drawn as what it looks like (a: its Appearance).
void DrawSymbolAs(const Objekt& objekt, const Objekt& a, std::int16_t S) {
  if (HasKind(a, kKindTruppe)) DrawTroopSymbol(objekt.x, objekt.y, S, a.Typ, a.Besitz);
  if (HasKind(a, kKindGebaeude)) DrawBuildingSymbol(objekt.x, objekt.y, S, a.Typ);
}

void DrawPlan(const Objekt& feld, const SymbolPlan& plan, std::int16_t S) {
  if (plan.everyChild) {
    for (const Objekt* node = feld.Inhalt; node != nullptr; node = node->next) {
      DrawObjektSymbol(*node, S);
    }
    return;
  }
  for (std::uint8_t i = 0; i < plan.count; ++i) DrawSymbolAs(*plan.draw[i], *plan.look[i], S);
}

// The plans of the cells, kept while a cell's field and the stamp of what stands on it stay the
// same.
struct KeptPlan {
  std::uint32_t changes = 0;  // the field's childStamp
  const Objekt* feld = nullptr;
  const Objekt* inhalt = nullptr;
  SymbolPlan plan;
};
using KeptPlans = std::array<KeptPlan, kColumns * kRows>;

bool keepPlans = false;

KeptPlans& KeptPlansOf(const Spielfeld& spielfeld) {
  static std::unordered_map<const Spielfeld*, std::unique_ptr<KeptPlans>> kept;
  // The map drawn last is asked for cell after cell: its plans without a look-up.
  static const Spielfeld* lastMap = nullptr;
  static KeptPlans* lastPlans = nullptr;
  if (lastMap != &spielfeld) {
    std::unique_ptr<KeptPlans>& plans = kept[&spielfeld];
    if (!plans) plans = std::make_unique<KeptPlans>();
    lastMap = &spielfeld;
    lastPlans = plans.get();
  }
  return *lastPlans;
}

bool StillGood(const KeptPlan& k, const Spielfeld& spielfeld, std::size_t cell) {
  const Objekt* feld = spielfeld.cells[cell];
  return k.feld == feld && k.inhalt == feld->Inhalt && k.changes == feld->childStamp;
}

const SymbolPlan& PlanOf(const Spielfeld& spielfeld, std::size_t cell, SymbolPlan& fresh) {
  const Objekt& feld = *spielfeld.cells[cell];
  if (!keepPlans) return fresh = PlanSymbols(feld);
  KeptPlan& k = KeptPlansOf(spielfeld)[cell];
  if (!StillGood(k, spielfeld, cell)) {
    k = {feld.childStamp, &feld, feld.Inhalt, PlanSymbols(feld)};
  }
  return k.plan;
}

constexpr std::size_t kCells = static_cast<std::size_t>(kColumns) * kRows;

// The marked fields and the map they are on (MarkFields).
struct Marks {
  const Spielfeld* spielfeld = nullptr;
  std::bitset<kCells> cells;
};
Marks marks;

bool Marked(const Spielfeld& spielfeld, std::size_t cell) {
  return marks.spielfeld == &spielfeld && marks.cells.test(cell);
}

// The frame of a field in the terrain view: the mark's on a marked field, else its terrain's.
int FrameColour(const Spielfeld& spielfeld, int c, int r) {
  return Marked(spielfeld, CellIndex(c, r)) ? kMarkColour
                                            : ColoursOf(spielfeld.at(c, r)->Typ).frame;
}

// The marks of a map as a set of its cells: none when the marks are on another map.
std::bitset<kCells> MarksOf(const Spielfeld& spielfeld) {
  return marks.spielfeld == &spielfeld ? marks.cells : std::bitset<kCells>();
}

using MapPlans = std::array<const SymbolPlan*, kCells>;

// The plans of every cell of the map, those worked out anew all together (PlanFields).
const MapPlans& AllPlans(const Spielfeld& spielfeld) {
  static MapPlans all;
  static std::array<SymbolPlan, kCells> fresh;
  static std::array<const Objekt*, kCells> felder;
  static std::array<std::size_t, kCells> cells;
  KeptPlans* kept = keepPlans ? &KeptPlansOf(spielfeld) : nullptr;
  std::size_t n = 0;
  for (std::size_t cell = 0; cell < kCells; ++cell) {
    if (kept != nullptr && StillGood((*kept)[cell], spielfeld, cell)) {
      all[cell] = &(*kept)[cell].plan;
    } else {
      cells[n] = cell;
      felder[n++] = spielfeld.cells[cell];
    }
  }
  PlanFields(felder.data(), n, fresh.data());
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t cell = cells[i];
    if (kept == nullptr) {
      all[cell] = &fresh[i];
      continue;
    }
    (*kept)[cell] = {felder[i]->childStamp, felder[i], felder[i]->Inhalt, fresh[i]};
    all[cell] = &(*kept)[cell].plan;
  }
  return all;
}

void DrawSymbols(const Spielfeld& spielfeld, std::int16_t c, std::int16_t r, std::int16_t S) {
  const Objekt& feld = *spielfeld.at(c, r);
  if (S != kCellSize) {
    for (const Objekt* node = feld.Inhalt; node != nullptr; node = node->next) {
      DrawObjektSymbol(*node, S);
    }
    return;
  }
  SymbolPlan fresh;
  DrawPlan(feld, PlanOf(spielfeld, CellIndex(c, r), fresh), S);
}

// The pixels a cell's drawing may set, relative to its L and T: its fill and its frame, which
// hold every symbol. A pixel is in it when its bit is set, row by row over the extent.
struct Footprint {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<bool> bits;
  std::vector<RowHull> rows;  // of each row from the top, its leftmost and rightmost dx
  [[nodiscard]] bool holds(int dx, int dy) const {
    const int i = dx - left;
    const int j = dy - top;
    return i >= 0 && i < width && j >= 0 && j < height &&
           bits[static_cast<std::size_t>(j * width + i)];
  }
};

const Footprint& TheFootprint() {
  static const Footprint footprint = [] {
    const Stamps& s = TheStamps();
    Footprint f;
    f.left = std::min(s.hex.left, s.frame.left);
    f.top = std::min(s.hex.top, s.frame.top);
    f.width = std::max(s.hex.right, s.frame.right) - f.left + 1;
    f.height = std::max(s.hex.bottom, s.frame.bottom) - f.top + 1;
    f.bits.assign(static_cast<std::size_t>(f.width * f.height), false);
    for (const Stamp* stamp : {&s.hex, &s.frame}) {
      for (const RowSpan& row : stamp->rows) {
        for (int dx = row.dx1; dx <= row.dx2; ++dx) {
          f.bits[static_cast<std::size_t>((row.dy - f.top) * f.width + dx - f.left)] = true;
        }
      }
    }
    f.rows.resize(static_cast<std::size_t>(f.height));
    for (const Stamp* stamp : {&s.hex, &s.frame}) {
      for (const RowSpan& row : stamp->rows) {
        RowHull& hull = f.rows[static_cast<std::size_t>(row.dy - f.top)];
        hull.left = std::min(hull.left, row.dx1);
        hull.right = std::max(hull.right, row.dx2);
      }
    }
    return f;
  }();
  return footprint;
}

constexpr std::uint8_t kNoFrame = 0xFF;

// What a cell's drawing at the map's cell size shows besides its place: its fill, its frame
// (none by owner) and its symbols. Two cells of one look set the same pixels around their
// places, so a cell whose look stays needs no drawing.
struct SymbolLook {
  bool troop = false;
  char letter = 0;
  std::uint8_t letterColour = 0;
  std::int16_t building = 0;  // a square or a disc, 1 to 4; 0 none
  friend bool operator==(const SymbolLook&, const SymbolLook&) = default;
};
struct CellLook {
  std::uint8_t fill = 0, frame = kNoFrame, count = 0;
  bool elsewhere = false;  // it draws a symbol on another cell: see the plan
  std::array<SymbolLook, 3> symbols{};
  friend bool operator==(const CellLook&, const CellLook&) = default;
};

// The fill and the frame of a look in the colouring; a marked field's frame is the mark's.
void ColourLook(CellLook& look, const Objekt& feld, Colouring colouring, bool marked) {
  if (colouring == Colouring::Political) {
    look.fill = static_cast<std::uint8_t>(PoliticalColour(feld) & 15);
    look.frame = kNoFrame;
  } else {
    const TerrainColours colours = ColoursOf(feld.Typ);
    look.fill = colours.fill;
    look.frame = colours.frame;
  }
  if (marked) look.frame = static_cast<std::uint8_t>(kMarkColour);
}

CellLook LookOf(const Spielfeld& spielfeld, int c, int r, Colouring colouring,
                const SymbolPlan& plan) {
  const std::size_t cell = CellIndex(c, r);
  const Objekt& feld = *spielfeld.cells[cell];
  CellLook look;
  ColourLook(look, feld, colouring, Marked(spielfeld, cell));
  look.elsewhere = plan.everyChild;
  for (std::uint8_t i = 0; i < plan.count && !look.elsewhere; ++i) {
    const Objekt& o = *plan.draw[i];
    if (o.x != c || o.y != r) look.elsewhere = true;
    const Objekt& a = *plan.look[i];
    SymbolLook& symbol = look.symbols[look.count++];
    symbol.troop = HasKind(a, kKindTruppe);
    if (symbol.troop) {
      symbol.letter = TroopLetter(a.Typ);
      symbol.letterColour = static_cast<std::uint8_t>(OwnerColour(a.Besitz) & 15);
    }
    if (HasKind(a, kKindGebaeude) && a.Typ >= 1 && a.Typ <= 4) symbol.building = a.Typ;
  }
  return look;
}

// The cell drawn from its look, as DrawTerrainCell and DrawPoliticalCell draw it.
void DrawLook(std::int16_t c, std::int16_t r, const CellLook& look) {
  const CellGeometry g = Geometry(c, r, kCellSize);
  if (look.frame != kNoFrame) {
    DrawFramedHex(g, look.fill, look.frame);
  } else {
    SetColour(look.fill);
    Put(TheStamps().hex, g);
  }
  for (std::uint8_t i = 0; i < look.count; ++i) {
    const SymbolLook& symbol = look.symbols[i];
    if (symbol.troop) TroopAt(kCellSize, g, symbol.letter, symbol.letterColour);
    if (symbol.building != 0) DrawBuildingSymbol(c, r, kCellSize, symbol.building);
  }
}

// The colour a cell's drawing sets last.
int ColourAfter(const CellLook& look) {
  if (look.count == 0) return look.frame != kNoFrame ? look.frame : look.fill;
  const SymbolLook& last = look.symbols[look.count - 1];
  if (last.building != 0) return last.building == 1 || last.building == 4 ? 15 : 0;
  return last.letterColour;
}

// A set of cells, visited in the map's order (column by column, each from the top).
class CellSet {
 public:
  void set(std::size_t cell) { words[cell / 64] |= std::uint64_t{1} << (cell % 64); }
  [[nodiscard]] bool has(std::size_t cell) const {
    return ((words[cell / 64] >> (cell % 64)) & 1u) != 0;
  }
  // The cells from 64 w on, by the bits of a word.
  void add(std::size_t w, std::uint64_t bits) { words[w] |= bits; }
  [[nodiscard]] std::size_t count() const {
    std::size_t n = 0;
    for (const std::uint64_t word : words) n += static_cast<std::size_t>(std::popcount(word));
    return n;
  }
  template <class Visit>
  void each(Visit visit) const {
    for (std::size_t w = 0; w < words.size(); ++w) {
      for (std::uint64_t word = words[w]; word != 0; word &= word - 1) {
        visit(w * 64 + static_cast<std::size_t>(std::countr_zero(word)));
      }
    }
  }

 private:
  std::array<std::uint64_t, (kCells + 63) / 64> words{};
};

// What the screen shows of a map since ShowMap last drew it: the look of each cell, and what
// each look was worked out of.
struct MapOnScreen {
  bool whole = false;  // a picture of looks alone, as ShowMap left it
  const Spielfeld* spielfeld = nullptr;
  Colouring colouring = Colouring::Terrain;
  std::uint32_t seen = 0;     // the newest stamp of a cell of the map when it was shown
  std::bitset<kCells> marks;  // the marks of the map when it was shown
  std::array<CellLook, kCells> looks{};
};

MapOnScreen& OnScreen() {
  static auto* const shown = new MapOnScreen;
  return *shown;
}

int FloorDiv(int a, int b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

int CeilDiv(int a, int b) {
  return -FloorDiv(-a, b);
}

// The rows of a cell's footprint, widened into the hulls.
void AddFootprint(ScreenRows& rows, int c, int r) {
  const Footprint& f = TheFootprint();
  const CellGeometry g = Geometry(c, r, kCellSize);
  const int left = std::max(g.L + f.left, 0);
  const int right = std::min(g.L + f.left + f.width - 1, kScreenWidth - 1);
  const int top = std::max(g.T + f.top, 0);
  const int bottom = std::min(g.T + f.top + f.height - 1, kScreenHeight - 1);
  for (int y = top; y <= bottom; ++y) {
    RowHull& row = rows[static_cast<std::size_t>(y)];
    row.left = std::min(row.left, left);
    row.right = std::max(row.right, right);
  }
}

// Every cell whose footprint reaches into the hulls of the rows: a row of it that overlaps the
// hull of that row.
CellSet CellsReaching(const ScreenRows& rows) {
  const Footprint& f = TheFootprint();
  CellSet cells;
  // Only the rows that some footprint reaches: from the top of row 1 in an odd column to the
  // bottom of the last row in an even one.
  const int firstY = std::max(0, Geometry(1, 1, kCellSize).T + f.top);
  const int lastY =
      std::min(kScreenHeight - 1, Geometry(2, kRows, kCellSize).T + f.top + f.height - 1);
  for (int y = firstY; y <= lastY; ++y) {
    const RowHull& row = rows[static_cast<std::size_t>(y)];
    if (row.left > row.right) continue;
    const int firstColumn = std::max(1, CeilDiv(row.left - f.left - f.width + 1, kCellSize));
    const int lastColumn = std::min(kColumns, FloorDiv(row.right - f.left, kCellSize));
    for (int c = firstColumn; c <= lastColumn; ++c) {
      const int top = y - Geometry(c, 0, kCellSize).T - f.top;  // below the footprint of row 0
      const int firstRow = std::max(1, CeilDiv(top - f.height + 1, kCellSize));
      const int lastRow = std::min(kRows, FloorDiv(top, kCellSize));
      const int x = Geometry(c, 0, kCellSize).L;
      for (int r = firstRow; r <= lastRow; ++r) {
        // The cell's own row of pixels here, which is narrower than its extent.
        const RowHull& own = f.rows[static_cast<std::size_t>(top - r * kCellSize)];
        if (x + own.left <= row.right && x + own.right >= row.left) cells.set(CellIndex(c, r));
      }
    }
  }
  return cells;
}

}  // namespace

std::optional<HexCell> CellAt(int x, int y) {
  const Footprint& f = TheFootprint();
  // Only the columns and rows whose footprint reaches the pixel, the last drawn first.
  const int lastColumn = std::min<int>(kColumns, (x - f.left) / kCellSize);
  const int firstColumn = std::max(1, (x - f.left - f.width + 1) / kCellSize);
  for (int c = lastColumn; c >= firstColumn; --c) {
    const CellGeometry column = Geometry(c, 0, kCellSize);
    const int top = y - column.T;  // the pixel's place below the top of row 0
    const int lastRow = std::min<int>(kRows, (top - f.top) / kCellSize);
    const int firstRow = std::max(1, (top - f.top - f.height + 1) / kCellSize);
    for (int r = lastRow; r >= firstRow; --r) {
      if (f.holds(x - column.L, top - r * kCellSize)) {
        return HexCell{static_cast<std::int16_t>(c), static_cast<std::int16_t>(r)};
      }
    }
  }
  return std::nullopt;
}

void KeepSymbolPlans(bool keep) {
  keepPlans = keep;
}

void MarkFields(const Spielfeld& spielfeld, std::span<const std::uint16_t> cells) {
  marks.spielfeld = &spielfeld;
  marks.cells.reset();
  for (const std::uint16_t cell : cells) {
    if (cell < kCells) marks.cells.set(cell);
  }
}

void ClearMarks() {
  marks = {};
}

bool IsMarked(const Spielfeld& spielfeld, int c, int r) {
  return Marked(spielfeld, CellIndex(c, r));
}

void DrawHex(std::int16_t c, std::int16_t r, std::int16_t S, std::int16_t colour) {
  const CellGeometry g = Geometry(c, r, S);
  SetColour(colour);
  Layer(S, g, &Stamps::hex, [S](const CellGeometry& geometry) { HexFill(S, geometry); });
}

void DrawHexFrame(std::int16_t c, std::int16_t r, std::int16_t S, std::int16_t colour) {
  const CellGeometry g = Geometry(c, r, S);
  SetColour(colour);
  Layer(S, g, &Stamps::frame, [S](const CellGeometry& geometry) { HexFrame(S, geometry); });
}

void DrawTroopSymbol(std::int16_t c, std::int16_t r, std::int16_t S, std::int16_t typ, int owner) {
  TroopAt(S, Geometry(c, r, S), TroopLetter(typ), OwnerColour(owner));
}

void DrawBuildingSymbol(std::int16_t c, std::int16_t r, std::int16_t S, std::int16_t typ) {
  const CellGeometry g = Geometry(c, r, S);
  switch (typ) {
    case 1:
      DrawSquare(S, g, 0, 15);
      break;
    case 2:
      DrawSquare(S, g, 4, 0);
      break;
    case 3:
      DrawDisc(S, g, 4, 0);
      break;
    case 4:
      DrawDisc(S, g, 0, 15);
      break;
    default:
      break;
  }
}

void DrawObjektSymbol(const Objekt& objekt, std::int16_t S) {
  DrawSymbolAs(objekt, Appearance(objekt), S);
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
  DrawHexFrame(c, r, S, static_cast<std::int16_t>(FrameColour(spielfeld, c, r)));
  DrawSymbols(spielfeld, c, r, S);
}

void DrawPoliticalCell(const Spielfeld& spielfeld, std::int16_t c, std::int16_t r, std::int16_t S) {
  const Objekt& feld = *spielfeld.at(c, r);
  DrawHex(c, r, S, static_cast<std::int16_t>(PoliticalColour(feld)));
  if (IsMarked(spielfeld, c, r)) DrawHexFrame(c, r, S, kMarkColour);
  DrawSymbols(spielfeld, c, r, S);
}

void DrawTerrainMap(std::int16_t S, const Spielfeld& spielfeld) {
  if (S == kCellSize) {
    const MapPlans& plans = AllPlans(spielfeld);
    for (std::int16_t c = 1; c <= kColumns; ++c) {
      for (std::int16_t r = 1; r <= kRows; ++r) {
        const Objekt& feld = *spielfeld.at(c, r);
        DrawFramedHex(Geometry(c, r, S), TerrainFillColour(feld.Typ), FrameColour(spielfeld, c, r));
        DrawPlan(feld, *plans[CellIndex(c, r)], S);
      }
    }
    return;
  }
  for (std::int16_t c = 1; c <= kColumns; ++c) {
    for (std::int16_t r = 1; r <= kRows; ++r) DrawTerrainCell(spielfeld, c, r, S);
  }
}

void DrawPoliticalMap(std::int16_t S, const Spielfeld& spielfeld) {
  if (S == kCellSize) {
    const MapPlans& plans = AllPlans(spielfeld);
    for (std::int16_t c = 1; c <= kColumns; ++c) {
      for (std::int16_t r = 1; r <= kRows; ++r) {
        const Objekt& feld = *spielfeld.at(c, r);
        if (IsMarked(spielfeld, c, r)) {
          DrawFramedHex(Geometry(c, r, S), PoliticalColour(feld), kMarkColour);
        } else {
          DrawHex(c, r, S, static_cast<std::int16_t>(PoliticalColour(feld)));
        }
        DrawPlan(feld, *plans[CellIndex(c, r)], S);
      }
    }
    return;
  }
  for (std::int16_t c = 1; c <= kColumns; ++c) {
    for (std::int16_t r = 1; r <= kRows; ++r) DrawPoliticalCell(spielfeld, c, r, S);
  }
}

void ShowMap(std::int16_t S, const Spielfeld& spielfeld, Colouring colouring) {
  MapOnScreen& shown = OnScreen();
  const bool political = colouring == Colouring::Political;
  ScreenRows clip = TakeDrawnRows();  // whatever was drawn over the map since it was shown
  if (S != kCellSize) {
    shown.whole = false;
    political ? DrawPoliticalMap(S, spielfeld) : DrawTerrainMap(S, spielfeld);
    ForgetDrawnRows();
    return;
  }
  // The looks: worked out again only where a cell changed, while the plans follow the changes;
  // in the other colouring of the same map the others keep their symbols.
  const bool kept = keepPlans && shown.whole && shown.spielfeld == &spielfeld;
  // The cells to look at: every cell, or while the plans follow the changes those stamped
  // since (stamps only grow), found a block of 64 cells at a time.
  CellSet stale;
  const std::uint32_t seen = kept ? shown.seen : 0;
  std::uint32_t newestOfAll = seen;
  for (std::size_t w = 0; w * 64 < kCells; ++w) {
    const std::size_t from = w * 64;
    const std::size_t to = std::min(kCells, from + 64);
    const std::uint32_t newest = spielfeld.newestOfBlock[w];
    newestOfAll = std::max(newestOfAll, newest);
    if (kept && newest <= seen) continue;
    std::uint64_t bits = 0;
    for (std::size_t cell = from; cell < to; ++cell) {
      bits |= std::uint64_t{!kept || spielfeld.changes[cell] > seen} << (cell - from);
    }
    stale.add(w, bits);
  }
  shown.seen = newestOfAll;
  CellSet changed;
  bool elsewhere = false;
  const MapPlans* plans = kept ? nullptr : &AllPlans(spielfeld);
  stale.each([&](std::size_t cell) {
    SymbolPlan fresh;
    const SymbolPlan& plan = plans != nullptr ? *(*plans)[cell] : PlanOf(spielfeld, cell, fresh);
    const CellLook look = LookOf(spielfeld, static_cast<int>(cell) / kRows + 1,
                                 static_cast<int>(cell) % kRows + 1, colouring, plan);
    elsewhere = elsewhere || look.elsewhere;
    if (!(look == shown.looks[cell])) {
      shown.looks[cell] = look;
      changed.set(cell);
    }
  });
  // The other colouring or other marks: the fills and frames of the cells not looked at.
  const std::bitset<kCells> marked = MarksOf(spielfeld);
  if (kept && (shown.colouring != colouring || shown.marks != marked)) {
    for (std::size_t cell = 0; cell < kCells; ++cell) {
      if (stale.has(cell)) continue;
      CellLook& look = shown.looks[cell];
      const CellLook before = look;
      ColourLook(look, *spielfeld.cells[cell], colouring, marked.test(cell));
      if (!(look == before)) changed.set(cell);
    }
  }
  shown.marks = marked;
  changed.each([&clip](std::size_t cell) {
    AddFootprint(clip, static_cast<int>(cell) / kRows + 1, static_cast<int>(cell) % kRows + 1);
  });
  // A pixel of the clip is drawn by every cell whose footprint holds it, in the map's order:
  // the last one sets it, as in the whole map. The pixels outside keep the whole map's picture.
  const CellSet redrawn = shown.whole ? CellsReaching(clip) : CellSet();
  const bool whole = !shown.whole || elsewhere || redrawn.count() > kCells / 4;
  shown.whole = !elsewhere;
  shown.spielfeld = &spielfeld;
  shown.colouring = colouring;
  if (whole) {
    for (std::int16_t c = 1; c <= kColumns; ++c) {
      for (std::int16_t r = 1; r <= kRows; ++r) {
        const CellLook& look = shown.looks[CellIndex(c, r)];
        if (!look.elsewhere) {
          DrawLook(c, r, look);
        } else {
          political ? DrawPoliticalCell(spielfeld, c, r, S) : DrawTerrainCell(spielfeld, c, r, S);
        }
      }
    }
    ForgetDrawnRows();
    return;
  }
  ClipToRows(&clip);
  DrawQuietly(true);
  redrawn.each([&shown](std::size_t cell) {
    DrawLook(static_cast<std::int16_t>(cell / kRows + 1),
             static_cast<std::int16_t>(cell % kRows + 1), shown.looks[cell]);
  });
  DrawQuietly(false);
  ClipToRows(nullptr);
  // The texts of the whole map, told in its order: the letters of the troops.
  if (BackendHearsTexts()) {
    for (std::int16_t c = 1; c <= kColumns; ++c) {
      for (std::int16_t r = 1; r <= kRows; ++r) {
        const CellLook& look = shown.looks[CellIndex(c, r)];
        const CellGeometry g = Geometry(c, r, kCellSize);
        for (std::uint8_t i = 0; i < look.count; ++i) {
          const SymbolLook& symbol = look.symbols[i];
          if (!symbol.troop || symbol.letter == 0) continue;
          SetColour(symbol.letterColour);
          TellText(g.L + g.q, g.T + g.q, std::string_view(&symbol.letter, 1));
        }
      }
    }
  }
  SetColour(ColourAfter(shown.looks[kCells - 1]));
  ForgetDrawnRows();
}

}  // namespace sl
