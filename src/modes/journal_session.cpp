// The workbench's journal: what it writes for each step and note, and the replay of a session
// that ended with unsaved work.
#include "modes/journal_session.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "editing/change_record.h"
#include "modes/game_files.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/os.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "screen/messages.h"
#include "screen/shell.h"
#include "storage/game_folder.h"
#include "storage/journal.h"
#include "storage/map_file.h"
#include "storage/player_file.h"

namespace sl {

namespace {

struct Session {
  bool started = false;
  JournalWriter writer;
  bool opened = false;
  // Notes not on the disk yet, oldest first: written before any later one.
  std::deque<JournalEntry> waiting;
  StorageResult trouble;  // why the last try failed; ok while every note is on the disk
  bool clean = true;      // nothing was unsaved after the last note
  // Steps noted other than loads, taken back or done again: a session with none leaves no
  // file behind, one with some keeps it, so that a later load of what it saved continues it.
  std::size_t edits = 0;
  // A replay of an ended session is under way: its notes go beside this session's name.
  bool replaying = false;
  // The last stamp of each file of the game the session read or wrote, by its name.
  std::map<std::string, FileStamp> known;
  // The warning on line 7 when the journal stopped being written, until TakeJournalWarning.
  std::string warning;
};

Session& TheSession() {
  static Session session;
  return session;
}

std::int64_t Now() {
  return static_cast<std::int64_t>(std::time(nullptr));
}

std::string TroubleText(const StorageResult& trouble) {
  if (trouble.problem == FileProblem::NotOurFolder) return "Journal ist kein Ordner";
  switch (trouble.error) {
    case kWriteError:
      return "Platte voll";
    case kAccessDenied:
      return "kein Zugriff";
    default:
      return "Fehler " + std::to_string(trouble.error);
  }
}

// Writes what waits, oldest first, until all is on the disk or a write fails.
void Flush(Session& s) {
  const bool before = s.trouble.ok();
  // The file is made with the first note: a session that changed nothing leaves none.
  if (!s.waiting.empty() && !s.opened) {
    s.trouble = OpenJournal(DataDirectory(), s.writer,
                            s.replaying ? JournalPlace::Beside : JournalPlace::OwnName);
    s.opened = s.trouble.ok();
  }
  while (s.opened && !s.waiting.empty()) {
    const JournalEntry& entry = s.waiting.front();
    s.trouble = AppendEntry(s.writer, entry.kind, entry.time, entry.payload);
    if (!s.trouble.ok()) break;
    s.waiting.pop_front();
  }
  // A replay's notes take the session's name once the replay is over and all of them are in:
  // cut short, they are no session to be offered, and the one they replay is offered again,
  // whole.
  if (s.opened && !s.replaying && s.waiting.empty() && !s.writer.named.empty()) {
    s.trouble = PutJournalInPlace(s.writer);
  }
  // Said once when it begins; the title keeps saying it until the journal writes again.
  if (before && !s.trouble.ok()) {
    s.warning = std::string("Journal gestört: "_cp) + TroubleText(s.trouble) +
                std::string(", Schritte nicht auf der Platte"_cp);
    StatusLine(7, s.warning);
  }
}

void Note(EntryKind kind, std::string payload) {
  Session& s = TheSession();
  if (!s.started) return;
  s.waiting.push_back({kind, Now(), std::move(payload)});
  Flush(s);
}

std::vector<FileStamp> KnownStamps(const Session& s) {
  std::vector<FileStamp> stamps;
  for (const auto& [name, stamp] : s.known) stamps.push_back(stamp);
  return stamps;
}

// After a note that may have brought everything back to what the files hold: the mark that
// the session's steps up to here need not be offered again.
void NoteIfClean(const World& world, const History& history) {
  Session& s = TheSession();
  const bool clean = !AnythingUnsaved(world, history);
  if (clean && !s.clean) Note(EntryKind::Saved, StampsPayload(KnownStamps(s)));
  s.clean = clean;
}

std::string PlacePayload(const World& world, MapRef map) {
  std::string out;
  RecordWriter w = StartWriting(world, out);
  WritePlace(w, map);
  return out;
}

void OnStep(const World& world, const History& history, const StepNotice& notice) {
  Session& s = TheSession();
  switch (notice.kind) {
    case StepNotice::Kind::Step: {
      // A load names its files before its step, so that a replay can look for them first.
      for (const Change& change : *notice.changes) {
        if (const auto* load = std::get_if<Load>(&change);
            load != nullptr && !load->source.empty()) {
          Note(EntryKind::Base, load->source);
        }
      }
      std::string payload;
      WriteStepRecord(world, notice.what, notice.map, *notice.changes, payload);
      Note(EntryKind::Step, std::move(payload));
      s.clean = false;
      const bool onlyLoads =
          std::all_of(notice.changes->begin(), notice.changes->end(),
                      [](const Change& c) { return std::holds_alternative<Load>(c); });
      if (!onlyLoads) ++s.edits;
      return;
    }
    case StepNotice::Kind::Undo:
      Note(EntryKind::Undo, {});
      ++s.edits;
      break;
    case StepNotice::Kind::Redo:
      Note(EntryKind::Redo, {});
      ++s.edits;
      break;
  }
  // Counted as a step of the session like any other: when nothing is unsaved after it (it
  // changed only the map of a player whom no save reaches any more), the mark that nothing is
  // unsaved follows it, or the next start would offer the session.
  s.clean = false;
  NoteIfClean(world, history);
}

// --- The replay --------------------------------------------------------------------------

// Where the bytes of a stamp are found now: the file itself, its .bak, or a dated copy in
// Sicherung/ (a later save of the same session replaced it); "" where none holds them.
std::string FileWithStamp(const FileStamp& stamp) {
  std::vector<std::string> candidates = {DataPath(stamp.name), BackupPath(DataPath(stamp.name))};
  std::string copies;
  if (FindKeptFolder(kDatedCopiesFolder, copies).ok() && !copies.empty()) {
    for (const std::string& copy : DatedCopiesOf(stamp.name)) {
      candidates.push_back(copies);
      candidates.back().append("/").append(copy);
    }
  }
  for (const std::string& path : candidates) {
    const FileStamp found = StampOf(path, stamp.size);  // a longer file is not the one
    if (found.present && found.size == stamp.size && found.hash == stamp.hash) return path;
  }
  return {};
}

// The files of a load's source, in its order; none when one is not found.
std::optional<std::vector<std::string>> FilesOfSource(const std::string& source) {
  std::vector<FileStamp> stamps;
  if (!StampsFromPayload(source, stamps)) return std::nullopt;
  std::vector<std::string> paths;
  for (const FileStamp& stamp : stamps) {
    if (!stamp.present) return std::nullopt;
    std::string path = FileWithStamp(stamp);
    if (path.empty()) return std::nullopt;
    paths.push_back(std::move(path));
  }
  return paths;
}

// Reads what a replayed load brings from its files: the cells, and for the Master the players.
bool FillLoad(World& world, Load& load) {
  const std::optional<std::vector<std::string>> paths = FilesOfSource(load.source);
  if (!paths) return false;
  load.shownRecords = RecordsOf(MapOf(world, load.map).cells);
  if (load.withPlayers) {
    if (paths->size() != 2) return false;
    LoadedGame game;
    if (!ReadGameFiles(world.pool, (*paths)[0], (*paths)[1], game).ok()) return false;
    load.cells.assign(game.map.fields.begin(), game.map.fields.end());
    load.heldRecords = RecordsOf(game.map.fields);
    load.players = game.players.first;
    game.players.first = nullptr;
    return true;
  }
  if (paths->size() != 1) return false;
  LoadedMap map;
  if (!ReadMapFile(world.pool, paths->front(), map).ok()) return false;
  load.cells.assign(map.fields.begin(), map.fields.end());
  load.heldRecords = RecordsOf(map.fields);
  return true;
}

bool ReplayStep(World& world, History& history, const std::string& payload) {
  std::optional<StepRecord> step = ReadStepRecord(world, payload);
  if (!step) return false;
  for (Change& change : step->changes) {
    auto* load = std::get_if<Load>(&change);
    if (load != nullptr && !FillLoad(world, *load)) {
      std::vector<RetiredPlayer> retired;
      for (Change& held : step->changes) ReleaseHeld(held, retired);
      return false;
    }
  }
  Record(world, history, std::move(step->what), step->map, std::move(step->changes));
  return true;
}

bool ReplayChosen(World& world, const History& history, const std::string& payload) {
  Spieler* chosen = nullptr;
  if (!ReadChosenNote(world, payload, chosen)) return false;
  world.AktiverSpieler = chosen;
  JournalChosen(world, history);
  return true;
}

bool ReplayMapGiven(World& world, History& history, const std::string& payload) {
  Spieler* given = nullptr;
  std::string source;
  if (!ReadMapGivenNote(world, payload, given, source)) return false;
  Spieler& spieler = *given;
  if (HasSpielfeld(spieler)) return false;
  std::string path;
  if (!source.empty()) {
    const std::optional<std::vector<std::string>> paths = FilesOfSource(source);
    if (!paths || paths->size() != 1) return false;
    path = paths->front();
  }
  NewSpielfeld(world, spieler.spielfeld);
  spieler.mapFromFolder = false;
  if (!path.empty()) {
    LoadedMap map;
    if (!ReadMapFile(world.pool, path, map).ok()) return false;
    InstallMap(map, spieler.spielfeld);
    spieler.mapFromFolder = true;
    MarkSaved(history, &spieler, source);
  }
  Note(EntryKind::MapGiven, payload);
  NoteIfClean(world, history);
  return true;
}

bool ReplayFileSaved(World& world, History& history, const std::string& payload) {
  RecordReader r = StartReading(world, payload);
  MapRef file;
  std::string stamps;
  if (!ReadPlace(r, file) || !ReadString(r, stamps) || !r.bytes.empty()) return false;
  MarkSaved(history, file.owner, stamps);
  if (file.owner == nullptr) {
    world.masterFromFolder = true;
  } else {
    file.owner->mapFromFolder = true;
  }
  Session& s = TheSession();
  std::vector<FileStamp> written;
  if (StampsFromPayload(stamps, written)) {
    for (FileStamp& stamp : written) s.known[stamp.name] = std::move(stamp);
  }
  Note(EntryKind::FileSaved, payload);
  NoteIfClean(world, history);
  return true;
}

// Replays the entries in order; how many of the steps went in, and whether all did.
struct Replayed {
  std::size_t steps = 0;
  bool whole = true;
};

Replayed Replay(World& world, History& history, std::span<const JournalEntry> entries) {
  Replayed replayed;
  for (const JournalEntry& entry : entries) {
    bool done = true;
    switch (entry.kind) {
      case EntryKind::Step:
        done = ReplayStep(world, history, entry.payload);
        break;
      case EntryKind::Undo:
        done = Undo(world, history).has_value();
        break;
      case EntryKind::Redo:
        done = Redo(world, history).has_value();
        break;
      case EntryKind::Chosen:
        done = ReplayChosen(world, history, entry.payload);
        break;
      case EntryKind::MapGiven:
        done = ReplayMapGiven(world, history, entry.payload);
        break;
      case EntryKind::FileSaved:
        done = ReplayFileSaved(world, history, entry.payload);
        break;
      case EntryKind::Base:       // noted again with the load's step
      case EntryKind::Saved:      // follows from the saves replayed
      case EntryKind::Discarded:  // a session taken over is not offered
        break;
    }
    if (!done) {
      replayed.whole = false;
      return replayed;
    }
    if (entry.kind == EntryKind::Step || entry.kind == EntryKind::Undo ||
        entry.kind == EntryKind::Redo) {
      ++replayed.steps;
    }
  }
  return replayed;
}

// Whether the files every load of the entries read are still found.
bool SourcesFound(std::span<const JournalEntry> entries) {
  for (const JournalEntry& entry : entries) {
    if (entry.kind == EntryKind::Base && !FilesOfSource(entry.payload)) return false;
  }
  return true;
}

std::string WhenText(std::int64_t time) {
  const std::tm local = os::LocalTime(static_cast<std::time_t>(time));
  char text[32];
  std::snprintf(text, sizeof text, "%02d.%02d. %02d:%02d", local.tm_mday, local.tm_mon + 1,
                local.tm_hour, local.tm_min);
  return text;
}

std::string StepsText(std::uint64_t steps) {
  return std::to_string(steps) + (steps == 1 ? " Schritt" : " Schritte");
}

// --- An earlier session continued by a load of the files it saved -------------------------

// The part of an ended session that a load of the world's files continues: from its last load
// of the world (the Base entry before the load's step) to its last save of the world, which
// left the files as they are, and what came after that save.
struct WorldSpan {
  std::size_t load = 0;   // the Base entry of its last load of the world
  std::size_t saved = 0;  // its last FileSaved entry of the world
  std::size_t end = 0;    // one past the last entry to replay: a Discarded after saved ends it
  bool unsaved = false;   // steps after saved that no save and no discard ended
  bool edits = false;     // steps between the load and the end other than the load itself
};

// Whether the entry notes that the world's files hold the world; their stamps then.
bool WorldFileSaved(World& world, const JournalEntry& entry, std::string& stamps) {
  if (entry.kind != EntryKind::FileSaved) return false;
  RecordReader r = StartReading(world, entry.payload);
  MapRef file;
  return ReadPlace(r, file) && file.owner == nullptr && ReadString(r, stamps) && r.bytes.empty();
}

// The span of the session that made the files of these stamps; none when the session's last
// save or load of the world left other files, or it never loaded the world.
std::optional<WorldSpan> SpanFor(World& world, const JournalContents& contents,
                                 const std::string& source, bool& otherFiles) {
  const std::vector<JournalEntry>& entries = contents.entries;
  std::optional<std::size_t> load;
  std::optional<std::size_t> saved;
  std::string savedStamps;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::string stamps;
    if (!WorldFileSaved(world, entries[i], stamps)) continue;
    saved = i;
    // A load of the world notes its files, its step, and that they hold the world.
    if (i >= 2 && entries[i - 2].kind == EntryKind::Base &&
        entries[i - 1].kind == EntryKind::Step && entries[i - 2].payload == stamps) {
      load = i - 2;
    }
    savedStamps = std::move(stamps);
  }
  otherFiles = saved.has_value() && savedStamps != source;
  if (!load || !saved || otherFiles) return std::nullopt;
  WorldSpan span{*load, *saved, entries.size(), false, false};
  for (std::size_t i = *saved + 1; i < entries.size(); ++i) {
    if (entries[i].kind == EntryKind::Discarded) {
      span.end = i;
      span.unsaved = false;
      break;
    }
    if (entries[i].kind == EntryKind::Saved) span.unsaved = false;
    if (entries[i].kind == EntryKind::Step || entries[i].kind == EntryKind::Undo ||
        entries[i].kind == EntryKind::Redo) {
      span.unsaved = true;
    }
  }
  for (std::size_t i = *load + 2; i < span.end; ++i) {
    const EntryKind kind = entries[i].kind;
    if (kind == EntryKind::Step || kind == EntryKind::Undo || kind == EntryKind::Redo) {
      span.edits = true;
    }
  }
  return span;
}

// Whether what counts as saved in memory is what the files hold, byte for byte: the world as
// the stamps of its files say, and each player's map as its file in the folder when it counts as
// saved (a fresh map where no file is), so that nothing the replay made is taken for saved wrongly.
bool WorldIsTheFiles(const World& world, const History& history, const std::string& source) {
  std::vector<FileStamp> stamps;
  if (!StampsFromPayload(source, stamps) || stamps.size() != 2) return false;
  if (!IsUnsaved(history, nullptr) &&
      (StampOfBytes(stamps[0].name, MapFileBytes(world, world.Master)) != stamps[0] ||
       StampOfBytes(stamps[1].name, PlayerFileBytes(world)) != stamps[1])) {
    return false;
  }
  for (const Spieler* s = world.SpielerList; s != nullptr; s = s->next) {
    if (!HasSpielfeld(*s) || IsUnsaved(history, s)) continue;
    const std::string path = DataPath(MapFileName(s->Reich.view()));
    const FileStamp onDisk = StampOf(path);
    if (!s->mapFromFolder) {
      if (onDisk.present) return false;
      continue;
    }
    if (StampOfBytes(onDisk.name, MapFileBytes(world, s->spielfeld)) != onDisk) return false;
  }
  return true;
}

// Takes back every step after the one of serial: what a replay that went wrong had made.
void TakeBackAfter(World& world, History& history, std::uint64_t serial) {
  while (!history.done.empty() && history.done.back().serial > serial) {
    if (!Undo(world, history)) break;
  }
}

}  // namespace

