// The tallies taken literally.
#include "support/literal_tallies.h"

#include <algorithm>

#include "reports/tallies.h"
#include "rules/rule_values.h"

namespace sl::test {

namespace {

// Sums wrap modulo 2^32: they are added as unsigned numbers and read back signed.
std::int32_t Add(std::int32_t a, std::int32_t b) {
  // Signed overflow would be undefined; this way 2147483647 + 1 gives -2147483648.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// Keys count by their first 8 bytes, so comparisons must use the cut spelling: "Kleinfeld" arrives
// as "Kleinfel".
std::string_view Cut8(std::string_view key) {
  return key.substr(0, std::min<std::size_t>(key.size(), 8));
}

bool IsSettlement(const Objekt& o) {
  return HasId(o, "Dorf") || HasId(o, "Stadt") || HasId(o, "Hauptsta");
}

bool CountsOne(std::string_view key) {
  return key == "Stadt" || key == "Hauptsta" || key == "Dorf";
}

std::int32_t Product16(int factor, std::int16_t anzahl) {
  // The product keeps its low 16 bits: 33 at 1000 each give -32536, not 33000.
  return static_cast<std::int16_t>(factor * anzahl);
}

std::int32_t Product32(std::int16_t anzahl, std::int32_t factor) {
  // Multiplied in 64 bits, where it always fits, then cut to the low 32.
  return static_cast<std::int32_t>(static_cast<std::int64_t>(anzahl) * factor);
}

}  // namespace

std::int32_t LiteralRuestwert(const Objekt& o) {
  const std::int16_t a = o.Anzahl;
  const std::int16_t w = o.Wert;
  std::int32_t value = 0;
  if (HasId(o, "Truppe")) {
    // At a troop factor of 2, 40 Krieger give 80 and 40 Reiter 160.
    if (HasId(o, "Krieger")) value = Product32(a, TroopFactor(w));
    if (HasId(o, "Reiter")) value = Product32(a, TroopFactor(w) + 2);
    if (HasId(o, "Heerführ"_cp)) value = Product16(1000, a);
    if (HasId(o, "Siedler")) value = Product16(2, a);
    if (HasId(o, "Gefangene")) value = Product16(2, a);
    if (HasId(o, "Sklaven")) value = a;
    if (HasId(o, "Diplomat")) value = Product16(200, a);
    if (HasId(o, "Schiffe")) value = Product32(a, ShipFactor(w));
    if (HasId(o, "Pferde")) value = Product16(2, a);
    if (HasId(o, "Zauberer")) value = Product16(500, a);
    if (HasId(o, "Spion")) value = Product16(200, a);
  }
  if (HasId(o, "Gebäude"_cp)) {
    if (HasId(o, "Dipi-Schule")) value = Product16(200, a);
    if (HasId(o, "Straße"_cp)) value = Product16(100, a);
  }
  return value;
}

std::int32_t TallySubtree(const World& world, const Spieler& spieler, std::string_view key,
                          const Objekt* list) {
  const std::string_view k = Cut8(key);
  std::int32_t sum = 0;
  for (const Objekt* node = list; node != nullptr; node = node->next) {
    const Objekt& o = *node;
    const bool owned = OwnerLabel(world, o.Besitz) == spieler.Reich;
    if (owned) {
      if (k == "Feld" && IsSettlement(o)) sum = Add(sum, o.Anzahl);
      // Each settlement is rounded before adding: two of 15 give 1 + 1 = 2, not 3.
      if (k == "Steuer" && IsSettlement(o)) sum = Add(sum, o.Anzahl / 10);
      if (k == "MGS" && HasId(o, "Truppe") && !HasId(o, "Schiffe")) {
        // Each product is cut to 16 bits before it is added: Wert 200 times Anzahl 200 gives
        // -25536.
        sum = Add(sum, static_cast<std::int16_t>(o.Wert * o.Anzahl));
      }
      if (k == "Rüstwert"_cp) sum = Add(sum, LiteralRuestwert(o));
    }
    // Settlement keys count objects, others add up Anzahl: two towns give 2, a troop of 40 Krieger
    // gives 40.
    if (HasId(o, k) && owned) sum = Add(sum, CountsOne(k) ? 1 : o.Anzahl);
    // The contents are searched whoever owns the container, since ownership is tested anew for
    // each object inside.
    sum = Add(sum, TallySubtree(world, spieler, k, o.Inhalt));
  }
  return sum;
}

std::int32_t TallyPlayer(const World& world, const Spieler& spieler, std::string_view key) {
  const std::string_view k = Cut8(key);
  std::int32_t sum = 0;
  for (int x = 1; x <= kColumns; ++x) {
    for (int y = 1; y <= kRows; ++y) {
      const Objekt& f = *world.Master.at(x, y);
      // The owner matters only for the field's own share. An owned field of Anzahl 100 holding an
      // owned Dorf of 50 gives 150 for "Feld" and 5 + 5 = 10 for "Steuer".
      if (OwnerLabel(world, f.Besitz) == spieler.Reich) {
        if (k == "Feld") sum = Add(sum, f.Anzahl);
        if (k == "Steuer") sum = Add(sum, f.Anzahl / 20);
        if (k == "Kleinfel") sum = Add(sum, 1);
      }
      sum = Add(sum, TallySubtree(world, spieler, k, f.Inhalt));
    }
  }
  return sum;
}

std::int32_t TallyMax(const World& world, std::string_view key) {
  // Starting at 0 means that no real players, or only negative tallies, give 0.
  std::int32_t best = 0;
  for (const Spieler* s = world.SpielerList; s != nullptr; s = s->next) {
    if (!IsRealPlayer(*s)) continue;
    const std::int32_t t = TallyPlayer(world, *s, key);
    if (t > best) best = t;
  }
  return best;
}

std::int32_t TallyMin(const World& world, std::string_view key) {
  bool first = true;
  std::int32_t least = 0;
  for (const Spieler* s = world.SpielerList; s != nullptr; s = s->next) {
    if (!IsRealPlayer(*s)) continue;
    const std::int32_t t = TallyPlayer(world, *s, key);
    // The first real player's tally is taken as it is; compared with the initial 0, tallies of 40
    // and 25 would give 0 instead of 25. Without real players the result stays 0.
    if (first || t < least) least = t;
    first = false;
  }
  return least;
}

}  // namespace sl::test
