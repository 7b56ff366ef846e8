// The statistics.
#include <utility>

#include "reports/statistics.h"

#include "platform/screen.h"
#include "screen/messages.h"
#include "screen/shell.h"
#include "storage/map_file.h"

namespace sl {

namespace {

struct Entry {
  std::string_view label;
  TallyKey key;
  std::size_t width;
};

// "|St:" is the sum of two tallies: it is written for the key kStadt and adds kHauptstadt.
constexpr std::array<std::array<Entry, 7>, 3> kLines = {{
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

constexpr std::size_t kTitleWidth = 20;

std::int32_t Value(const TallyRow& row, TallyKey key) {
  if (key != kStadt) return row[key];
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(row[kHauptstadt]) +
                                   static_cast<std::uint32_t>(row[kStadt]));
}

// Draws the line in colour 14 and writes it, followed by carriage return, carriage return,
// line feed.
FileResult Emit(const std::string& line, int y, OutputFile& out, FileResult written) {
  SetColour(14);
  DrawText(5, y, line);
  if (!written.ok() || out.file == nullptr) return written;
  const FileResult result = WriteOutput(out, line.data(), line.size());
  return result.ok() ? WriteOutput(out, "\r\r\n", 3) : result;
}

TallyRow MaxRow(const TallyTable& table) {
  TallyRow row{};
  for (int k = 0; k < kTallyKeys; ++k)
    row[static_cast<std::size_t>(k)] = TableMax(table, static_cast<TallyKey>(k));
  return row;
}

TallyRow MinRow(const TallyTable& table) {
  TallyRow row{};
  for (int k = 0; k < kTallyKeys; ++k)
    row[static_cast<std::size_t>(k)] = TableMin(table, static_cast<TallyKey>(k));
  return row;
}

}  // namespace

std::array<std::string, 3> StatLines(std::string_view title, const TallyRow& row) {
  std::array<std::string, 3> lines;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    std::string line = n == 0 ? std::string(title) : std::string();
    line.resize(kTitleWidth, ' ');
    for (const Entry& entry : kLines[n]) {
      if (entry.label.empty()) continue;
      line += entry.label;
      line += RightAligned(Value(row, entry.key), entry.width);
    }
    lines[n] = line;
  }
  return lines;
}

std::vector<std::string> StatisticsLines(const TallyTable& table) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < table.players.size(); ++i) {
    for (const std::string& line : StatLines(table.players[i]->Reich.view(), table.rows[i])) {
      lines.push_back(line);
    }
  }
  for (const std::string& line : StatLines("Maximum", MaxRow(table))) lines.push_back(line);
  for (const std::string& line : StatLines("Minimum", MinRow(table))) lines.push_back(line);
  return lines;
}

FileResult PlayerStatLines(const TallyTable& table, std::size_t player, int y, OutputFile& out) {
  FileResult written;
  const auto lines = StatLines(table.players[player]->Reich.view(), table.rows[player]);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    written = Emit(lines[n], y + 15 * static_cast<int>(n), out, written);
  }
  return written;
}

FileResult MaxMinStatLines(const TallyTable& table, OutputFile& out) {
  FileResult written;
  const auto maxima = StatLines("Maximum", MaxRow(table));
  const auto minima = StatLines("Minimum", MinRow(table));
  for (std::size_t n = 0; n < 3; ++n)
    written = Emit(maxima[n], 15 * static_cast<int>(n), out, written);
  for (std::size_t n = 0; n < 3; ++n)
    written = Emit(minima[n], 45 + 15 * static_cast<int>(n), out, written);
  return written;
}

StorageResult SaveStatisticsFile(const TallyTable& table) {
  StorageResult result;
  result.file = FindDataFile(kStatisticsFileName);
  OutputFile out;
  FileResult written = CreateOutputFile(out, DataPath(result.file));
  for (const std::string& line : StatisticsLines(table)) {
    if (written.ok()) written = WriteOutput(out, line.data(), line.size());
    if (written.ok()) written = WriteOutput(out, "\r\r\n", 3);
  }
  if (written.ok()) written = FinishOutputFile(out);
  if (written.ok()) written = ReplaceTarget(out, Keep::Nothing);
  return Written(std::move(result), out, written);
}

void WriteStatistics(const World& world) {
  const TallyTable table = TallyAll(world);
  // The program may end during a wait (the window closed): the unfinished file then goes
  // with out, and the file of the last run stays as it was.
  OutputFile out;
  const std::string name = FindDataFile(kStatisticsFileName);
  FileResult written = CreateOutputFile(out, DataPath(name));

  ClearScreen();
  SetColour(14);
  for (std::size_t i = 0; i < table.players.size(); ++i) {
    const FileResult result = PlayerStatLines(table, i, 45 * static_cast<int>(i + 1), out);
    if (written.ok()) written = result;
  }
  WaitKey();
  ClearScreen();
  const FileResult result = MaxMinStatLines(table, out);
  if (written.ok()) written = result;
  if (written.ok()) written = FinishOutputFile(out);
  if (written.ok()) written = ReplaceTarget(out, Keep::Nothing);
  if (!written.ok()) DiscardOutputFile(out);
  WaitKey();
  ClearScreen();
  if (!written.ok()) {
    const StorageResult failure = FromFile(written, name);
    StatusLine(7, FailureText(failure, FileAction::Write));
    WaitKey();
  }
}

}  // namespace sl
