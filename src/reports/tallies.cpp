// Tallies.
#include "reports/tallies.h"

#include <unordered_map>
#include <utility>

#include "rules/ownership.h"
#include "rules/rule_values.h"

namespace sl {

namespace {

// Sums wrap modulo 2^32: they are added as unsigned numbers and read back signed.
std::int32_t Add(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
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

namespace {

// The walk of TallyAll for the given players.
TallyTable Tally(const World& world, std::vector<const Spieler*> players) {
  TallyTable table;
  table.players = std::move(players);
  table.rows.assign(table.players.size(), TallyRow{});
  if (table.players.empty()) return table;

  // For each owner number, the players it belongs to.
  std::array<std::vector<std::size_t>, 256> owners;
  for (std::size_t i = 0; i < table.players.size(); ++i) {
    const Ownership own = OwnershipOf(world, table.players[i]->Reich.view());
    for (std::size_t b = 0; b < owners.size(); ++b) {
      if (own.owned[b]) owners[b].push_back(i);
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
