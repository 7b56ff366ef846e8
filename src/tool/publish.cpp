// The tool's publish: for every realm that has a map one page to mail to its player (once a
// turn is closed, with what is new on the realm's map since then), beside it the realm's
// evaluation as a text copy, an index of them for the game master, and on request the
// statistics page.
#include <algorithm>
#include <deque>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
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

// The pages are written on threads of their own while the next realm's are made: a few files
// at a time (each waits mostly for the disk), each whole and never over a game file. Their
// ends are told in the order they were sent; before anything else is said, the files on their
// way are waited for and named (or a failure told), so that the terminal reads as if each file
// were written where it is made.
struct FileOnItsWay {
  std::future<StorageResult> written;
  std::string path;
};
struct Writer {
  std::filesystem::path folder;
  std::deque<FileOnItsWay> pending;
};

// How many files are written at once.
constexpr std::size_t kFilesAtOnce = 16;

// Says how the first file on its way ended; the exit status.
int SettleFirst(Writer& writer, std::ostream& out, std::ostream& err) {
  FileOnItsWay file = std::move(writer.pending.front());
  writer.pending.pop_front();
  const StorageResult written = file.written.get();
  if (!written.ok()) return Failed(written, FileAction::Write, err);
  out << "geschrieben: " << file.path << "\n";
  return kDone;
}

// Says how every file on its way ended; the exit status.
int Settle(Writer& writer, std::ostream& out, std::ostream& err) {
  while (!writer.pending.empty()) {
    if (const int status = SettleFirst(writer, out, err); status != kDone) return status;
  }
  return kDone;
}

// Sends one file (a page, a text copy) on its way once there is room and every one before it
// that ended has ended well; the exit status of those.
int WritePage(Writer& writer, const std::string& name, std::string page, std::ostream& out,
              std::ostream& err) {
  while (writer.pending.size() >= kFilesAtOnce) {
    if (const int status = SettleFirst(writer, out, err); status != kDone) return status;
  }
  FileOnItsWay file;
  file.path = Utf8Path(writer.folder / NativePath(name));
  file.written = std::async(
      std::launch::async,
      [](const std::string& path, const std::string& bytes) {
        return WriteWholeFile(path, bytes, FileRole::Output);
      },
      file.path, std::move(page));
  writer.pending.push_back(std::move(file));
  return kDone;
}

// What is made of one realm apart from the main thread: its text copy, its page and the
// index's picture of its map. Making them only reads the world and the realm's map, which
// nothing changes while they are made.
struct RealmFiles {
  std::string text;
  std::string page;
  std::string picture;
};

// A realm on its way: its files being made while the next realm's map is read, and what the
// terminal is told between its text copy and its page (why it has none, or what it lacks).
struct RealmOnItsWay {
  Spieler* spieler = nullptr;
  pages::IndexEntry entry;
  std::future<RealmFiles> files;
  std::string problem;
  bool mapInMemory = false;
};

// How many realms are made side by side: a realm's map stays in memory until its page is made.
std::size_t RealmsAtOnce() {
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(cores > 2 ? cores - 2 : 1, 1, 4);
}

