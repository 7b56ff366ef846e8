// The page a realm's player receives: the title with the realm, the player and the date, the
// realm's own map (terrain and political view), what each field holds on hovering or tapping,
// a legend of the colours and symbols, and the evaluation as tables (pages/evaluation.h); once a
// turn is closed, what is new since then at the top.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "pages/html.h"
#include "reports/player_report.h"
#include "turns/changes.h"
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

// What a realm's page tells of the time since the last closed turn: the changes of the realm's
// own map as the realm is shown them (ChangesSinceTurn with the realm), or why the turn's map
// of the realm could not be read. Since turn 0: no turn is closed, and the page tells nothing.
struct NewsOfTurn {
  int since = 0;
  std::string unreadable;  // why not (UTF-8, in words); empty when the map was read
  Changes changes;
};

// The section "Neu seit Zug N" of a page: each change on a field one entry, the field's
// position (and a moved Objekt's other field) a link that taps the field on the map; "Nichts
// Neues seit Zug N" when nothing changed; why not when the turn's map could not be read. Empty
// without a closed turn.
std::string NewsSection(const NewsOfTurn& news);
// The fields the section names, by CellIndex, for the map's marks.
std::vector<bool> ChangedFields(const NewsOfTurn& news);

// The whole page; the spieler's Spielfeld is the realm's own map.
std::string RealmPage(const World& world, const Spieler& spieler, const Date& date);
// The same with the evaluation's records gathered already (with OthersBuildings::AsTheyLook),
// for the pages of many, whose text copies are made from the same records.
std::string RealmPage(const World& world, const Spieler& spieler, const Date& date,
                      const ReportFacts& facts);
// The same with what is new since the last closed turn, at the top of the page and marked on
// its map; without a closed turn the page is the one above.
std::string RealmPage(const World& world, const Spieler& spieler, const Date& date,
                      const ReportFacts& facts, const NewsOfTurn& news);

}  // namespace sl::pages
