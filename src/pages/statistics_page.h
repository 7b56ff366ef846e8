// The statistics for the game master as one HTML table: a row for every realm, then the maxima
// and minima over the real players, the columns those of the statistics lines, with a legend of
// their abbreviations.
#pragma once

#include <string>

#include "pages/html.h"
#include "reports/tallies.h"
#include "world/spielfeld.h"

namespace sl::pages {

std::string StatisticsPage(const TallyTable& table, const Date& date);

}  // namespace sl::pages
