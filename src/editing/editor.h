// The object editor: the keys "1" to "9" and "@" acting on one Objekt of the world, the child
// editor of "3" that reaches every Objekt of a field's tree, and the names of the block of 48
// fields that a field named with a number names.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editing/change.h"
#include "editing/history.h"
#include "world/hexgrid.h"
#include "world/objekt.h"
#include "world/spielfeld.h"

namespace sl {

// Carries out the key if it is an editor command on the Objekt at the path, each change it
// makes one step of the history. The key may come back changed ("@" turns it into Return);
// the path follows the Objekt when "2" moves it. After "@" the path leads nowhere. True when
// steps were taken back or done again in the child editor (Ctrl+Z, Ctrl+Y): they may have
// changed any field of any map, and taken off the player whose map is on screen.
bool EditObjekt(World& world, History& history, ObjektPath& at, std::uint8_t& key);

// The owner an entry of the owner field names: the entry read as a number, or a realm's name or
// the start of one ("Ost" for the owner number of Ostmark); none, with the reason in code page
// 437, when it names no owner the field takes.
struct OwnerEntry {
  std::optional<std::int16_t> owner;
  std::string said;  // for line 7: the realm completed, or why the entry names no owner
};
OwnerEntry OwnerOf(const World& world, std::string_view entry);

// The field of the block at (x, y) with the index i (1..48), and the name it gets.
struct BlockName {
  int x = 0, y = 0;
  NameText name;
};
// Every field of the block at (x, y) that lies on the map, in index order: name, ".", index.
std::vector<BlockName> BlockNames(std::uint8_t x, std::uint8_t y, std::string_view name);
// Names every field of the block at (x, y) that lies on the map.
void NameBlock(std::uint8_t x, std::uint8_t y, std::string_view name, Spielfeld& spielfeld);
// 1 to 9 as 01 to 09, then the number itself.
std::string TwoDigits(int n);

}  // namespace sl