void StartJournal(const World& world, History& history) {
  Session& s = TheSession();
  s.started = true;
  s.clean = !AnythingUnsaved(world, history);
  history.notify = [&history](const World& w, const StepNotice& notice) {
    OnStep(w, history, notice);
  };
  Flush(s);
}

void StopJournal(History& history) {
  history.notify = nullptr;
  Session& s = TheSession();
  CloseJournal(s.writer);
  s.started = false;
  s.opened = false;
  s.waiting.clear();
  s.trouble = {};
  s.clean = true;
  s.edits = 0;
  s.known.clear();
}

void EndJournal(const World& world, History& history) {
  Session& s = TheSession();
  if (s.opened && s.waiting.empty()) {
    if (AnythingUnsaved(world, history)) {
      // Ended without a save, as the game master confirmed: not offered again.
      Note(EntryKind::Discarded, "ohne Speichern beendet");
    } else if (s.edits == 0) {
      // Nothing but loads, and everything is in the files: the session leaves nothing behind.
      // One with steps stays (within the journal's budget): a later load of the files it
      // saved takes its steps into the history, to be taken back.
      const std::string path = s.writer.path;
      CloseJournal(s.writer);
      os::RemoveFile(path);
      os::RemoveEmptyFolder(JournalFolderOf(DataDirectory()));
    }
  }
  StopJournal(history);
}

