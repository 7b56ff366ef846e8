// The tallies taken literally.
#include "support/literal_tallies.h"

#include <algorithm>

#include "reports/tallies.h"
#include "rules/rule_values.h"

namespace sl::test {

namespace {

// Sums wrap modulo 2^32: they are added as unsigned numbers and read back signed.
std::int32_t Add(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::string_view Cut8(std::string_view key) {
  return key.substr(0, std::min<std::size_t>(key.size(), 8));
}

bool IsSettlement(const Objekt& o) {
  return HasId(o, "Dorf") || HasId(o, "Stadt") || HasId(o, "Hauptsta");
}

bool CountsOne(std::string_view key) {
  return key == "Stadt" || key == "Hauptsta" || key == "Dorf";
}

}  // namespace

std::int32_t TallySubtree(const World& world, const Spieler& spieler, std::string_view key,
                          const Objekt* list) {
  const std::string_view k = Cut8(key);
  std::int32_t sum = 0;
  for (const Objekt* node = list; node != nullptr; node = node->next) {
    const Objekt& o = *node;
    const bool owned = OwnerLabel(world, o.Besitz) == spieler.Reich;
    if (owned) {
      if (k == "Feld" && IsSettlement(o)) sum = Add(sum, o.Anzahl);
      if (k == "Steuer" && IsSettlement(o)) sum = Add(sum, o.Anzahl / 10);
      if (k == "MGS" && HasId(o, "Truppe") && !HasId(o, "Schiffe")) {
        sum = Add(sum, static_cast<std::int16_t>(o.Wert * o.Anzahl));
      }
      if (k == "Rüstwert"_cp) sum = Add(sum, Ruestwert(o));
    }
    if (HasId(o, k) && owned) sum = Add(sum, CountsOne(k) ? 1 : o.Anzahl);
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
    if (first || t < least) least = t;
    first = false;
  }
  return least;
}

}  // namespace sl::test
