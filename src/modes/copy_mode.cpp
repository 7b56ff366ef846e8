// The copy mode.
#include "modes/copy_mode.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <string>
#include <utility>
#include <vector>

#include "modes/map_views.h"
#include "platform/keyboard.h"
#include "rules/catalogues.h"
#include "rules/rule_values.h"
#include "screen/hexmap.h"
#include "screen/panel.h"
#include "screen/shell.h"
#include "world/hexgrid.h"

namespace sl {

namespace {

Objekt* NewCopy() {
  Objekt* copy = AllocateObjekt();
  InitObjekt(*copy);
  return copy;
}

// Appends child at the end of the Inhalt whose last Objekt is last.
void Append(Objekt& container, Objekt*& last, Objekt& child) {
  child.next = nullptr;
  if (last != nullptr) {
    last->next = &child;
  } else {
    container.Inhalt = &child;
  }
  last = &child;
}

// The Master's field under the cursor, copied whole into a record of its own.
SwapFields::Field WholeCopy(const Spielfeld& master, int c, int r) {
  Objekt* copy = NewCopy();
  CopyFull(*master.at(c, r), *copy, nullptr);
  return {CellIndex(c, r), copy};
}

void Copy(ModeState& state, bool reveal) {
  World& world = state.world;
  Spieler& player = *world.AktiverSpieler;
  const Spielfeld& master = world.Master;
  SwapFields change{MapRef{&player}, {WholeCopy(master, state.column, state.row)}};
  const std::string where = PositionLabel(state.column, state.row);
  std::string said = "Kopiert nach " + player.Reich.str() + ": " + where;
  if (reveal) {
    const std::uint8_t height =
        TerrainHeight(CatalogueNumber(master.at(state.column, state.row)->Typ));
    const auto seen =
        RevealedFields(master, player.spielfeld, static_cast<std::uint8_t>(state.column),
                       static_cast<std::uint8_t>(state.row), height,
                       OwnershipOf(world, player.Reich.view()), CellIndex(state.column, state.row));
    change.fields.insert(change.fields.end(), seen.begin(), seen.end());
    said +=
        ", " + (seen.empty() ? std::string("kein Feld") : FieldsText(seen.size())) + " aufgedeckt";
  }
  const MapRef map = change.map;
  Record(world, state.history, "Kopie nach " + player.Reich.str() + " auf " + where, map,
         {std::move(change)});
  Say(state, std::move(said));
}

}  // namespace

void CopyFull(const Objekt& source, Objekt& dest, Objekt* parent) {
  const auto copyValues = [](const Objekt& from, Objekt& to, Objekt* container) {
    to.x = from.x;
    to.y = from.y;
    to.Typ = from.Typ;
    to.Inhalt = nullptr;
    to.parent = container;
    to.Ids = from.Ids;
    to.Anzahl = from.Anzahl;
    to.Besitz = from.Besitz;
    to.Name = from.Name;
    to.Wert = from.Wert;
  };
  copyValues(source, dest, parent);
  // Without recursion, whatever the depth; each copy joins its container once its own subtree
  // is made, as a recursion would have it. A fresh Inhalt holds each copy once: appending is
  // what AddChild would do.
  struct Open {
    const Objekt* next = nullptr;  // the next child of the source to copy
    Objekt* copy = nullptr;
    Objekt* last = nullptr;  // the last Objekt of the copy's Inhalt
  };
  std::vector<Open> open{{source.Inhalt, &dest, nullptr}};
  for (;;) {
    Open& top = open.back();
    if (top.next == nullptr) {
      Objekt* done = top.copy;
      open.pop_back();
      if (open.empty()) return;
      Append(*open.back().copy, open.back().last, *done);
      continue;
    }
    const Objekt& child = *top.next;
    top.next = top.next->next;
    Objekt* copy = NewCopy();
    copyValues(child, *copy, top.copy);
    open.push_back({child.Inhalt, copy, nullptr});
  }
}

void CopySeen(const Objekt& source, Objekt& dest, Objekt* parent, int depth, const Ownership& own) {
  dest.x = source.x;
  dest.y = source.y;
  dest.Typ = source.Typ;
  FreeSubtree(dest);  // whatever it held before goes with its whole subtree
  dest.parent = parent;
  dest.Ids = source.Ids;
  dest.Anzahl = source.Anzahl;
  dest.Wert = SeenWert(source, own);
  dest.Besitz = source.Besitz;
  dest.Name = source.Name;
  if (depth - 1 <= 0) return;
  Objekt* last = nullptr;
  for (const Objekt* node = source.Inhalt; node != nullptr; node = node->next) {
    const Objekt& child = *node;
    if (!SeenFromAfar(child, own)) continue;
    Objekt* copy = NewCopy();
    CopySeen(child, *copy, &dest, depth - 1, own);
    Append(dest, last, *copy);
  }
}

std::vector<SwapFields::Field> RevealedFields(const Spielfeld& master, const Spielfeld& target,
                                              std::uint8_t x, std::uint8_t y, std::uint8_t sight,
                                              const Ownership& own, int copied) {
  // The walk outwards visits a field once for every path that reaches it, up to 6^4 of them,
  // and its end result does not depend on the order of the visits: a field ends as the
  // depth-2 copy if any visit came with a sight at least its height, else as the depth-1 copy
  // if the player knew nothing of it when first reached, else as it was. So the walk first
  // finds the highest sight each field is reached with, and then copies each field once.
  // A field reached with some sight is walked on from only when that sight is higher than
  // any it was walked on from before: a lower one reaches nothing the higher did not.
  constexpr int kUnreached = -1;
  std::array<int, kColumns * kRows> best{};
  best.fill(kUnreached);
  std::array<bool, kColumns * kRows> unknownAtFirst{};
  const auto index = [](int cx, int cy) {
    return static_cast<std::size_t>((cx - 1) * kRows + cy - 1);
  };

  struct Visit {
    std::uint8_t x = 0, y = 0, sight = 0;
  };
  std::array<Visit, 4 * kColumns * kRows + 8> stack{};
  std::size_t top = 0;
  stack[top++] = {x, y, sight};
  std::array<int, kColumns * kRows> walkedWith{};
  walkedWith.fill(kUnreached);
  while (top > 0) {
    const Visit v = stack[--top];
    for (std::uint8_t d = 1; d <= 6; ++d) {
      const std::uint8_t nx = NeighbourX(v.x, v.y, d);
      const std::uint8_t ny = NeighbourY(v.x, v.y, d);
      if (nx == 0 || ny == 0) continue;
      const std::size_t i = index(nx, ny);
      const std::uint8_t h = TerrainHeight(CatalogueNumber(master.at(nx, ny)->Typ));
      if (best[i] == kUnreached) {
        const Objekt& known =
            static_cast<int>(i) == copied ? *master.at(nx, ny) : *target.at(nx, ny);
        unknownAtFirst[i] = known.Typ == 0;
      }
      if (v.sight > best[i]) best[i] = v.sight;
      if (h < v.sight && v.sight - 1 > walkedWith[i]) {
        walkedWith[i] = v.sight - 1;
        stack[top++] = {nx, ny, static_cast<std::uint8_t>(v.sight - 1)};
      }
    }
  }
  std::vector<SwapFields::Field> fields;
  for (int cx = 1; cx <= kColumns; ++cx) {
    for (int cy = 1; cy <= kRows; ++cy) {
      const std::size_t i = index(cx, cy);
      if (best[i] == kUnreached) continue;
      const Objekt& m = *master.at(cx, cy);
      const std::uint8_t h = TerrainHeight(CatalogueNumber(m.Typ));
      // The reached field is copied anew over whatever it held: a record of its own.
      const int depth = h <= best[i] ? 2 : unknownAtFirst[i] ? 1 : 0;
      if (depth == 0) continue;
      Objekt* copy = NewCopy();
      CopySeen(m, *copy, nullptr, depth, own);
      fields.push_back({static_cast<std::uint16_t>(i), copy});
    }
  }
  return fields;
}

void RevealAround(const Spielfeld& master, Spielfeld& target, std::uint8_t x, std::uint8_t y,
                  std::uint8_t sight, const Ownership& own) {
  for (SwapFields::Field& field : RevealedFields(master, target, x, y, sight, own)) {
    std::swap(target.cells[field.cell], field.feld);
    Touched(target, field.cell);
    FreeSubtree(*field.feld);
    ReleaseObjekt(field.feld);
  }
}

std::uint8_t CopyMode(World& world, History& history, ModeMemory& memory, std::int16_t S,
                      MapRef shown) {
  return RunCursorMode(world, history, memory, CursorMode::Copy, S, shown);
}

void CopyAndRevealCommand(ModeState& state) {
  Copy(state, true);
}

void CopyFieldCommand(ModeState& state) {
  Copy(state, false);
}

void RevealAllCommand(ModeState& state) {
  World& world = state.world;
  Spieler& player = *world.AktiverSpieler;
  const Ownership own = OwnershipOf(world, player.Reich.view());
  const std::vector<MapPosition> from = FieldsWithOwnObjekte(world, own);
  if (from.empty()) {
    return Say(state, player.Reich.str() + " besitzt nichts im Master: nichts aufgedeckt");
  }
  // A Return on each of the fields, one after the other, each on the player's map as the one
  // before left it; made as one step in the end, from the map as it was.
  Spielfeld& target = player.spielfeld;
  std::vector<SwapFields::Field> fields;
  for (const MapPosition& at : from) {
    std::vector<SwapFields::Field> these{WholeCopy(world.Master, at.x, at.y)};
    const std::uint8_t height = TerrainHeight(CatalogueNumber(world.Master.at(at.x, at.y)->Typ));
    for (const SwapFields::Field& seen :
         RevealedFields(world.Master, target, static_cast<std::uint8_t>(at.x),
                        static_cast<std::uint8_t>(at.y), height, own, CellIndex(at.x, at.y))) {
      these.push_back(seen);
    }
    for (SwapFields::Field& field : these) {
      std::swap(target.cells[field.cell], field.feld);
      fields.push_back(field);
    }
  }
  for (std::size_t i = fields.size(); i-- > 0;) {
    std::swap(target.cells[fields[i].cell], fields[i].feld);
  }
  std::vector<bool> revealed(target.cells.size(), false);
  for (const SwapFields::Field& field : fields) revealed[field.cell] = true;
  const auto count = std::count(revealed.begin(), revealed.end(), true);
  Record(world, state.history, std::string("Aufdecken für "_cp) + player.Reich.str(),
         MapRef{&player}, {SwapFields{MapRef{&player}, std::move(fields)}});
  const std::size_t origins = from.size();
  Say(state, FieldsText(static_cast<std::size_t>(count)) + " aufgedeckt, von " +
                 std::to_string(origins) + (origins == 1 ? " Feld" : " Feldern") + " aus");
}

std::vector<MapPosition> FieldsWithOwnObjekte(const World& world, const Ownership& own) {
  std::vector<MapPosition> fields;
  for (int x = 1; x <= kColumns; ++x) {
    for (int y = 1; y <= kRows; ++y) {
      const Objekt& feld = *world.Master.at(x, y);
      bool owned = own(feld);
      if (!owned) ForEachBelow(feld, [&](const Objekt& o) { owned = owned || own(o); });
      if (owned) fields.push_back({x, y});
    }
  }
  return fields;
}

}  // namespace sl
