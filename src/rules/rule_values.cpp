// The rule values and population seeding.
#include "rules/rule_values.h"

#include <array>

#include "platform/random.h"
#include "platform/text.h"
#include "rules/catalogues.h"

namespace sl {

namespace {

struct TerrainRule {
  std::int16_t baseValue = 0;
  std::uint8_t height = 0;
};

constexpr std::array<TerrainRule, 16> kTerrainRules = {{
    {0, 0},     // 0 Terra Inkognita
    {0, 0},     // 1 Wasser
    {8000, 1},  // 2 Tiefland
    {5000, 1},  // 3 Tiefland-Wald
    {2000, 1},  // 4 Tiefland-Sumpf
    {2000, 1},  // 5 Tiefland-Wüste
    {5000, 2},  // 6 Hochland
    {3000, 2},  // 7 Hochland-Wald
    {1000, 2},  // 8 Hochland-Sumpf
    {1000, 2},  // 9 Hochland-Wüste
    {3000, 3},  // 10 Bergland
    {1500, 3},  // 11 Bergland-Wald
    {800, 3},   // 12 Bergland-Wüste
    {2000, 4},  // 13 Gebirge
    {1000, 4},  // 14 Gebirge-Wald
    {400, 4},   // 15 Gebirge-Wüste
}};

// A terrain number outside the table lies as low as Terra Inkognita and water: from such a
// field the copy mode reveals no more than the fields next to it.
constexpr TerrainRule kUnknownTerrain = {0, 0};

TerrainRule RuleOf(std::uint8_t terrain) {
  return terrain < kTerrainRules.size() ? kTerrainRules[terrain] : kUnknownTerrain;
}

// A product the rules form in 16 bits: it wraps into -32768..32767 before it is widened.
std::int32_t Product16(int factor, std::int16_t anzahl) {
  return static_cast<std::int16_t>(factor * anzahl);
}

// A product the rules form in 32 bits, wrapping modulo 2^32.
std::int32_t Product32(std::int16_t anzahl, std::int32_t factor) {
  return static_cast<std::int32_t>(static_cast<std::int64_t>(anzahl) * factor);
}

}  // namespace

std::int16_t TerrainBaseValue(std::uint8_t terrain) {
  return RuleOf(terrain).baseValue;
}

std::uint8_t TerrainHeight(std::uint8_t terrain) {
  return RuleOf(terrain).height;
}

std::int32_t TroopFactor(std::int16_t wert) {
  if (wert == 0) return 2;
  // The sum of 3 .. wert + 2, its upper bound formed in 16 bits; at most 536 854 525, so the
  // sum itself never wraps.
  const std::int32_t bound = static_cast<std::int16_t>(wert + 2);
  if (bound < 3) return 0;
  return bound * (bound + 1) / 2 - 3;
}

std::int32_t ShipFactor(std::int16_t wert) {
  const int b = wert / 100;
  const int k = (wert / 10) % 10;
  const int z = wert % 10;
  int v = 2 * b + k + z;
  if (5 - b > 0) v += 5 - b;
  return 5 * v;
}

std::int32_t Ruestwert(const Objekt& o) {
  const std::int16_t a = o.Anzahl;
  const std::int16_t w = o.Wert;
  // The IDs asked about are kinds of the list ("Gefangene" and "Dipi-Schule" cut to 8).
  const std::uint32_t kinds = KindsOf(o);
  const auto has = [kinds](IdKind kind) { return (kinds & kind) != 0; };
  std::int32_t value = 0;
  if (has(kKindTruppe)) {
    // Every rule whose ID the troop carries replaces the value: the last one wins.
    if (has(kKindKrieger)) value = Product32(a, TroopFactor(w));
    if (has(kKindReiter)) value = Product32(a, TroopFactor(w) + 2);
    if (has(kKindHeerfuehr)) value = Product16(1000, a);
    if (has(kKindSiedler)) value = Product16(2, a);
    if (has(kKindGefangen)) value = Product16(2, a);
    if (has(kKindSklaven)) value = a;
    if (has(kKindDiplomat)) value = Product16(200, a);
    if (has(kKindSchiffe)) value = Product32(a, ShipFactor(w));
    if (has(kKindPferde)) value = Product16(2, a);
    if (has(kKindZauberer)) value = Product16(500, a);
    if (has(kKindSpion)) value = Product16(200, a);
  }
  if (has(kKindGebaeude)) {
    if (has(kKindDipiSch)) value = Product16(200, a);
    if (has(kKindStrasse)) value = Product16(100, a);
  }
  return value;
}

std::vector<SeededField> DrawPopulations(const Spielfeld& spielfeld) {
  std::vector<SeededField> seeded;
  for (int x = 1; x <= kColumns; ++x) {
    for (int y = 1; y <= kRows; ++y) {
      const Objekt& feld = *spielfeld.at(x, y);
      if (feld.Anzahl != 0) continue;
      // One number for every such field, also where the base value is 0.
      const auto r = static_cast<int>(RandomBelow(81));
      const auto anzahl =
          static_cast<std::int16_t>(TerrainBaseValue(CatalogueNumber(feld.Typ)) / 100 * (r + 20));
      if (anzahl != 0) seeded.push_back({x, y, anzahl});
    }
  }
  return seeded;
}

void SeedPopulation(Spielfeld& spielfeld) {
  for (const SeededField& field : DrawPopulations(spielfeld)) {
    spielfeld.at(field.x, field.y)->Anzahl = field.anzahl;
  }
}

}  // namespace sl