std::string SourceOfLoad(const std::vector<std::string>& paths) {
  Session& s = TheSession();
  // Without a journal nobody reads the stamps: the files are not read a second time for them.
  if (!s.started) return {};
  std::vector<FileStamp> stamps;
  for (const std::string& path : paths) {
    // A player file longer than the most players can fill is refused by the load unread; its
    // stamp reads no further either (a sparse file of gigabytes would take minutes).
    const bool players = SameButForCase(FileNameOf(path), kPlayerFileName);
    FileStamp stamp = StampOf(path, players ? std::uint64_t{kMostPlayers * kPlayerRecordSize}
                                            : std::numeric_limits<std::uint64_t>::max());
    // Named as the game folder names it: a recovery copy by its place in Rettung/.
    // (DataPath puts one "/" between the folder and the name unless the folder ends in one; no
    // folder at all is the working directory, and the path is the name.)
    std::string folder = DataDirectory();
    if (!folder.empty() && folder.back() != '/') folder.push_back('/');
    if (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0) {
      stamp.name = path.substr(folder.size());
    }
    s.known[stamp.name] = stamp;
    stamps.push_back(std::move(stamp));
  }
  return StampsPayload(stamps);
}

void JournalChosen(const World& world, const History& history) {
  Note(EntryKind::Chosen, ChosenNote(world, world.AktiverSpieler));
  // The player who was active may be in no list any more: with another chosen, what was
  // unsaved on that player's map no longer counts.
  NoteIfClean(world, history);
}

