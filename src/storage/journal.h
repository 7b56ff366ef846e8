// The journal of a session: every step of the game master appended to a file of its own in the
// game folder's Journal/ and on the disk before the next key is read, so that after any end of
// the program the steps can be replayed onto the files they started from; the stamps that tell
// those files again; the sessions there are and their pruning to a budget.
//
// A session file, Journal/<YYYY-MM-DD-HHMMSS>-<process>[-N].journal, is made for one writer
// alone. It starts with a header (kJournalMagic, the version, the process, the moment it was
// opened) and holds entries, each
//   length of the payload (4 bytes) | kind (1) | time (8) | payload | CRC-32 of all before (4),
// numbers little-endian. An entry cut short or with a checksum that does not fit is the torn
// end of a session that ended while it was written: it and whatever follows it are dropped.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"
#include "storage/result.h"

namespace sl {

// --- The stamps of the files a session starts from ------------------------------------------

// What a file is: its name in the game folder, whether it is there, its length and the
// XXH3-128 hash of all its bytes, so that a replay starts only from the very files it was
// made on.
struct FileStamp {
  std::string name;
  bool present = false;
  std::uint64_t size = 0;
  std::array<std::uint8_t, 16> hash{};
  int error = 0;  // 0, or the error number of a file that is there but could not be read
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of the file at path, read in pieces; its name is the last part of the path. A file
// longer than longest is not read: no game holds it, so its stamp keeps its size and no hash.
FileStamp StampOf(const std::string& path,
                  std::uint64_t longest = std::numeric_limits<std::uint64_t>::max());
// The stamp a file named name would have that held exactly these bytes.
FileStamp StampOfBytes(const std::string& name, std::string_view bytes);
// The stamps as the payload of a Base or Saved entry, and back (false for a payload that holds
// none: cut short or with bytes left over). The error numbers stay out: a file that could not
// be read has no stamp to be told again.
std::string StampsPayload(const std::vector<FileStamp>& stamps);
bool StampsFromPayload(std::string_view payload, std::vector<FileStamp>& stamps);

// --- The session file ---------------------------------------------------------------------

// The first bytes of every session file; what starts otherwise is no journal.
inline constexpr std::string_view kJournalMagic = "SLJrnl\r\n";
inline constexpr std::uint32_t kJournalVersion = 1;
inline constexpr std::string_view kJournalExtension = ".journal";

enum class EntryKind : std::uint8_t {
  Base = 1,       // the stamps of the game files the session starts from (at start, at a load)
  Step = 2,       // a step of the game master (its bytes are the history's)
  Undo = 3,       // the last step taken back
  Redo = 4,       // the step taken back done again
  Saved = 5,      // the game saved: the stamps of the files now on the disk, the new base
  Discarded = 6,  // the steps since the base thrown away
  Chosen = 7,     // the active player chosen (no step: it changes no file)
  MapGiven = 8,   // a player's first map, fresh or read from its file (no step either)
  FileSaved = 9,  // one file of the game now holds what is in memory: saved, or just loaded
};

struct JournalEntry {
  EntryKind kind = EntryKind::Step;
  std::int64_t time = 0;  // seconds since the epoch
  std::string payload;
  friend bool operator==(const JournalEntry&, const JournalEntry&) = default;
};

// The Journal/ folder of a game folder.
std::string JournalFolderOf(const std::string& folder);

// The session file this process writes.
struct JournalWriter {
  os::AppendFile file;
  std::string path;         // the session file (UTF-8)
  std::string named;        // the name it takes in PutJournalInPlace; empty once it has it
  std::string gameFolder;   // the folder its Journal/ lies in
  std::uint64_t bytes = 0;  // its length in whole entries, every one of them on the disk
  bool nameOnDisk = false;  // the folder's names are flushed with the file's among them
  bool cutNeeded = false;   // a failed append may have left bytes behind `bytes`
  StorageResult lastError;  // of the last append: ok, or why it failed

