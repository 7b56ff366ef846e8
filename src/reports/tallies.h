// Tallies: per player and key, a 32-bit total over the whole Master of what the player owns
// (warriors, villages, inhabitants, money, tax, military value ...), and their maximum and
// minimum over the real players.
//
// TallyAll gives every key of every player from one walk, with the owners looked up once and
// each Objekt's keys read from the kinds of its ID list; the statistics and the player report
// use it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/text.h"
#include "world/objekt.h"
#include "world/spielfeld.h"

namespace sl {

// The keys the statistics and the report ask for, in this order.
enum TallyKey {
  kKrieger,
  kReiter,
  kSchiffe,
  kGefangen,
  kSklaven,
  kHeerfuehrer,
  kGeld,
  kDorf,
  kHauptstadt,
  kStadt,
  kHandkart,
  kMine,
  kZauberer,
  kSpion,
  kFeld,
  kSteuer,
  kRuestwert,
  kKleinfel,
  kMGS,
  kTallyKeys,
};

// The text of each key; only its first 8 characters count.
inline constexpr std::array<std::string_view, kTallyKeys> kTallyKeyText = {
    "Krieger", "Reiter",     "Schiffe",     "Gefangen", "Sklaven", "Heerführer"_cp, "Geld",
    "Dorf",    "Hauptstadt", "Stadt",       "Handkart", "Mine",    "Zauberer",      "Spion",
    "Feld",    "Steuer",     "Rüstwert"_cp, "Kleinfel", "MGS"};

// Whether a player takes part in maxima and minima: its realm is neither "Piraten" nor
// "Non-Player-Char".
bool IsRealPlayer(const Spieler& spieler);

using TallyRow = std::array<std::int32_t, kTallyKeys>;

// Every key of every player, in player-list order.
struct TallyTable {
  std::vector<const Spieler*> players;
  std::vector<TallyRow> rows;
};

TallyTable TallyAll(const World& world);
// Every key of one player, who need not be in the player list (the active player may be a
// record of the list before the last load).
TallyRow TallyFor(const World& world, const Spieler& spieler);
// The maximum (never below 0) and the minimum (0 without real players) over the real players.
std::int32_t TableMax(const TallyTable& table, TallyKey key);
std::int32_t TableMin(const TallyTable& table, TallyKey key);

}  // namespace sl