void JournalMapGiven(const World& world, const History& history, const Spieler& spieler,
                     const std::string& source) {
  Note(EntryKind::MapGiven, MapGivenNote(world, spieler, source));
  NoteIfClean(world, history);
}

void JournalFileSaved(const World& world, const History& history, const Spieler* file,
                      const std::string& stamps) {
  std::string payload = PlacePayload(world, MapRef{const_cast<Spieler*>(file)});  // NOLINT
  RecordWriter w = StartWriting(world, payload);
  WriteString(w, stamps);
  Note(EntryKind::FileSaved, std::move(payload));
  NoteIfClean(world, history);
}

void OfferUnsavedWork(World& world, History& history) {
  Session& s = TheSession();
  // What a replay cut short left beside its session's name goes.
  if (const std::string journal = JournalFolderOf(DataDirectory());
      os::KindOfEntry(journal) == FileKind::Directory) {
    RemoveLeftovers(journal);
  }
  const SessionInfo* offered = nullptr;
  const std::vector<SessionInfo> sessions = ListSessions(DataDirectory());
  for (const SessionInfo& session : sessions) {
    if (session.unsavedSteps == 0 || session.path == s.writer.path) continue;
    // A session of a workbench still running is its own; this one does not take it over.
    if (session.process != os::ProcessId() && os::ProcessAlive(session.process)) continue;
    offered = &session;  // the newest wins: they are listed oldest first
  }
  if (offered == nullptr) return;
  JournalContents contents;
  if (!ReadJournal(offered->path, contents).ok()) return;
  const std::string when = "Ungespeicherte Arbeit vom " + WhenText(offered->lastTime);
  if (!SourcesFound(contents.entries)) {
    StatusLine(7, when + std::string(": Dateien seitdem geändert, bleibt im Journal"_cp));
    return;
  }
  StatusLine(
      7, when + ", " + StepsText(offered->unsavedSteps) + std::string(": zurückholen mit J"_cp));
  const std::uint8_t key = ReadKey();
  if (!IsYes(key)) {
    StatusLine(7, "Die ungespeicherte Arbeit bleibt im Journal");
    return;
  }
  s.replaying = true;
  const Replayed replayed = Replay(world, history, contents.entries);
  s.replaying = false;
  // A journal can end between choosing a player and the map that choice gave (the power went
  // between their two entries): the choice gives it now, as choosing does, so that the active
  // player has a map to be shown.
  if (world.AktiverSpieler != nullptr && !HasSpielfeld(*world.AktiverSpieler)) {
    GiveFirstMap(world, history, *world.AktiverSpieler);
  }
  // The replayed steps take this session's name: they are a session to be offered from now on.
  Flush(s);
  if (!replayed.whole) {
    StatusLine(7, std::string("Zurückgeholt bis Schritt "_cp) + std::to_string(replayed.steps) +
                      std::string(", der nächste ging nicht; das Journal bleibt"_cp));
    WaitKey();
    return;
  }
  // Every step is in this session's journal now; the old one is not offered again.
  if (s.waiting.empty() && s.writer.named.empty()) {
    MarkSessionTakenOver(offered->path, Now(), s.writer.path);
  }
  StatusLine(7, std::string("Zurückgeholt: "_cp) + StepsText(offered->unsavedSteps) +
                    (contents.torn ? std::string(", der letzte unvollständige verworfen"_cp)
                                   : std::string()));
}

