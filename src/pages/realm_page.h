// The page a realm's player receives: the title with the realm, the player and the date, the
// realm's own map (terrain and political view), what each field holds on hovering or tapping,
// a legend of the colours and symbols, and the evaluation as tables (pages/evaluation.h).
#pragma once

#include <cstddef>
#include <string>

#include "pages/html.h"
#include "reports/player_report.h"
#include "world/spielfeld.h"

namespace sl::pages {

// The margin of fields around what a realm's map knows.
constexpr int kMargin = 1;

// How many Objekte of one kind on a field the field table names; the others it sums.
constexpr std::size_t kNamedOfAKind = 3;

// Appends the field table of the page: what the page tells of every field of the range of the
// realm's map, one line per field in the map's column order, its columns separated by tabs:
// the position label, the name, the terrain and the owner of the field as it looks, then for
// every kind of its direct Objekte as they look (a camouflage itself is none), in the order
// they are first met: the kind's look label, how many of them are named, how many more there
// are, the sum of those others' counts, then count, name and owner of each named one. Texts in
// UTF-8, with every character below a blank (tab and line end among them), "<", ">", "&" and
// "\" written as \u followed by four hex digits.
void AppendFieldTable(std::string& out, const World& world, const Spielfeld& spielfeld,
                      const FieldRange& range);

// The whole page; the spieler's Spielfeld is the realm's own map.
std::string RealmPage(const World& world, const Spieler& spieler, const Date& date);
// The same with the evaluation's records gathered already (with OthersBuildings::AsTheyLook),
// for the pages of many, whose text copies are made from the same records.
std::string RealmPage(const World& world, const Spieler& spieler, const Date& date,
                      const ReportFacts& facts);

}  // namespace sl::pages
