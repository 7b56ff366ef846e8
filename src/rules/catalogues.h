// The catalogues of terrains, buildings, troops and trade goods, the value of a trade card,
// and the 15-character type label of any Objekt.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text.h"
#include "world/objekt.h"

namespace sl {

// The catalogue number of a Typ: its low 8 bits (Typ 258 is 2, Typ -1 is 255).
constexpr std::uint8_t CatalogueNumber(std::int16_t typ) {
  return static_cast<std::uint8_t>(static_cast<std::uint16_t>(typ) & 0xFFu);
}

// The name every catalogue gives a number outside its table.
inline constexpr std::string_view kUnknownName = "???";

std::string_view TerrainName(std::uint8_t number);
std::string_view BuildingName(std::uint8_t number);
std::string_view TroopName(std::uint8_t number);
std::string_view GoodName(std::uint8_t number);
// The value of one trade card of a good; 0 outside the table.
std::int16_t TradeCardValue(std::uint8_t number);

// The name of a kind: by the families of kind, with the number (and a thing's own name) of look.
std::string KindName(const Objekt& kind, const Objekt& look);
// Exactly 15 characters: the family name of the Objekt's kind, padded or cut.
Text<15> TypeLabel(const Objekt& objekt);

}  // namespace sl