// Writes what was made of the realm first on its way, says what is to be said of it, and
// gives its map back; the exit status.
int Finish(RealmOnItsWay& realm, Writer& writer, std::vector<pages::IndexEntry>& entries,
           std::ostream& out, std::ostream& err) {
  RealmFiles made = realm.files.valid() ? realm.files.get() : RealmFiles{};
  // One realm's map is given back only once its page is made; the store is the main thread's.
  if (realm.mapInMemory) ReleaseFields(realm.spieler->spielfeld);
  if (!realm.entry.text.empty()) {
    if (const int status = WritePage(writer, realm.entry.text, std::move(made.text), out, err);
        status != kDone) {
      return status;
    }
  }
  if (!realm.problem.empty()) {
    if (const int status = Settle(writer, out, err); status != kDone) return status;
    Problem(err, realm.problem, kDone);
  }
  if (!realm.entry.file.empty()) {
    realm.entry.picture = std::move(made.picture);
    if (const int status = WritePage(writer, realm.entry.file, std::move(made.page), out, err);
        status != kDone) {
      return status;
    }
  }
  entries.push_back(std::move(realm.entry));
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
  Writer writer{NativePath(folder), {}};
  // One walk of the Master for the evaluations of all realms and the statistics, made beside
  // the reading of the first realms' maps.
  const std::shared_future<ReportSource> reports = std::async(std::launch::async, [&world] {
                                                     return SourceOfReports(world, TallyAll(world));
                                                   }).share();
  std::vector<pages::IndexEntry> entries;
  // What is new since the last closed turn goes on every page; without one, nothing does.
  KeptTurn turn;
  const bool sinceTurn = FindTurn(LastClosedTurn(), turn);
  // The realms are read here one after the other (the store is this thread's alone); what is
  // made of each is made beside it while the next one's map is read, and written in their
  // order. Declared after the world: whatever is still being made ends before it goes.
  std::deque<RealmOnItsWay> onTheirWay;
  const std::size_t atOnce = RealmsAtOnce();
  for (Spieler* s = world.SpielerList; s != nullptr; s = s->next) {
    if (onTheirWay.size() >= atOnce) {
      if (const int status = Finish(onTheirWay.front(), writer, entries, out, err);
          status != kDone) {
        return status;
      }
      onTheirWay.pop_front();
    }
    RealmOnItsWay realm;
    realm.spieler = s;
    pages::IndexEntry& entry = realm.entry;
    entry.reich = Utf8FromCp437(s->Reich.view());
    entry.player = Utf8FromCp437(s->Name.view());
    StorageResult result = RealmRefusal(world, *s);
    // The evaluation needs no map of the realm: every realm that can name a file has it.
    const bool evaluation = result.ok();
    std::string page;
    if (evaluation) {
      entry.text = TextCopyFile(s->Reich.view());
      page = pages::RealmPageFile(entry.reich, entry.why);
      if (entry.why.empty()) result = LoadMap(world, s->Reich.view(), s->spielfeld);
    }
    // A realm that has not been shown anything yet has no map: its page is left out. The
    // terminal gets the file's error with its number, the index the words.
    if (!result.ok()) {
      realm.problem = "keine Seite für " + entry.reich + ": " +
                      Utf8FromCp437(FailureText(result, FileAction::Load));
      entry.why = pages::WhyNoPage(result);
    } else if (!entry.why.empty()) {
      realm.problem = "keine Seite für " + entry.reich + ": " + entry.why;
    }
    realm.mapInMemory = evaluation && entry.why.empty();
    pages::NewsOfTurn news;
    if (realm.mapInMemory) {
      entry.file = page;
      if (sinceTurn) {
        // The turn's map of the realm is in memory only for this comparison.
        ChangesSince since = ChangesSinceTurn(world, turn, s);
        news.since = turn.number;
        if (since.result.ok()) {
          news.changes = std::move(since.changes);
        } else {
          realm.problem = "auf der Seite für " + entry.reich + " fehlt, was seit Zug " +
                          std::to_string(turn.number) +
                          " neu ist: " + Utf8FromCp437(FailureText(since.result, FileAction::Load));
          news.unreadable = pages::WhyNoPage(since.result);
        }
      }
    }
    if (evaluation) {
      // The realm's records are gathered once for the text copy and the page.
      realm.files = std::async(
          std::launch::async,
          [&world, &reports, &day, s,
           withPage = realm.mapInMemory](const pages::NewsOfTurn& newsOf) {
            RealmFiles made;
            const ReportFacts facts =
                PlayerReportFacts(world, *s, OthersBuildings::AsTheyLook, reports.get());
            made.text = PlayerReportTextCopy(world, *s, facts);
            if (withPage) {
              made.page = pages::RealmPage(world, *s, *day, facts, newsOf);
              made.picture =
                  pages::SvgMapPicture(s->spielfeld, KnownFields(s->spielfeld, pages::kMargin));
            }
            return made;
          },
          std::move(news));
    }
    onTheirWay.push_back(std::move(realm));
  }
  for (; !onTheirWay.empty(); onTheirWay.pop_front()) {
    if (const int status = Finish(onTheirWay.front(), writer, entries, out, err); status != kDone) {
      return status;
    }
  }
  if (statistics) {
    if (const int status = WritePage(writer, std::string(pages::kStatisticsPageFile),
                                     pages::StatisticsPage(reports.get().tallies, *day), out, err);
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
