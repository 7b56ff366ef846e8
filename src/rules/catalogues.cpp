// The catalogues and the type label.
#include "rules/catalogues.h"

#include <array>
#include <string>

namespace sl {

namespace {

// Indexed by the catalogue number itself, from 0 to 15. The order must stay that of kTerrainRules
// in rule_values.cpp, or a field would show one terrain and take the base value and height of
// another.
constexpr std::array<std::string_view, 16> kTerrains = {
    "Terra Inkognita"_cp, "Wasser"_cp,         "Tiefland"_cp,     "Tiefland-Wald"_cp,
    "Tiefland-Sumpf"_cp,  "Tiefland-Wüste"_cp, "Hochland"_cp,     "Hochland-Wald"_cp,
    "Hochland-Sumpf"_cp,  "Hochland-Wüste"_cp, "Bergland"_cp,     "Bergland-Wald"_cp,
    "Bergland-Wüste"_cp,  "Gebirge"_cp,        "Gebirge-Wald"_cp, "Gebirge-Wüste"_cp};

// Numbered from 1, unlike the terrains: 1 is Hauptstadt and 6 is Forschungsinstitut. A new name
// belongs at the end, since an insertion would rename the Objekte whose Typ holds a later number.
constexpr std::array<std::string_view, 6> kBuildings = {
    "Hauptstadt"_cp, "Stadt"_cp, "Dorf"_cp, "Burg"_cp, "Dipi-Schule"_cp, "Forschungsinstitut"_cp};

constexpr std::array<std::string_view, 13> kTroops = {
    "Herrscher"_cp, "Krieger"_cp,   "Reiter"_cp,    "Schiffe"_cp,    "Sklaven"_cp,
    "Pferde"_cp,    "Gefangene"_cp, "Siedler"_cp,   "Heerführer"_cp, "Zauberer"_cp,
    "Spion"_cp,     "Diplomat"_cp,  "Archeologe"_cp};

struct Good {
  std::string_view name;
  std::int16_t cardValue = 0;
};

// Numbered from 1 as well. Name and card value share an entry, so GoodName and TradeCardValue
// cannot drift apart: number 8 is Schurwolle at 2700.
constexpr std::array<Good, 36> kGoods = {{
    {"Ocker"_cp, 3000},      {"Felle"_cp, 3000},      {"Baumwolle"_cp, 3000},
    {"Roggen"_cp, 3000},     {"Fische"_cp, 3000},     {"Käse"_cp, 3000},
    {"Körbe"_cp, 3000},      {"Schurwolle"_cp, 2700}, {"Bier"_cp, 2700},
    {"Wein"_cp, 2700},       {"Weizen"_cp, 2700},     {"Kohle"_cp, 2700},
    {"Mehl"_cp, 2700},       {"Leinen"_cp, 2700},     {"Öl"_cp, 2400},
    {"Honig"_cp, 2400},      {"Wachs"_cp, 2400},      {"Leder"_cp, 2400},
    {"Obst"_cp, 2400},       {"Tuch"_cp, 2400},       {"Kleidung"_cp, 2100},
    {"Spiritus"_cp, 2100},   {"Zucker"_cp, 2100},     {"Tee"_cp, 2100},
    {"Kunst"_cp, 2100},      {"Teppiche"_cp, 1800},   {"Salz"_cp, 1800},
    {"Kaffee"_cp, 1800},     {"Spitzen"_cp, 1800},    {"Porzellan"_cp, 1500},
    {"Seide"_cp, 1500},      {"Farben"_cp, 1500},     {"Instrumente"_cp, 1200},
    {"Rauschgift"_cp, 1200}, {"Gewürze"_cp, 900},     {"Schmuck"_cp, 600},
}};

// Numbers 1..N of a table of N names.
template <std::size_t N>
std::string_view FromOne(const std::array<std::string_view, N>& table, std::uint8_t number) {
  // The test for 0 comes first because number - 1u would otherwise wrap to a huge index.
  return (number >= 1 && number <= N) ? table[number - 1u] : kUnknownName;
}

}  // namespace

std::string_view TerrainName(std::uint8_t number) {
  return number < kTerrains.size() ? kTerrains[number] : kUnknownName;
}

std::string_view BuildingName(std::uint8_t number) {
  return FromOne(kBuildings, number);
}

std::string_view TroopName(std::uint8_t number) {
  return FromOne(kTroops, number);
}

std::string_view GoodName(std::uint8_t number) {
  return (number >= 1 && number <= kGoods.size()) ? kGoods[number - 1u].name : kUnknownName;
}

std::int16_t TradeCardValue(std::uint8_t number) {
  return (number >= 1 && number <= kGoods.size()) ? kGoods[number - 1u].cardValue : std::int16_t{0};
}

// The family comes from kind and the number from look, so an Objekt can be named after the
// appearance of another. The tests are not exclusive: with several families in the ID list, the
// last match below wins. A Truppe whose look has Typ 2 or 258 is "Krieger".
std::string KindName(const Objekt& kind, const Objekt& look) {
  const std::uint8_t t = CatalogueNumber(look.Typ);
  // An Objekt of none of the seven families gets the same label as an unknown number.
  std::string label(kUnknownName);
  // The families are kinds of the ID list, asked without a walk of it (the panel asks after
  // every key, for every child of the field).
  if (HasKind(kind, kKindFeld)) label = TerrainName(t);
  if (HasKind(kind, kKindGebaeude)) label = BuildingName(t);
  if (HasKind(kind, kKindTruppe)) label = TroopName(t);
  if (HasKind(kind, kKindHandkart)) label = GoodName(t);
  // Money has a single name, whatever its number.
  if (HasKind(kind, kKindGeld)) label = "Goldmuenzen"_cp;
  if (HasKind(kind, kKindWahlding)) label = NthId(look, 1).view();
  return label;
}

Text<15> TypeLabel(const Objekt& objekt) {
  std::string label = KindName(objekt, Appearance(objekt));
  // A Tarnung shows the digits of its own full Typ instead of a name, not cut to the low 8 bits:
  // Typ 258 gives "258".
  if (HasKind(objekt, kKindTarnung)) label = std::to_string(objekt.Typ);
  // Brings the label to exactly 15 characters: "Dorf" gets 11 blanks, "Forschungsinstitut" becomes
  // "Forschungsinsti".
  label.resize(15, ' ');
  return Text<15>(label);
}

}  // namespace sl
