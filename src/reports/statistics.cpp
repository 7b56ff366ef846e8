// The statistics.
#include "reports/statistics.h"

#include "platform/text.h"
#include "storage/text_file.h"

namespace sl {

namespace {

// "|St:" is the sum of two tallies: it is written for the key kStadt and adds kHauptstadt.
constexpr StatBlock kLines = {{
    {{{"|Kr:", kKrieger, 6},
      {"|Re:", kReiter, 6},
      {"|Sc:", kSchiffe, 6},
      {"|Ge:", kGefangen, 6},
      {"|Sk:", kSklaven, 8},
      {"|Hf:", kHeerfuehrer, 3},
      {}}},
    {{{"|Ta:", kGeld, 6},
      {"|Do:", kDorf, 6},
      {"|St:", kStadt, 6},
      {"|Hk:", kHandkart, 6},
      {"|Mi:", kMine, 2},
      {"|Za:", kZauberer, 2},
      {"|Sp:", kSpion, 3}}},
    {{{"|Bv:", kFeld, 6},
      {"|Ei:", kSteuer, 6},
      {"|R\x81:", kRuestwert, 6},
      {"|KF:", kKleinfel, 6},
      {"|GS:", kMGS, 2},
      {},
      {}}},
}};

// The title column. The first line of a block holds the title, cut or padded to these 20
// characters, and the other two hold blanks, so the entries of the three lines start in the same
// column.
constexpr std::size_t kTitleWidth = 20;

}  // namespace

const StatBlock& StatEntries() {
  return kLines;
}

// A key other than kStadt is read straight from the row. The two town tallies are added as
// unsigned numbers because signed overflow is undefined, while this sum wraps modulo 2^32 as the
// tallies themselves do.
std::int32_t StatValue(const TallyRow& row, TallyKey key) {
  if (key != kStadt) return row[key];
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(row[kHauptstadt]) +
                                   static_cast<std::uint32_t>(row[kStadt]));
}

// Works key by key, so one row can mix figures of different players. kHauptstadt and kStadt are
// taken apart and joined later by StatValue: players with 1 + 4 and 2 + 3 towns give 2 + 4 = 6
// under "|St:".
TallyRow MaximumRow(const TallyTable& table) {
  TallyRow row{};
  for (int k = 0; k < kTallyKeys; ++k)
    row[static_cast<std::size_t>(k)] = TableMax(table, static_cast<TallyKey>(k));
  return row;
}

TallyRow MinimumRow(const TallyTable& table) {
  TallyRow row{};
  for (int k = 0; k < kTallyKeys; ++k)
    row[static_cast<std::size_t>(k)] = TableMin(table, static_cast<TallyKey>(k));
  return row;
}

std::array<std::string, 3> StatLines(std::string_view title, const TallyRow& row) {
  std::array<std::string, 3> lines;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    std::string line = n == 0 ? std::string(title) : std::string();
    line.resize(kTitleWidth, ' ');
    for (const StatEntry& entry : kLines[n]) {
      if (entry.label.empty()) continue;
      line += entry.label;
      line += RightAligned(StatValue(row, entry.key), entry.width);
    }
    lines[n] = line;
  }
  return lines;
}

std::vector<std::string> StatisticsLines(const TallyTable& table) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < table.players.size(); ++i) {
    // rows[i] belongs to players[i]. A player that IsRealPlayer turns down still gets a block here
    // and is left out of the maximum and minimum alone.
    for (const std::string& line : StatLines(table.players[i]->Reich.view(), table.rows[i])) {
      lines.push_back(line);
    }
  }
  for (const std::string& line : StatLines("Maximum", MaximumRow(table))) lines.push_back(line);
  for (const std::string& line : StatLines("Minimum", MinimumRow(table))) lines.push_back(line);
  return lines;
}

StorageResult SaveStatisticsFile(const TallyTable& table) {
  return WriteTextFile(kStatisticsFileName, StatisticsLines(table), kStatisticsLineEnd);
}

std::string StatisticsTextCopy(const TallyTable& table) {
  return Utf8TextFile(StatisticsLines(table));
}

}  // namespace sl
