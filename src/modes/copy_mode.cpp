// The copy mode.
#include "modes/copy_mode.h"

#include <array>
#include <cassert>

#include "editing/editor.h"
#include "modes/map_views.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "rules/catalogues.h"
#include "rules/rule_values.h"
#include "screen/hexmap.h"
#include "screen/panel.h"
#include "screen/shell.h"

namespace sl {

namespace {

// Whether an Objekt is the active player's own: the label of its owner is the player's realm.
bool OwnedByActivePlayer(const Objekt& objekt) {
  assert(world.AktiverSpieler != nullptr && "the copy mode needs an active player");
  return OwnerLabel(objekt.Besitz) == world.AktiverSpieler->Reich;
}

Objekt* NewCopy() {
  Objekt* copy = AllocateObjekt();
  InitObjekt(*copy);
  return copy;
}

// Appends child at the end of the Inhalt whose last node is last.
void Append(Objekt& container, ChildNode*& last, Objekt& child) {
  auto* node = StoreNew<ChildNode>();
  node->obj = &child;
  if (last != nullptr) {
    last->next = node;
  } else {
    container.Inhalt = node;
  }
  last = node;
}

// The field under the cursor, copied whole into the target in a record of its own.
void CopyCursorField(const Spielfeld& master, Spielfeld& target, int c, int r) {
  Objekt*& cell = target.at(c, r);
  if (cell != nullptr) {
    FreeSubtree(*cell);
    ReleaseObjekt(cell);
  }
  cell = NewCopy();
  CopyFull(*master.at(c, r), *cell, nullptr);
}

bool EndsCopyMode(const ViewKey& key) {
  switch (key.key) {
    case kEsc:
    case '\\':
    case 'S':
    case 'T':
      return true;
    case 'P':
      return !key.extended;
    default:
      return false;
  }
}

}  // namespace

void CopyFull(const Objekt& source, Objekt& dest, Objekt* parent) {
  dest.x = source.x;
  dest.y = source.y;
  dest.Typ = source.Typ;
  dest.Inhalt = nullptr;
  dest.parent = parent;
  dest.Ids = source.Ids;
  dest.Anzahl = source.Anzahl;
  dest.Besitz = source.Besitz;
  dest.Name = source.Name;
  dest.Wert = source.Wert;
  ChildNode* last = nullptr;
  for (const ChildNode* node = source.Inhalt; node != nullptr; node = node->next) {
    Objekt* copy = NewCopy();
    CopyFull(*node->obj, *copy, &dest);
    // A fresh Inhalt holds each copy once: appending is what AddChild would do.
    Append(dest, last, *copy);
  }
}

void CopySeen(const Objekt& source, Objekt& dest, Objekt* parent, int depth) {
  dest.x = source.x;
  dest.y = source.y;
  dest.Typ = source.Typ;
  FreeSubtree(dest);  // whatever it held before goes with its whole subtree
  dest.parent = parent;
  dest.Ids = source.Ids;
  dest.Anzahl = source.Anzahl;
  const bool own = OwnedByActivePlayer(source);
  dest.Wert = own ? source.Wert : std::int16_t{0};
  dest.Besitz = source.Besitz;
  dest.Name = source.Name;
  if (depth - 1 <= 0) return;
  ChildNode* last = nullptr;
  for (const ChildNode* node = source.Inhalt; node != nullptr; node = node->next) {
    const Objekt& child = *node->obj;
    if (HasId(child, "Person") && !OwnedByActivePlayer(child)) continue;
    Objekt* copy = NewCopy();
    CopySeen(child, *copy, &dest, depth - 1);
    Append(dest, last, *copy);
  }
}

void RevealAround(const Spielfeld& master, Spielfeld& target, std::uint8_t x, std::uint8_t y,
                  std::uint8_t sight) {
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
    std::uint8_t x, y, sight;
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
      if (best[i] == kUnreached) unknownAtFirst[i] = target.at(nx, ny)->Typ == 0;
      if (v.sight > best[i]) best[i] = v.sight;
      if (h < v.sight && v.sight - 1 > walkedWith[i]) {
        walkedWith[i] = v.sight - 1;
        stack[top++] = {nx, ny, static_cast<std::uint8_t>(v.sight - 1)};
      }
    }
  }
  for (int cx = 1; cx <= kColumns; ++cx) {
    for (int cy = 1; cy <= kRows; ++cy) {
      const std::size_t i = index(cx, cy);
      if (best[i] == kUnreached) continue;
      const Objekt& m = *master.at(cx, cy);
      Objekt& p = *target.at(cx, cy);
      const std::uint8_t h = TerrainHeight(CatalogueNumber(m.Typ));
      if (h <= best[i]) {
        CopySeen(m, p, nullptr, 2);
      } else if (unknownAtFirst[i]) {
        CopySeen(m, p, nullptr, 1);
      }
    }
  }
}

std::uint8_t CopyMode(std::int16_t S, Spielfeld& shown, const Spielfeld& master,
                      Spielfeld& target) {
  std::int16_t column = kStartColumn;
  std::int16_t row = kStartRow;
  for (;;) {
    DrawHex(column, row, S, 15);
    ShowObjekt(*master.at(column, row));
    StatusLine(6, "Copy-Mode: Master -> " + world.AktiverSpieler->Reich.str());
    StatusLine(7, "Feld kopieren mit <Return>");
    const ViewKey key = ReadViewKey();
    DrawTerrainCell(shown, column, row, S);
    MoveCursor(key, column, row);
    if (key.key == kReturn || key.key == 'F') {
      CopyCursorField(master, target, column, row);
      if (key.key == kReturn) {
        const std::uint8_t height = TerrainHeight(CatalogueNumber(master.at(column, row)->Typ));
        RevealAround(master, target, static_cast<std::uint8_t>(column),
                     static_cast<std::uint8_t>(row), height);
      }
    }
    if (EndsCopyMode(key)) return key.key;
  }
}

}  // namespace sl