  JournalWriter() = default;
  ~JournalWriter();  // closes the file, as CloseJournal
  JournalWriter(const JournalWriter&) = delete;
  JournalWriter& operator=(const JournalWriter&) = delete;
};

// Where a new session file is written: under its name at once, or beside it (a name of the
// temporary files' kind, which no list of the sessions takes) until PutJournalInPlace gives it
// its name, so that a session is found only once everything that must be in it is.
enum class JournalPlace { OwnName, Beside };

// Starts a new session file in the Journal/ folder of the game folder, made when missing; a
// link, a file or anything else under the name Journal is refused (NotOurFolder) and left as it
// is. The file is this writer's alone: another writer, of this process or another, gets its own.
StorageResult OpenJournal(const std::string& folder, JournalWriter& writer,
                          JournalPlace place = JournalPlace::OwnName);
// Gives a session file written beside its name that name, on the disk before it returns; ok
// at once for one that has it.
StorageResult PutJournalInPlace(JournalWriter& writer);
// Appends an entry and flushes it to the disk before it returns; the first one also flushes the
// names of the game folder and of Journal/ where the system allows, so that the new file is
// found after a power cut, in a Journal/ that is still there.
// After a failure (the disk full, no right) the entry is not in the journal, the result has its
// error number, and a later append tries again from the last whole entry.
StorageResult AppendEntry(JournalWriter& writer, EntryKind kind, std::int64_t time,
                          std::string_view payload);
void CloseJournal(JournalWriter& writer);

// What a session file holds: its whole entries, in order, and whether a torn end was dropped.
struct JournalContents {
  std::vector<JournalEntry> entries;
  bool torn = false;            // bytes behind the last whole entry were dropped
  bool foreign = false;         // the file is no journal (it does not start with kJournalMagic)
  std::uint32_t version = 0;    // of the file's header
  long process = 0;             // the process that wrote it
  std::int64_t opened = 0;      // when it was opened: microseconds since the epoch
  std::uint64_t goodBytes = 0;  // the length of the file up to the end of its last whole entry
};
// Reads a session file. A file that is no journal is foreign (Damaged, error 100), as is one of
// a later version than this program reads; a torn end is not a failure.
StorageResult ReadJournal(const std::string& path, JournalContents& contents);
// The same with the entries' kinds and times only, their payloads left empty (the checksums are
// checked all the same): for a look at every session of a folder, whatever their sizes.
StorageResult ReadJournalWithoutPayloads(const std::string& path, JournalContents& contents);

// --- The sessions of a game folder -------------------------------------------------------------

struct SessionInfo {
  std::string path;  // the session file (UTF-8)
  long process = 0;
  std::int64_t firstTime = 0;  // of its first and last entry (when it was opened without any)
  std::int64_t lastTime = 0;
  std::uint64_t bytes = 0;  // the file's length
  // The steps, taken back and done again since nothing was unsaved: since the last Saved or
  // Discarded entry. A Base (a load) does not end them: what the load did not replace (a
  // player's map) may still be unsaved.
  std::uint64_t unsavedSteps = 0;
  bool torn = false;
};
// Ends an ended session's unsaved work: a Discarded entry naming the session that took its
// steps over (by), behind its last whole entry. Only for a session no process writes.
StorageResult MarkSessionTakenOver(const std::string& path, std::int64_t time,
                                   const std::string& by);
// The session files in the game folder's Journal/, oldest first; files that are no journals,
// and a Journal that is no folder of its own, hold none.
std::vector<SessionInfo> ListSessions(const std::string& folder);
// Removes the oldest session files until those left fit in budgetBytes; never keep (a path of
// the session being written), never the session of another process still running, never one
// with unsaved steps, never a file that is no journal. The names of the files removed, oldest
// first.
std::vector<std::string> PruneSessions(const std::string& folder, std::uint64_t budgetBytes,
                                       const std::string& keep);
// How many bytes the session files of a game folder may take: SPIELLEITER_JOURNAL_MIB MiB when
// it is set to a number (0 keeps the current session only), else 256 MiB.
std::uint64_t JournalBudgetFromEnvironment();
inline constexpr std::uint64_t kDefaultJournalBudget = std::uint64_t{256} << 20;

}  // namespace sl
