// Tallies.
#include "reports/tallies.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "rules/ownership.h"
#include "rules/rule_values.h"

namespace sl {

namespace {

// Sums wrap modulo 2^32: they are added as unsigned numbers and read back signed.
std::int32_t Add(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// The kind of each key's ID, in the order of the keys: a tally asks the list's kinds, worked out
// when the list was built, and never compares a text.
constexpr std::array<IdKind, kTallyKeys> kKeyKind = {
    kKindKrieger,   kKindReiter,    kKindSchiffe,  kKindGefangen, kKindSklaven,
    kKindHeerfuehr, kKindGeld,      kKindDorf,     kKindHauptsta, kKindStadt,
    kKindHandkart,  kKindMine,      kKindZauberer, kKindSpion,    kKindFeld,
    kKindSteuer,    kKindRuestwert, kKindKleinfel, kKindMGS};

// Each key's kind stands for the key's text cut to 8 characters, as HasId cuts it.
constexpr bool KindsNameTheKeys() {
  for (std::size_t k = 0; k < kTallyKeys; ++k) {
    const std::string_view key =
        kTallyKeyText[k].substr(0, std::min<std::size_t>(kTallyKeyText[k].size(), 8));
    bool named = false;
    for (const KindId& id : kKindIds) named = named || (id.kind == kKeyKind[k] && id.id == key);
    if (!named) return false;
  }
  return true;
}
static_assert(KindsNameTheKeys(), "a tally key without the kind of its ID");

// The keys whose IDs the kinds name, one bit for each key, looked up a byte of the kinds at a
// time.
constexpr auto kKeysOfByte = [] {
  std::array<std::array<std::uint32_t, 256>, 4> keys{};
  for (std::size_t b = 0; b < keys.size(); ++b) {
    for (std::uint32_t v = 0; v < 256; ++v) {
      for (std::size_t k = 0; k < kTallyKeys; ++k) {
        if (((v << (8 * b)) & kKeyKind[k]) != 0) keys[b][v] |= 1u << k;
      }
    }
  }
  return keys;
}();

std::uint32_t KeysOf(std::uint32_t kinds) {
  return kKeysOfByte[0][kinds & 0xFFu] | kKeysOfByte[1][(kinds >> 8) & 0xFFu] |
         kKeysOfByte[2][(kinds >> 16) & 0xFFu] | kKeysOfByte[3][kinds >> 24];
}

// What one Objekt below a field adds to the keys of each of its owners, worked out once.
struct Contribution {
  std::uint32_t kinds = 0;
  std::uint32_t keys = 0;  // KeysOf(kinds)
  std::int32_t anzahl = 0;
  std::int32_t ruestwert = 0;
};

Contribution ContributionOf(const Objekt& o) {
  const std::uint32_t kinds = KindsOf(o);
  return {kinds, KeysOf(kinds), o.Anzahl, Ruestwert(o)};
}

void AddTo(TallyRow& row, const Contribution& c, const Objekt& o) {
  const std::int32_t a = c.anzahl;
  for (std::uint32_t keys = c.keys; keys != 0; keys &= keys - 1) {
    const auto k = static_cast<std::size_t>(std::countr_zero(keys));
    const bool one = k == kDorf || k == kStadt || k == kHauptstadt;
    row[k] = Add(row[k], one ? 1 : a);
  }
  if ((c.kinds & (kKindDorf | kKindStadt | kKindHauptsta)) != 0) {
    row[kFeld] = Add(row[kFeld], a);
    row[kSteuer] = Add(row[kSteuer], a / 10);
  }
  if ((c.kinds & kKindTruppe) != 0 && (c.kinds & kKindSchiffe) == 0) {
    row[kMGS] = Add(row[kMGS], static_cast<std::int16_t>(o.Wert * o.Anzahl));
  }
  row[kRuestwert] = Add(row[kRuestwert], c.ruestwert);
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
        const Contribution c = ContributionOf(o);
        for (const std::size_t i : ownedBy) AddTo(table.rows[i], c, o);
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