bool ContinueEarlierSession(World& world, History& history, const std::string& source) {
  Session& s = TheSession();
  if (!s.started || source.empty()) return false;
  const std::vector<SessionInfo> sessions = ListSessions(DataDirectory());
  // The newest session that saved or loaded the world tells whether the files are its; an
  // older one could only match files put back from elsewhere.
  const SessionInfo* found = nullptr;
  JournalContents contents;
  WorldSpan span;
  // Of the sessions since, the newest with unsaved work after its save is offered first (a
  // later one that continued it only up to its save must not hide it); else the newest with
  // steps joins the history.
  for (std::size_t n = sessions.size(); n-- > 0;) {
    const SessionInfo& session = sessions[n];
    if (session.path == s.writer.path) continue;
    if (session.process != os::ProcessId() && os::ProcessAlive(session.process)) continue;
    JournalContents read;
    if (!ReadJournal(session.path, read).ok()) continue;
    bool otherFiles = false;
    const std::optional<WorldSpan> spanned = SpanFor(world, read, source, otherFiles);
    if (otherFiles) break;
    if (!spanned || !spanned->edits) continue;
    if (found != nullptr && (span.unsaved || !spanned->unsaved)) continue;
    found = &session;
    contents = std::move(read);
    span = *spanned;
    if (span.unsaved) break;
  }
  if (found == nullptr) return false;
  const std::span<const JournalEntry> entries(contents.entries);
  const std::string when = WhenText(found->lastTime);
  bool takeAll = false;
  if (span.unsaved) {
    const std::string offer = "Ungespeicherte Arbeit vom " + when;
    if (!SourcesFound(entries.subspan(span.load, span.end - span.load))) {
      StatusLine(7, offer + std::string(": Dateien seitdem geändert, bleibt im Journal"_cp));
      return false;
    }
    StatusLine(
        7, offer + ", " + StepsText(found->unsavedSteps) + std::string(": zurückholen mit J"_cp));
    const std::uint8_t key = ReadKey();
    takeAll = IsYes(key);
  } else if (!SourcesFound(entries.subspan(span.load, span.saved + 1 - span.load))) {
    StatusLine(7, "Schritte vom " + when +
                      std::string(" nicht mehr rückgängig zu machen: Ausgangsdateien fehlen"_cp));
    return false;
  }
  // The session's steps up to its save, checked against the files, then what came after,
  // checked again: what is taken for saved must be what the files hold.
  const std::uint64_t before = history.lastSerial;
  const std::size_t upToSave = span.saved + 1;
  const std::size_t after = takeAll || !span.unsaved ? span.end : upToSave;
  const Replayed saved = Replay(world, history, entries.subspan(span.load, upToSave - span.load));
  bool sound =
      saved.whole && !IsUnsaved(history, nullptr) && WorldIsTheFiles(world, history, source);
  Replayed rest;
  if (sound) {
    rest = Replay(world, history, entries.subspan(upToSave, after - upToSave));
    sound = rest.whole && WorldIsTheFiles(world, history, source);
  }
  if (!sound) {
    TakeBackAfter(world, history, before);
    if (takeAll) {
      StatusLine(7, "Ungespeicherte Arbeit vom " + when +
                        std::string(": Dateien seitdem geändert, bleibt im Journal"_cp));
    }
    return false;
  }
  if (takeAll) {
    if (s.waiting.empty()) MarkSessionTakenOver(found->path, Now(), s.writer.path);
    StatusLine(7, std::string("Zurückgeholt: "_cp) + StepsText(found->unsavedSteps) +
                      (contents.torn ? std::string(", der letzte unvollständige verworfen"_cp)
                                     : std::string()));
  } else if (span.unsaved) {
    StatusLine(7, "Die ungespeicherte Arbeit bleibt im Journal");
  } else {
    const auto joined = static_cast<std::size_t>(
        std::count_if(history.done.begin(), history.done.end(),
                      [before](const Step& step) { return step.serial > before; }));
    StatusLine(7, "Mit der Sitzung vom " + when + ": " + StepsText(joined > 0 ? joined - 1 : 0) +
                      std::string(" rückgängig zu machen"_cp));
  }
  return true;
}

std::string TakeJournalWarning() {
  return std::exchange(TheSession().warning, {});
}

std::string JournalTrouble() {
  const Session& s = TheSession();
  if (!s.started || s.trouble.ok()) return {};
  return std::string("Journal gestört: "_cp) + TroubleText(s.trouble);
}

bool JournalBehind() {
  const Session& s = TheSession();
  // Notes in a file that could not take its session's name are in no session yet.
  return !s.waiting.empty() || (!s.replaying && !s.writer.named.empty());
}

std::size_t JournalWaiting() {
  return TheSession().waiting.size();
}

std::string JournalPath() {
  return TheSession().writer.path;
}

}  // namespace sl
