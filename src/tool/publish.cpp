// The tool's publish: for every realm that has a map one page to mail to its player (once a
// turn is closed, with what is new on the realm's map since then), beside it the realm's
// evaluation as a text copy, an index of them for the game master, and on request the
// statistics page.
#include <filesystem>
#include <future>
#include <string>
#include <utility>

#include "pages/index_page.h"
#include "pages/realm_page.h"
#include "pages/statistics_page.h"
#include "pages/svg_map.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "reports/player_report.h"
#include "reports/tallies.h"
#include "screen/messages.h"
#include "storage/game_folder.h"
#include "storage/map_file.h"
#include "storage/realm_files.h"
#include "tool/game.h"
#include "tool/tool.h"
#include "turns/changes.h"
#include "turns/turns.h"

namespace sl::tool {

namespace {

// The pages are written on a second thread while the next realm's are made: one file at a
// time, in order, each whole and never over a game file. Before anything else is said, the
// file on its way is waited for and named (or its failure told), so that the terminal reads as
// if each file were written where it is made.
struct Writer {
  std::filesystem::path folder;
  std::future<StorageResult> pending;
  std::string pendingPath;
};

// Says how the file on its way ended; the exit status.
int Settle(Writer& writer, std::ostream& out, std::ostream& err) {
  if (!writer.pending.valid()) return kDone;
  const StorageResult written = writer.pending.get();
  if (!written.ok()) return Failed(written, FileAction::Write, err);
  out << "geschrieben: " << writer.pendingPath << "\n";
  return kDone;
}

// Sends one file (a page, a text copy) on its way, once the one before it has ended well; the
// exit status of that one.
int WritePage(Writer& writer, const std::string& name, std::string page, std::ostream& out,
              std::ostream& err) {
  if (const int status = Settle(writer, out, err); status != kDone) return status;
  writer.pendingPath = Utf8Path(writer.folder / NativePath(name));
  writer.pending = std::async(
      std::launch::async,
      [](const std::string& path, const std::string& bytes) {
        return WriteWholeFile(path, bytes, FileRole::Output);
      },
      writer.pendingPath, std::move(page));
  return kDone;
}

}  // namespace

int Publish(const std::string& folder, const std::string& date, bool statistics, std::ostream& out,
            std::ostream& err) {
  const std::optional<pages::Date> day = date.empty() ? pages::Today() : pages::ParseDate(date);
  if (!day) return Problem(err, "kein Datum der Form JJJJ-MM-TT: " + date, kUnusable);
  World world;
  if (const int status = LoadGame(world, err); status != kDone) return status;
  if (const int status = FolderApartFromGame(folder, err); status != kDone) return status;
  // Nothing of the game is written meanwhile: its files are looked at once for all pages.
  const OutputRun run;
  Writer writer{NativePath(folder), {}, {}};
  // One walk of the Master for the evaluations of all realms and the statistics.
  const ReportSource reports = SourceOfReports(world, TallyAll(world));
  std::vector<pages::IndexEntry> entries;
  // What is new since the last closed turn goes on every page; without one, nothing does.
  KeptTurn turn;
  const bool sinceTurn = FindTurn(LastClosedTurn(), turn);
  for (Spieler* s = world.SpielerList; s != nullptr; s = s->next) {
    pages::IndexEntry entry;
    entry.reich = Utf8FromCp437(s->Reich.view());
    entry.player = Utf8FromCp437(s->Name.view());
    StorageResult result = RealmRefusal(world, *s);
    // The evaluation needs no map of the realm: every realm that can name a file has it. Its
    // records are gathered once for the text copy and the page.
    ReportFacts facts;
    if (result.ok()) {
      facts = PlayerReportFacts(world, *s, OthersBuildings::AsTheyLook, reports);
      entry.text = TextCopyFile(s->Reich.view());
      if (const int status =
              WritePage(writer, entry.text, PlayerReportTextCopy(world, *s, facts), out, err);
          status != kDone) {
        return status;
      }
    }
    const std::string page = result.ok() ? pages::RealmPageFile(entry.reich, entry.why) : "";
    if (result.ok() && entry.why.empty()) result = LoadMap(world, s->Reich.view(), s->spielfeld);
    // A realm that has not been shown anything yet has no map: its page is left out. The
    // terminal gets the file's error with its number, the index the words.
    if (!result.ok() || !entry.why.empty()) {
      if (const int status = Settle(writer, out, err); status != kDone) return status;
    }
    if (!result.ok()) {
      Problem(err,
              "keine Seite für " + entry.reich + ": " +
                  Utf8FromCp437(FailureText(result, FileAction::Load)),
              kDone);
      entry.why = pages::WhyNoPage(result);
    } else if (!entry.why.empty()) {
      Problem(err, "keine Seite für " + entry.reich + ": " + entry.why, kDone);
    }
    if (!entry.why.empty()) {
      entries.push_back(entry);
      continue;
    }
    entry.file = page;
    pages::NewsOfTurn news;
    if (sinceTurn) {
      // The turn's map of the realm is in memory only for this comparison.
      ChangesSince since = ChangesSinceTurn(world, turn, s);
      news.since = turn.number;
      if (since.result.ok()) {
        news.changes = std::move(since.changes);
      } else {
        if (const int status = Settle(writer, out, err); status != kDone) return status;
        Problem(err,
                "auf der Seite für " + entry.reich + " fehlt, was seit Zug " +
                    std::to_string(turn.number) +
                    " neu ist: " + Utf8FromCp437(FailureText(since.result, FileAction::Load)),
                kDone);
        news.unreadable = pages::WhyNoPage(since.result);
      }
    }
    const int status =
        WritePage(writer, entry.file, pages::RealmPage(world, *s, *day, facts, news), out, err);
    entry.picture = pages::SvgMapPicture(s->spielfeld, KnownFields(s->spielfeld, pages::kMargin));
    // One realm's map in memory at a time: the next one is loaded only after this one is gone.
    ReleaseFields(s->spielfeld);
    if (status != kDone) return status;
    entries.push_back(entry);
  }
  if (statistics) {
    if (const int status = WritePage(writer, std::string(pages::kStatisticsPageFile),
                                     pages::StatisticsPage(reports.tallies, *day), out, err);
        status != kDone) {
      return status;
    }
  }
  if (const int status = WritePage(writer, std::string(pages::kIndexFile),
                                   pages::IndexPage(entries, statistics, *day), out, err);
      status != kDone) {
    return status;
  }
  if (const int status = Settle(writer, out, err); status != kDone) return status;
  return out.good() ? kDone : kWriteError;
}

}  // namespace sl::tool
