// The statistics: three lines of tallies for every player on a first screen page, the maximum
// and minimum of every tally over the real players on a second, and the same lines in the file
// Statisti.txt.
#pragma once

#include <array>
#include <string>

#include "platform/files.h"
#include "reports/tallies.h"
#include "storage/map_file.h"

namespace sl {

inline constexpr std::string_view kStatisticsFileName = "Statisti.txt";

// The three lines of a player's block, of the maximum block or of the minimum block.
std::array<std::string, 3> StatLines(std::string_view title, const TallyRow& row);

// The lines of the whole file, in order: the player blocks, then maximum and minimum.
std::vector<std::string> StatisticsLines(const TallyTable& table);

// Draws a player's three lines at x 5 and y, y + 15, y + 30 and writes them to the file.
FileResult PlayerStatLines(const TallyTable& table, std::size_t player, int y, OutputFile& out);
// Draws and writes the maximum lines at y 0, 15, 30 and the minimum lines at y 45, 60, 75.
FileResult MaxMinStatLines(const TallyTable& table, OutputFile& out);

// Writes Statisti.txt with the lines of the table, as the key "R" writes it, without the screen.
StorageResult SaveStatisticsFile(const TallyTable& table);

// The key "R": both pages, each waiting for Return or Esc, and the file; leaves the screen
// cleared. A file that cannot be written is named on line 7 afterwards; nothing else is lost.
void WriteStatistics(const World& world);

}  // namespace sl
