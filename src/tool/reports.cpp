// The tool's reports and stats: the files of "!" and "R" for every realm at once or their
// copies in UTF-8 in another folder, and the statistics as text or the tallies as CSV.
#include <array>
#include <filesystem>

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "reports/player_report.h"
#include "reports/statistics.h"
#include "reports/tallies.h"
#include "screen/messages.h"
#include "storage/game_folder.h"
#include "storage/realm_files.h"
#include "tool/game.h"
#include "tool/tool.h"

namespace sl::tool {

namespace {

// The stable column names of the CSV, one per tally key, in the order of the keys.
constexpr std::array<std::string_view, kTallyKeys> kColumns = {
    "Krieger", "Reiter",     "Schiffe",   "Gefangen", "Sklaven", "Heerfuehrer", "Geld",
    "Dorf",    "Hauptstadt", "Stadt",     "Handkart", "Mine",    "Zauberer",    "Spion",
    "Feld",    "Steuer",     "Ruestwert", "Kleinfel", "MGS"};

// A CSV field: quoted when it holds a comma, a quote or a line break.
std::string Field(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

void Row(std::ostream& out, const std::string& kind, const std::string& number,
         const std::string& realm, const TallyRow& row) {
  out << kind << "," << number << "," << Field(realm);
  for (const std::int32_t value : row) out << "," << value;
  out << "\n";
}

// Names the file written, or says why it is not; the exit status so far.
int Said(const StorageResult& result, int status, std::ostream& out, std::ostream& err) {
  if (!result.ok()) {
    const int failed = Failed(result, FileAction::Write, err);
    return status != 0 ? status : failed;
  }
  out << "geschrieben: " << result.file << "\n";
  return status;
}

}  // namespace

int Reports(std::ostream& out, std::ostream& err) {
  // The reports are written into the game folder: not while a workbench holds it.
  if (const StorageResult held =
          MayWriteIntoGameFolder("Auswertungen und " + std::string(kStatisticsFileName));
      !held.ok()) {
    return Problem(err, Utf8FromCp437(FailureText(held, FileAction::Write)), kFolderHeld);
  }
  World world;
  if (const int status = LoadGame(world, err); status != 0) return status;
  // The reports are no game files: the game's files are looked at once for all of them.
  const OutputRun run;
  int status = 0;
  for (const Spieler* s = world.SpielerList; s != nullptr; s = s->next) {
    StorageResult result = RealmRefusal(world, *s);
    if (result.ok()) result = WritePlayerReport(world, *s, s->Reich.str() + ".TXT");
    status = Said(result, status, out, err);
  }
  status = Said(SaveStatisticsFile(TallyAll(world)), status, out, err);
  return status == kDone && !out.good() ? kWriteError : status;
}

int TextCopies(const std::string& folder, std::ostream& out, std::ostream& err) {
  // Nothing goes into the game folder: no workbench holding it is in the way.
  World world;
  if (const int status = LoadGame(world, err); status != 0) return status;
  if (const int status = FolderApartFromGame(folder, err); status != kDone) return status;
  const std::filesystem::path dir = NativePath(folder);
  const auto write = [&dir](const std::string& name, const std::string& bytes) {
    return WriteWholeFile(Utf8Path(dir / NativePath(name)), bytes, FileRole::Output);
  };
  // One walk of the Master for the copies of all realms and the statistics.
  const ReportSource reports = SourceOfReports(world, TallyAll(world));
  const OutputRun run;  // nothing of the game is written meanwhile
  int status = 0;
  for (const Spieler* s = world.SpielerList; s != nullptr; s = s->next) {
    StorageResult result = RealmRefusal(world, *s);
    if (result.ok()) {
      result = write(TextCopyFile(s->Reich.view()), PlayerReportTextCopy(world, *s, &reports));
    }
    status = Said(result, status, out, err);
  }
  status = Said(write(std::string(kStatisticsFileName), StatisticsTextCopy(reports.tallies)),
                status, out, err);
  return status == kDone && !out.good() ? kWriteError : status;
}

int Stats(StatsFormat format, std::ostream& out, std::ostream& err) {
  World world;
  if (const int status = LoadGame(world, err); status != 0) return status;
  const TallyTable table = TallyAll(world);
  if (format == StatsFormat::Lines) {
    for (const std::string& line : StatisticsLines(table)) out << Utf8FromCp437(line) << "\n";
    return out.good() ? kDone : kWriteError;
  }
  out << "Zeile,Nummer,Reich";
  for (const std::string_view column : kColumns) out << "," << column;
  out << "\n";
  for (std::size_t i = 0; i < table.players.size(); ++i) {
    Row(out, "Spieler", std::to_string(i + 1), Utf8FromCp437(table.players[i]->Reich.view()),
        table.rows[i]);
  }
  TallyRow maxima{};
  TallyRow minima{};
  for (int k = 0; k < kTallyKeys; ++k) {
    maxima[static_cast<std::size_t>(k)] = TableMax(table, static_cast<TallyKey>(k));
    minima[static_cast<std::size_t>(k)] = TableMin(table, static_cast<TallyKey>(k));
  }
  Row(out, "Maximum", "", "", maxima);
  Row(out, "Minimum", "", "", minima);
  return out.good() ? kDone : kWriteError;
}

}  // namespace sl::tool
