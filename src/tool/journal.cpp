// The tool's journal: the sessions in the game folder's Journal/, when they ran, which files
// they started from, how many steps of each are not in the files, and with the steps their
// descriptions, as the workbench's line 7 gives them.
#include "storage/journal.h"

#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>

#include "editing/change.h"
#include "editing/change_record.h"
#include "platform/files.h"
#include "platform/os.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "tool/tool.h"
#include "world/spielfeld.h"

namespace sl::tool {

namespace {

std::string TimeText(std::int64_t time) {
  const std::tm local = os::LocalTime(static_cast<std::time_t>(time));
  // Six ints of at most 11 characters, five separators and the closing null come to 72 bytes, so
  // 80 hold whatever the fields contain.
  char text[80];
  // tm_year counts from 1900 and tm_mon from 0: 124 and 0 print as 2024-01.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

// A step's description: the text its record begins with after the form byte.
std::string Description(World& world, const std::string& payload) {
  RecordReader r = StartReading(world, payload);
  std::uint8_t form = 0;
  std::string what;
  // The form byte has to be read first, since the string starts right behind it. A record of
  // another form is not read further, because its bytes need not be laid out this way; it gives
  // "?", as does one that ends too early.
  if (!ReadByte(r, form) || form != kStepRecordVersion || !ReadString(r, what)) return "?";
  return Utf8FromCp437(what);
}

const char* KindName(EntryKind kind) {
  switch (kind) {
    case EntryKind::Base:
      return "Laden";
    case EntryKind::Step:
      return "Schritt";
    case EntryKind::Undo:
      return "Rückgängig";
    case EntryKind::Redo:
      return "Wiederholt";
    case EntryKind::Saved:
      return "alles gespeichert";
    case EntryKind::Discarded:
      return "verworfen";
    case EntryKind::Chosen:
      return "Spieler gewählt";
    case EntryKind::MapGiven:
      return "erste Karte";
    case EntryKind::FileSaved:
      return "Datei gespeichert";
  }
  // Reached by a value that has no case above, so a new EntryKind shows as "?" until it gets its
  // own.
  return "?";
}

// The files of the session's first load: name and length.
nlohmann::json BaseOf(const JournalContents& contents) {
  nlohmann::json base = nlohmann::json::array();
  for (const JournalEntry& entry : contents.entries) {
    if (entry.kind != EntryKind::Base) continue;
    std::vector<FileStamp> stamps;
    // Stamps that cannot be read end the search with an empty list; a later Base entry is not
    // taken instead, as it would tell of another load.
    if (!StampsFromPayload(entry.payload, stamps)) break;
    for (const FileStamp& stamp : stamps)
      base.push_back({{"name", stamp.name}, {"size", stamp.size}});
    break;
  }
  return base;
}

}  // namespace

// Collects the sessions into one JSON array first and prints from that, so the text and the JSON
// show the same values. A key renamed here must be renamed in the text output below too.
int Journal(bool json, bool steps, std::ostream& out, std::ostream& err) {
  World world;
  // No game file is loaded: the world only serves the reader of the step records in Description.
  ResetWorld(world);
  nlohmann::json listed = nlohmann::json::array();
  for (const SessionInfo& session : ListSessions(DataDirectory())) {
    JournalContents contents;
    if (const StorageResult read = ReadJournal(session.path, contents); !read.ok()) {
      err << kToolName << ": " << session.path << " nicht lesbar\n";
      // One unreadable session is reported and left out; the others are still listed.
      continue;
    }
    nlohmann::json entry = {{"file", FileNameOf(session.path)},
                            {"process", session.process},
                            {"first", TimeText(session.firstTime)},
                            {"last", TimeText(session.lastTime)},
                            {"bytes", session.bytes},
                            {"unsaved_steps", session.unsavedSteps},
                            {"torn", session.torn},
                            {"base", BaseOf(contents)}};
    nlohmann::json list = nlohmann::json::array();
    if (steps) {
      for (const JournalEntry& e : contents.entries) {
        nlohmann::json step = {{"time", TimeText(e.time)}, {"kind", KindName(e.kind)}};
        // Only a Step's payload is read as a step record; the other kinds go without "what", which
        // the text output checks for.
        if (e.kind == EntryKind::Step) step["what"] = Description(world, e.payload);
        list.push_back(std::move(step));
      }
      // The key exists only when steps were asked for, even if the list is empty; the text output
      // goes by its presence.
      entry["entries"] = std::move(list);
    }
    listed.push_back(std::move(entry));
  }
  if (json) {
    // With nothing listed this prints an empty array, so a reader of the JSON gets a valid
    // document and not the sentence below.
    out << listed.dump(2) << '\n';
    return kDone;
  }
  for (const nlohmann::json& s : listed) {
    out << s["file"].get<std::string>() << ": " << s["first"].get<std::string>() << " bis "
        << s["last"].get<std::string>() << ", Prozess " << s["process"].get<long>() << ", ";
    const auto unsaved = s["unsaved_steps"].get<std::uint64_t>();
    if (unsaved == 0) {
      out << "nichts ungespeichert";
    } else {
      // 1 gives "1 Schritt ungespeichert", 2 gives "2 Schritte ungespeichert".
      out << unsaved << (unsaved == 1 ? " Schritt" : " Schritte") << " ungespeichert";
    }
    if (s["torn"].get<bool>()) out << ", letzter Eintrag abgerissen";
    for (const nlohmann::json& file : s["base"]) {
      out << ", von " << file["name"].get<std::string>() << " ("
          << file["size"].get<std::uint64_t>() << " Bytes)";
    }
    out << '\n';
    if (!s.contains("entries")) continue;
    for (const nlohmann::json& e : s["entries"]) {
      out << "  " << e["time"].get<std::string>() << "  " << e["kind"].get<std::string>();
      if (e.contains("what")) out << ": " << e["what"].get<std::string>();
      out << '\n';
    }
  }
  if (listed.empty()) out << "kein Journal\n";
  return kDone;
}

}  // namespace sl::tool
