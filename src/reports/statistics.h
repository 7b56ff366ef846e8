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

// One entry of a statistics line: its label ("|Kr:"), the tally it shows and its width.
struct StatEntry {
  std::string_view label;
  TallyKey key = kKrieger;
  std::size_t width = 0;
};
// The entries of the three lines of a block, in order; a line's unused places have no label.
using StatBlock = std::array<std::array<StatEntry, 7>, 3>;
const StatBlock& StatEntries();
// The figure of an entry: the tally of its key ("|St:" adds the Hauptstadt to the Stadt).
std::int32_t StatValue(const TallyRow& row, TallyKey key);
// The maxima and the minima of every tally over the real players.
TallyRow MaximumRow(const TallyTable& table);
TallyRow MinimumRow(const TallyTable& table);

// The three lines of a player's block, of the maximum block or of the minimum block.
std::array<std::string, 3> StatLines(std::string_view title, const TallyRow& row);

// The lines of the whole file, in order: the player blocks, then maximum and minimum.
std::vector<std::string> StatisticsLines(const TallyTable& table);

// Writes Statisti.txt with the lines of the table, the same for the workbench and the tool.
StorageResult SaveStatisticsFile(const TallyTable& table);
// The same lines as a copy to read in any editor, in UTF-8 with a byte order mark, each line
// ended by a plain CR LF (Utf8TextFile).
std::string StatisticsTextCopy(const TallyTable& table);

}  // namespace sl
