// The Spielfeld grid, the players and the world-wide state.
#include "world/spielfeld.h"

#include <algorithm>

#include <string>

#include "platform/memory.h"
#include "platform/text.h"

namespace sl {

// Players are numbered from 1 by their place in SpielerList. With three players, 3 gives the third
// one's Reich, while 4 runs off the list and comes back as the text "4".
Text<15> OwnerLabel(const World& world, std::int16_t n) {
  if (n == 0) return Text<15>("herrenlos"_cp);
  const Spieler* spieler = world.SpielerList;
  for (int step = 1; step < n && spieler != nullptr; ++step) spieler = spieler->next;
  if (spieler != nullptr) return spieler->Reich;
  return Text<15>(std::to_string(n));
}

// Unlike OwnerLabel, a number past the end falls back to the first player, so the answer is null
// only when the list is empty.
Spieler* SpielerByNumber(const World& world, std::int16_t n) {
  Spieler* spieler = world.SpielerList;
  for (int step = 1; step < n && spieler != nullptr; ++step) spieler = spieler->next;
  return spieler != nullptr ? spieler : world.SpielerList;
}

// Overwrites the cells without releasing what they held; a grid still owning its fields must go
// through ReleaseFields first.
void NewSpielfeld(World& world, Spielfeld& spielfeld) {
  for (int x = 1; x <= kColumns; ++x) {
    for (int y = 1; y <= kRows; ++y) {
      Objekt* feld = AllocateObjekt();
      InitObjekt(*feld);
      feld->Typ = 0;
      // The first field makes the pool entry for "Feld|"; the later ones find it by that key and
      // share its list.
      AddId(world.pool, *feld, "Feld"_cp);
      feld->x = static_cast<std::uint8_t>(x);
      feld->y = static_cast<std::uint8_t>(y);
      spielfeld.at(x, y) = feld;
    }
  }
  TouchedAll(spielfeld);
}

// Drops the references without releasing players or fields. The pool is emptied before the first
// AddId, or the new lists would lose their entries again.
void ResetWorld(World& world) {
  EmptyIdListPool(world.pool);
  world.AktiverSpieler = nullptr;
  world.Sentinel = nullptr;
  world.SpielerList = nullptr;

  world.Sentinel = AllocateObjekt();
  InitObjekt(*world.Sentinel);
  AddId(world.pool, *world.Sentinel, "0Objekt"_cp);
  world.Sentinel->Name = "0Objekt"_cp;

  NewSpielfeld(world, world.Master);
  world.masterFromFolder = false;
}

Spieler* AllocateSpieler() {
  return StoreNew<Spieler>();
}

// The subtree goes first, because ReleaseObjekt gives back just the one record. ID lists stay
// behind for SweepIdLists.
void ReleaseFields(Spielfeld& spielfeld) {
  for (Objekt*& feld : spielfeld.cells) {
    if (feld == nullptr) continue;
    FreeSubtree(*feld);
    ReleaseObjekt(feld);
    feld = nullptr;
  }
}

// Does not unlink the player: it must be out of SpielerList, and not be AktiverSpieler,
// beforehand.
void ReleaseSpieler(Spieler* spieler) {
  ReleaseFields(spieler->spielfeld);
  StoreDelete(spieler);
}

void MarkLists(const Spielfeld& spielfeld, LivingLists& living) {
  for (const Objekt* feld : spielfeld.cells) {
    if (feld != nullptr) MarkLists(*feld, living);
  }
}

// A list missed here would be given back by SweepIdLists while an Objekt still points to it.
void MarkLists(const World& world, LivingLists& living) {
  MarkLists(world.Master, living);
  for (const Spieler* s = world.SpielerList; s != nullptr; s = s->next) {
    MarkLists(s->spielfeld, living);
  }
  // If this player also stands in SpielerList, marking him twice is harmless, as living is a set.
  if (world.AktiverSpieler != nullptr) MarkLists(world.AktiverSpieler->spielfeld, living);
  if (world.Sentinel != nullptr) MarkLists(*world.Sentinel, living);
}

// The player must not be in the list already: appending the last one again would link him to
// himself.
void AppendSpieler(World& world, Spieler& spieler) {
  spieler.next = nullptr;
  if (world.SpielerList == nullptr) {
    world.SpielerList = &spieler;
    return;
  }
  Spieler* last = world.SpielerList;
  while (last->next != nullptr) last = last->next;
  last->next = &spieler;
}

// The caller takes over the player; the numbers of the others stay as they were.
Spieler* RemoveLastSpieler(World& world) {
  Spieler** link = &world.SpielerList;
  if (*link == nullptr) return nullptr;
  while ((*link)->next != nullptr) link = &(*link)->next;
  Spieler* last = *link;
  *link = nullptr;
  return last;
}

FieldRange KnownFields(const Spielfeld& spielfeld, int margin) {
  // Starts inside out, so that the first known field sets all four bounds; lastColumn still 0
  // means none was found.
  FieldRange known{kColumns + 1, 0, kRows + 1, 0};
  for (int x = 1; x <= kColumns; ++x) {
    for (int y = 1; y <= kRows; ++y) {
      const Objekt* feld = spielfeld.at(x, y);
      if (feld == nullptr || feld->Typ == 0) continue;
      known.firstColumn = std::min(known.firstColumn, x);
      known.lastColumn = std::max(known.lastColumn, x);
      known.firstRow = std::min(known.firstRow, y);
      known.lastRow = std::max(known.lastRow, y);
    }
  }
  if (known.lastColumn == 0) return {};
  // Clamped to the map: first column 2 with margin 3 gives 1, not -1.
  return {std::max(1, known.firstColumn - margin), std::min(kColumns, known.lastColumn + margin),
          std::max(1, known.firstRow - margin), std::min(kRows, known.lastRow + margin)};
}

std::vector<int> RealmsNamed(const World& world, std::string_view start) {
  const auto folded = [](std::string_view text) {
    std::string out;
    for (const char c : text)
      out.push_back(static_cast<char>(FoldForSearch(static_cast<std::uint8_t>(c))));
    return out;
  };
  const std::string wanted = folded(start);
  std::vector<int> same;
  std::vector<int> beginning;
  int number = 0;
  for (const Spieler* s = world.SpielerList; s != nullptr; s = s->next) {
    ++number;
    const std::string reich = folded(s->Reich.view());
    if (reich == wanted) same.push_back(number);
    if (reich.starts_with(wanted)) beginning.push_back(number);
  }
  // Exact names win over beginnings: "Nord" with realms Nordmark and Nord gives only 2, but "Nor"
  // gives 1 and 2.
  return same.empty() ? beginning : same;
}

int PlayerCount(const World& world) {
  int count = 0;
  for (const Spieler* s = world.SpielerList; s != nullptr; s = s->next) ++count;
  return count;
}

}  // namespace sl
