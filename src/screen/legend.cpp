// The legend of a map picture.
#include "screen/legend.h"

#include <set>
#include <utility>

#include "rules/catalogues.h"
#include "screen/hexmap.h"

namespace sl {

namespace {

// A political swatch is framed in dark grey, so that the black of water shows on the picture.
constexpr int kSwatchFrame = 8;

// Leaves sample at its default, Field, and typ and owner at zero; for such an entry
// DrawLegendSample reads fill and frame alone.
LegendEntry Field(int fill, int frame, std::string text) {
  LegendEntry entry;
  entry.fill = fill;
  entry.frame = frame;
  entry.text = std::move(text);
  return entry;
}

std::string Owner(const World& world, std::uint8_t owner) {
  return OwnerLabel(world, owner).str();
}

// The fields of the range, columns in the outer loop, as every walk over a map.
template <class Visit>
void EachField(const Spielfeld& spielfeld, const FieldRange& range, Visit visit) {
  // Both ends of the range count, and a range whose first lies past its last visits nothing. The
  // range must lie on the map, as what at gives is dereferenced unchecked.
  for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
    for (int r = range.firstRow; r <= range.lastRow; ++r) visit(*spielfeld.at(c, r));
  }
}

void AddFieldColours(const World& world, const Spielfeld& spielfeld, MapColouring colouring,
                     const FieldRange& range, std::vector<LegendEntry>& legend) {
  if (colouring == MapColouring::Terrain) {
    // The set drops repeats and sorts by number: fields of terrain 5, 2, 5 give two entries, 2 and
    // then 5.
    std::set<std::uint8_t> terrains;
    EachField(spielfeld, range,
              [&](const Objekt& feld) { terrains.insert(CatalogueNumber(feld.Typ)); });
    for (const std::uint8_t t : terrains) {
      legend.push_back(
          Field(TerrainFillColour(t), TerrainFrameColour(t), std::string(TerrainName(t))));
    }
    return;
  }
  bool dark = false;
  bool masterless = false;
  std::set<std::uint8_t> owners;
  EachField(spielfeld, range, [&](const Objekt& feld) {
    // Tested before the owner, so a field of type 0 or 1 adds no owner to the legend even if its
    // Besitz is set.
    if (feld.Typ <= 1) {
      dark = true;
    } else if (feld.Besitz == 0) {
      masterless = true;
    } else {
      owners.insert(feld.Besitz);
    }
  });
  if (dark) {
    // Types 0 and 1 share the black swatch, so one entry names both, type 1 first.
    legend.push_back(
        Field(0, kSwatchFrame, std::string(TerrainName(1)) + ", " + std::string(TerrainName(0))));
  }
  if (masterless) legend.push_back(Field(15, kSwatchFrame, Owner(world, 0)));
  for (const std::uint8_t owner : owners) {
    // Entries go by owner number, not by colour: owners 13 and 28 get a line each although their
    // swatches look alike.
    legend.push_back(Field(OwnerColour(owner), kSwatchFrame, Owner(world, owner)));
  }
}

}  // namespace

// Walks the range twice, for the field colours and then for the symbols; the order of the
// push_back calls is the order of the legend.
std::vector<LegendEntry> MapLegend(const World& world, const Spielfeld& spielfeld,
                                   MapColouring colouring, const FieldRange& range) {
  std::vector<LegendEntry> legend;
  AddFieldColours(world, spielfeld, colouring, range, legend);

  // The symbols of a field's direct children, by what they look like (their Appearance).
  std::set<std::pair<std::int16_t, std::uint8_t>> troops;
  std::set<std::int16_t> buildings;
  EachField(spielfeld, range, [&](const Objekt& feld) {
    // Follows only the direct children; what a child itself contains gets no line.
    for (const Objekt* node = feld.Inhalt; node != nullptr; node = node->next) {
      const Objekt& a = Appearance(*node);
      // Pairs sort by type first, then owner: (3,2), (1,5), (1,2) come out as (1,2), (1,5), (3,2).
      if (HasKind(a, kKindTruppe)) troops.insert({a.Typ, a.Besitz});
      // Other building types have no symbol, so a line for them would stand beside an empty
      // sample.
      if (HasKind(a, kKindGebaeude) && a.Typ >= 1 && a.Typ <= 4) buildings.insert(a.Typ);
    }
  });
  for (const auto& [typ, owner] : troops) {
    LegendEntry entry;
    entry.sample = LegendEntry::Sample::Troop;
    entry.typ = typ;
    entry.owner = owner;
    entry.text = std::string(TroopName(CatalogueNumber(typ))) + " (" + Owner(world, owner) + ")";
    legend.push_back(entry);
  }
  for (const std::int16_t typ : buildings) {
    // The owner stays 0, since buildings are collected by type alone: the same type under two
    // owners is one line.
    LegendEntry entry;
    entry.sample = LegendEntry::Sample::Building;
    entry.typ = typ;
    entry.text = std::string(BuildingName(CatalogueNumber(typ)));
    legend.push_back(entry);
  }
  return legend;
}

// Uses the map's own drawing functions, so a sample follows any change to the look of the map. A
// new Sample value needs its case here, or nothing is drawn for it.
void DrawLegendSample(const LegendEntry& entry, std::int16_t c, std::int16_t r, std::int16_t S) {
  switch (entry.sample) {
    case LegendEntry::Sample::Field:
      DrawHex(c, r, S, static_cast<std::int16_t>(entry.fill));
      DrawHexFrame(c, r, S, static_cast<std::int16_t>(entry.frame));
      break;
    case LegendEntry::Sample::Troop:
      DrawTroopSymbol(c, r, S, entry.typ, entry.owner);
      break;
    case LegendEntry::Sample::Building:
      DrawBuildingSymbol(c, r, S, entry.typ);
      break;
  }
}

}  // namespace sl
