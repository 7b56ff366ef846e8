// The statistics: three lines of tallies for every player, then the maximum and the minimum of
// every tally over the real players, for the two screen pages and the file Statisti.txt.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "reports/tallies.h"
#include "storage/result.h"

namespace sl {

inline constexpr std::string_view kStatisticsFileName = "Statisti.txt";
// Every line of the file ends in carriage return, carriage return, line feed.
inline constexpr std::string_view kStatisticsLineEnd = "\r\r\n";

// The three lines of a player's block, of the maximum block or of the minimum block.
std::array<std::string, 3> StatLines(std::string_view title, const TallyRow& row);

// The lines of the whole file, in order: the player blocks, then maximum and minimum.
std::vector<std::string> StatisticsLines(const TallyTable& table);

// Writes Statisti.txt with the lines of the table, the same for the workbench and the tool.
StorageResult SaveStatisticsFile(const TallyTable& table);

}  // namespace sl
