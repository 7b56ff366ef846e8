// The page a realm's player receives: the title with the realm, the player and the date, the
// realm's own map (terrain and political view), what each field holds on hovering or tapping,
// a legend of the colours and symbols, and the evaluation as tables (pages/evaluation.h).
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "pages/html.h"
#include "world/spielfeld.h"

namespace sl::pages {

// The margin of fields around what a realm's map knows.
constexpr int kMargin = 1;

// What the page tells of every field of the range of the realm's map, by position label:
// position, name, terrain, owner, and the fields' direct contents as they look.
nlohmann::ordered_json FieldFacts(const World& world, const Spielfeld& spielfeld,
                                  const FieldRange& range);

// The whole page; the spieler's Spielfeld is the realm's own map.
std::string RealmPage(const World& world, const Spieler& spieler, const Date& date);

}  // namespace sl::pages
