// Tallies.
#include "reports/tallies.h"

#include <unordered_map>
#include <utility>

#include "rules/rule_values.h"

namespace sl {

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

// The text of every owner number, looked up once.
std::array<Text<15>, 256> OwnerLabels(const World& world) {
  std::array<Text<15>, 256> labels;
  for (int b = 0; b < 256; ++b)
    labels[static_cast<std::size_t>(b)] = OwnerLabel(world, static_cast<std::int16_t>(b));
  return labels;
}

// Which of the tally keys, and "Truppe", an ID list carries (HasId of each).
constexpr int kTruppeBit = kTallyKeys;

std::uint32_t IdBits(const Objekt& o) {
  std::uint32_t bits = 0;
  for (int k = 0; k < kTallyKeys; ++k) {
    if (HasId(o, kTallyKeyText[static_cast<std::size_t>(k)])) bits |= 1u << k;
  }
  if (HasId(o, "Truppe")) bits |= 1u << kTruppeBit;
  return bits;
}

bool Has(std::uint32_t bits, int key) {
  return (bits >> key & 1u) != 0;
}

// What one Objekt below a field adds to each key of its owner.
TallyRow Contribution(const Objekt& o, std::uint32_t bits) {
  TallyRow c{};
  const std::int32_t a = o.Anzahl;
  for (int k = 0; k < kTallyKeys; ++k) {
    if (!Has(bits, k)) continue;
    const bool one = k == kDorf || k == kStadt || k == kHauptstadt;
    c[static_cast<std::size_t>(k)] = one ? 1 : a;
  }
  const bool settlement = Has(bits, kDorf) || Has(bits, kStadt) || Has(bits, kHauptstadt);
  if (settlement) {
    c[kFeld] = Add(c[kFeld], a);
    c[kSteuer] = Add(c[kSteuer], a / 10);
  }
  if (Has(bits, kTruppeBit) && !Has(bits, kSchiffe)) {
    c[kMGS] = Add(c[kMGS], static_cast<std::int16_t>(o.Wert * o.Anzahl));
  }
  c[kRuestwert] = Add(c[kRuestwert], Ruestwert(o));
  return c;
}

}  // namespace

bool IsRealPlayer(const Spieler& spieler) {
  return spieler.Reich != "Piraten" && spieler.Reich != "Non-Player-Char";
}

std::int32_t TallySubtree(const World& world, const Spieler& spieler, std::string_view key,
                          const ChildNode* list) {
  const std::string_view k = Cut8(key);
  std::int32_t sum = 0;
  for (const ChildNode* node = list; node != nullptr; node = node->next) {
    const Objekt& o = *node->obj;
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

namespace {

// The walk of TallyAll for the given players.
TallyTable Tally(const World& world, std::vector<const Spieler*> players) {
  TallyTable table;
  table.players = std::move(players);
  table.rows.assign(table.players.size(), TallyRow{});
  if (table.players.empty()) return table;

  // For each owner number, the players it belongs to: those whose realm is its label.
  const auto labels = OwnerLabels(world);
  std::array<std::vector<std::size_t>, 256> owners;
  for (std::size_t b = 0; b < owners.size(); ++b) {
    for (std::size_t i = 0; i < table.players.size(); ++i) {
      if (labels[b] == table.players[i]->Reich) owners[b].push_back(i);
    }
  }
  // Objekte of one kind share their ID list: its keys are worked out once.
  std::unordered_map<IdList, std::uint32_t> bitsOf;
  const auto bits = [&](const Objekt& o) {
    const auto [at, fresh] = bitsOf.try_emplace(o.Ids, 0u);
    if (fresh) at->second = IdBits(o);
    return at->second;
  };

  for (int x = 1; x <= kColumns; ++x) {
    for (int y = 1; y <= kRows; ++y) {
      const Objekt& f = *world.Master.at(x, y);
      for (const std::size_t i : owners[f.Besitz]) {
        TallyRow& row = table.rows[i];
        row[kFeld] = Add(row[kFeld], f.Anzahl);
        row[kSteuer] = Add(row[kSteuer], f.Anzahl / 20);
        row[kKleinfel] = Add(row[kKleinfel], 1);
      }
      // Below the field, to every depth, through Objekte of every owner.
      ForEachBelow(f, [&](const Objekt& o) {
        const auto& ownedBy = owners[o.Besitz];
        if (ownedBy.empty()) return;
        const TallyRow c = Contribution(o, bits(o));
        for (const std::size_t i : ownedBy) {
          TallyRow& row = table.rows[i];
          for (std::size_t k = 0; k < row.size(); ++k) row[k] = Add(row[k], c[k]);
        }
      });
    }
  }
  return table;
}

}  // namespace

TallyTable TallyAll(const World& world) {
  std::vector<const Spieler*> players;
  for (const Spieler* s = world.SpielerList; s != nullptr; s = s->next) players.push_back(s);
  return Tally(world, std::move(players));
}

TallyRow TallyFor(const World& world, const Spieler& spieler) {
  return Tally(world, {&spieler}).rows.front();
}

std::int32_t TableMax(const TallyTable& table, TallyKey key) {
  std::int32_t best = 0;
  for (std::size_t i = 0; i < table.players.size(); ++i) {
    if (IsRealPlayer(*table.players[i]) && table.rows[i][key] > best) best = table.rows[i][key];
  }
  return best;
}

std::int32_t TableMin(const TallyTable& table, TallyKey key) {
  bool first = true;
  std::int32_t least = 0;
  for (std::size_t i = 0; i < table.players.size(); ++i) {
    if (!IsRealPlayer(*table.players[i])) continue;
    if (first || table.rows[i][key] < least) least = table.rows[i][key];
    first = false;
  }
  return least;
}

}  // namespace sl
