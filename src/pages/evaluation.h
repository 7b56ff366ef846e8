// The evaluation on a realm's page: the report's sections as tables, each with its caption
// (the treasury, the trade cards, the realm's fields, the buildings on them, the troops and
// portable goods by field), from the same records as the report file, other realms' buildings
// as they look. Each field's position links to the field on the map; a click on a column's
// header sorts the table by it.
#pragma once

#include <string>
#include <string_view>

#include "reports/player_report.h"
#include "world/spielfeld.h"

namespace sl::pages {

// The section "auswertung" with its tables and the script that sorts them, from the report's
// records (PlayerReportFacts with OthersBuildings::AsTheyLook).
std::string EvaluationSection(const World& world, const Spieler& spieler, const ReportFacts& facts);

// The style of the evaluation's tables: the numbers' alignment, and where rows are stacked on
// a narrow screen, each cell's column label before it.
std::string EvaluationStyle();

// A label of the catalogues as a player reads it on a page: "Goldmünzen", "Archäologe"; other
// labels as they are. UTF-8 in and out.
std::string PageSpelling(std::string_view utf8);

}  // namespace sl::pages
