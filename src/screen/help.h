// The boxes drawn over the map until the next key: the help of each mode (F1), its keys and
// what each does, one table per mode; and the political view's colours by owner (F2).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"
#include "world/objekt.h"
#include "world/spielfeld.h"

namespace sl {

// Line 7 of the start, until anything else is said there.
inline constexpr std::string_view kStartHint =
    "L lädt das Spiel im Ordner, F1 zeigt alle Tasten"_cp;

// The modes that have a help of their own.
enum class HelpMode { Terrain, Political, Copy, Editor };

// Which map a line of the help is about: "\" and "L" save and load the world, or in the
// player view only the player's own map.
enum class HelpFor { Both, OnWorld, OnPlayerMap };

// One line of a help: the keys, and what they do (code page 437).
struct HelpLine {
  std::string_view keys;
  std::string_view does;
  HelpFor shownFor = HelpFor::Both;
};

// The widths that fit the box on the 80 columns of the screen, and the lines it holds.
constexpr std::size_t kHelpKeysWidth = 13;
constexpr std::size_t kHelpTextWidth = 62;
constexpr std::size_t kHelpLines = 31;

// Every line of the mode's help, for either map.
std::span<const HelpLine> HelpTable(HelpMode mode);
// The lines shown with the map on screen, the world (no player) or a player's own map: the
// world's lines or the player map's, and those of both.
std::vector<HelpLine> HelpLinesFor(HelpMode mode, const Spieler* mapOf);
// The help's title, which names the mode and the map ("Hilfe: Geländeansicht, Welt").
std::string HelpTitle(const World& world, HelpMode mode, const Spieler* mapOf);

// Draws the mode's help over the map, reads one key (an extended key whole) and puts back what
// the box covered; the key does nothing else.
void ShowHelp(const World& world, HelpMode mode, const Spieler* mapOf);

// One entry of the colours by owner: the colour and what it stands for.
struct OwnerColourEntry {
  int colour = 0;
  std::string text;  // code page 437
};
// The colours of the political view: water and the unknown, the masterless, then every owner
// number of a player and every other owner of a field of the map, by number, each named by
// its realm ("3 Südmark (Carla)", "200 kein Reich").
std::vector<OwnerColourEntry> OwnerColours(const World& world, const Spielfeld& spielfeld);
// The entries that fit the box, in two columns; the last one says how many more there are when
// not all fit.
constexpr std::size_t kLegendColumnWidth = 34;
std::vector<OwnerColourEntry> LegendShown(std::vector<OwnerColourEntry> entries);
// Draws the colours by owner of the map on screen over it, reads one key and puts back what the
// box covered.
void ShowOwnerColours(const World& world, const Spieler* mapOf);

}  // namespace sl
