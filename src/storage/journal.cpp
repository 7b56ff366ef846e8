// The journal of a session: the stamps of the files, the session file written and read, the
// sessions of a game folder and their pruning.
#include "storage/journal.h"

#include <zlib.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <memory>
#include <utility>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "storage/game_folder.h"

// XXH3-128, header-only: nothing to link.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace sl {

namespace {

constexpr std::size_t kStampPiece = std::size_t{1} << 20;
// magic | version (4) | process (4) | opened (8)
constexpr std::size_t kHeaderBytes = kJournalMagic.size() + 4 + 4 + 8;
// length (4) | kind (1) | time (8), before the payload; the checksum (4) after it.
constexpr std::size_t kEntryHeadBytes = 4 + 1 + 8;
constexpr std::size_t kChecksumBytes = 4;
// Far beyond any step: a length beyond it is damage, not an entry to be read.
constexpr std::uint64_t kMaxPayload = std::uint64_t{1} << 30;
// Sessions opened within the same second by the same process: -2, -3 ... after the process.
constexpr int kNameTries = 1000;

// --- Numbers in bytes, little-endian --------------------------------------------------------

void PutNumber(std::string& bytes, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

std::uint64_t NumberAt(std::string_view bytes, std::size_t at, int width) {
  std::uint64_t value = 0;
  for (int i = 0; i < width; ++i) {
    const auto byte = static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    value |= std::uint64_t{byte} << (8 * i);
  }
  return value;
}

std::uint32_t Checksum(std::string_view bytes) {
  const uLong start = crc32(0L, Z_NULL, 0);
  const auto* data = reinterpret_cast<const Bytef*>(bytes.data());
  return static_cast<std::uint32_t>(crc32(start, data, static_cast<uInt>(bytes.size())));
}

bool KnownKind(std::uint8_t kind) {
  return kind >= static_cast<std::uint8_t>(EntryKind::Base) &&
         kind <= static_cast<std::uint8_t>(EntryKind::FileSaved);
}

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// --- Reading a session file -------------------------------------------------------------------

// How much of a session file is read: everything, or only what a list of the sessions needs
// (the kinds and times; the checksums are checked all the same), or only its header.
enum class Depth { Payloads, Kinds, Header };

struct OpenedFile {
  std::FILE* file = nullptr;
  ~OpenedFile() {
    if (file != nullptr) std::fclose(file);
  }
  OpenedFile() = default;
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;
};

// Reads count bytes into bytes; false when the file ends before them.
bool ReadBytes(std::FILE* file, std::size_t count, std::string& bytes) {
  bytes.resize(count);
  return count == 0 || std::fread(bytes.data(), 1, count, file) == count;
}

StorageResult ReadSession(const std::string& path, Depth depth, JournalContents& contents,
                          std::uint64_t& size) {
  contents = JournalContents{};
  size = 0;
  const os::Opened opened = os::OpenToRead(path);
  if (opened.error != 0) {
    FileResult failed{opened.error, 0};
    if (opened.kind != FileKind::Missing && opened.kind != FileKind::Regular) {
      failed.refusal = FileRefusal::NotAFile;
      failed.kind = opened.kind;
    }
    return FromFile(failed, path);
  }
  OpenedFile in;
  in.file = opened.file;
  size = opened.size;
  const auto readFailed = [&]() {
    if (std::ferror(in.file) == 0) return StorageResult{};
    StorageResult failed = Problem(FileProblem::Failed, kReadError);
    failed.file = path;
    return failed;
  };

  std::string bytes;
  const std::size_t magicBytes = kJournalMagic.size();
  if (!ReadBytes(in.file, magicBytes, bytes) || bytes != kJournalMagic) {
    if (StorageResult failed = readFailed(); !failed.ok()) return failed;
    contents.foreign = true;
    StorageResult foreign = Problem(FileProblem::Damaged, kReadError);
    foreign.file = path;
    return foreign;
  }
  if (!ReadBytes(in.file, kHeaderBytes - magicBytes, bytes)) {
    contents.torn = true;  // ended while its header was written
    return readFailed();
  }
  contents.version = static_cast<std::uint32_t>(NumberAt(bytes, 0, 4));
  contents.process = static_cast<long>(NumberAt(bytes, 4, 4));
  contents.opened = static_cast<std::int64_t>(NumberAt(bytes, 8, 8));
  contents.goodBytes = kHeaderBytes;
  if (contents.version != kJournalVersion) {
    StorageResult later = Problem(FileProblem::Damaged, kReadError);
    later.file = path;
    return later;
  }
  if (depth == Depth::Header) return {};

  std::string entry;
  std::string rest;
  for (std::uint64_t at = kHeaderBytes; at < size;) {
    const std::uint64_t left = size - at;
    if (left < kEntryHeadBytes + kChecksumBytes || !ReadBytes(in.file, kEntryHeadBytes, entry)) {
      break;
    }
    const std::uint64_t length = NumberAt(entry, 0, 4);
    if (length > kMaxPayload || length > left - kEntryHeadBytes - kChecksumBytes ||
        !ReadBytes(in.file, static_cast<std::size_t>(length) + kChecksumBytes, rest)) {
      break;
    }
    const auto stored = static_cast<std::uint32_t>(NumberAt(rest, rest.size() - kChecksumBytes, 4));
    rest.resize(rest.size() - kChecksumBytes);
    entry += rest;
    const auto kind = static_cast<std::uint8_t>(entry[4]);
    if (Checksum(entry) != stored || !KnownKind(kind)) break;
    JournalEntry read;
    read.kind = static_cast<EntryKind>(kind);
    read.time = static_cast<std::int64_t>(NumberAt(entry, 5, 8));
    if (depth == Depth::Payloads) read.payload = std::move(rest);
    contents.entries.push_back(std::move(read));
    at += kEntryHeadBytes + length + kChecksumBytes;
    contents.goodBytes = at;
  }
  if (StorageResult failed = readFailed(); !failed.ok()) return failed;
  contents.torn = contents.goodBytes < size;
  return {};
}

// --- Writing -------------------------------------------------------------------------------

std::string SessionName(int n) {
  const std::tm local = os::LocalTime(std::time(nullptr));
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
  std::string name = std::string(stamp) + "-" + std::to_string(os::ProcessId());
  if (n > 1) name += "-" + std::to_string(n);
  return name + std::string(kJournalExtension);
}

std::int64_t MicrosecondsNow() {
  using std::chrono::duration_cast;
  using std::chrono::microseconds;
  return duration_cast<microseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string Header() {
  std::string header(kJournalMagic);
  PutNumber(header, kJournalVersion, 4);
  PutNumber(header, static_cast<std::uint64_t>(os::ProcessId()), 4);
  PutNumber(header, static_cast<std::uint64_t>(MicrosecondsNow()), 8);
  return header;
}

StorageResult NotOurFolder(FileKind kind) {
  StorageResult refused = Problem(FileProblem::NotOurFolder, kAccessDenied);
  refused.file = std::string(kJournalFolder);
  refused.kind = kind;
  return refused;
}

// The Journal folder of the game folder, made when missing; refused when anything else has
// its name.
StorageResult JournalFolder(const std::string& folder, std::string& path) {
  path = JournalFolderOf(folder);
  FileKind kind = os::KindOfEntry(path);
  if (kind == FileKind::Missing) {
    // Made by someone else meanwhile as the one or the other, or not to be made at all.
    kind = os::MakeFolder(path) ? FileKind::Directory : os::KindOfEntry(path);
  }
  if (kind == FileKind::Missing) {
    StorageResult failed = Problem(FileProblem::Failed, kWriteError);
    failed.file = std::string(kJournalFolder);
    return failed;
  }
  return kind == FileKind::Directory ? StorageResult{} : NotOurFolder(kind);
}

// A failure of the session file at path, named as the game folder names it.
StorageResult Failure(const std::string& path, FileProblem problem, int error) {
  StorageResult failed = Problem(problem, error);
  failed.file = std::string(kJournalFolder) + "/" + FileNameOf(path);
  return failed;
}

// --- The sessions ---------------------------------------------------------------------------

struct Session {
  SessionInfo info;
  std::string name;
  std::int64_t opened = 0;
};

std::vector<Session> SessionsIn(const std::string& folder, Depth depth) {
  std::vector<Session> sessions;
  const std::string journal = JournalFolderOf(folder);
  std::vector<std::string> names;
  if (os::KindOfEntry(journal) != FileKind::Directory || !os::ListFolder(journal, names)) {
    return sessions;
  }
  for (const std::string& name : names) {
    const std::string path = InFolder(journal, name);
    // Only files of their own: a link of a session's name is no session of this folder.
    if (!EndsWith(name, kJournalExtension) || os::KindOfEntry(path) != FileKind::Regular) continue;
    JournalContents contents;
    std::uint64_t size = 0;
    const StorageResult read = ReadSession(path, depth, contents, size);
    // A session of a later version is listed by the program that reads it, but is pruned here.
    const bool readable = read.ok() || (depth == Depth::Header && contents.version != 0);
    if (contents.foreign || !readable) continue;
    Session session;
    session.name = name;
    session.opened = contents.opened;
    session.info.path = path;
    session.info.process = contents.process;
    session.info.bytes = size;
    session.info.torn = contents.torn;
    const std::int64_t openedSeconds = contents.opened / 1000000;
    session.info.firstTime = contents.entries.empty() ? openedSeconds : contents.entries[0].time;
    session.info.lastTime = contents.entries.empty() ? openedSeconds : contents.entries.back().time;
    for (const JournalEntry& entry : contents.entries) {
      if (entry.kind == EntryKind::Step || entry.kind == EntryKind::Undo ||
          entry.kind == EntryKind::Redo) {
        ++session.info.unsavedSteps;
      } else if (entry.kind == EntryKind::Saved || entry.kind == EntryKind::Discarded) {
        session.info.unsavedSteps = 0;
      }
    }
    sessions.push_back(std::move(session));
  }
  std::sort(sessions.begin(), sessions.end(), [](const Session& a, const Session& b) {
    return a.opened != b.opened ? a.opened < b.opened : a.name < b.name;
  });
  return sessions;
}

}  // namespace

std::string JournalFolderOf(const std::string& folder) {
  return InFolder(folder, kJournalFolder);
}

// --- The stamps ---------------------------------------------------------------------------

namespace {

// A hash as its bytes, most significant first, the same on every machine.
std::array<std::uint8_t, 16> Canonical(XXH128_hash_t hash) {
  XXH128_canonical_t canonical;
  XXH128_canonicalFromHash(&canonical, hash);
  std::array<std::uint8_t, 16> bytes{};
  std::copy(std::begin(canonical.digest), std::end(canonical.digest), bytes.begin());
  return bytes;
}

}  // namespace

FileStamp StampOf(const std::string& path, std::uint64_t longest) {
  FileStamp stamp;
  stamp.name = FileNameOf(path);
  const os::Opened opened = os::OpenToRead(path);
  if (opened.error != 0) {
    stamp.present = os::KindOf(path) != FileKind::Missing;  // there, but not to be read
    if (stamp.present) stamp.error = opened.error;
    return stamp;
  }
  OpenedFile in;
  in.file = opened.file;
  stamp.present = true;
  if (opened.size > longest) {
    stamp.size = opened.size;
    return stamp;
  }
  XXH3_state_t state{};
  XXH3_128bits_reset(&state);
  const auto piece = std::make_unique<char[]>(kStampPiece);
  for (;;) {
    const std::size_t got = std::fread(piece.get(), 1, kStampPiece, in.file);
    XXH3_128bits_update(&state, piece.get(), got);
    stamp.size += got;
    if (got < kStampPiece) break;
  }
  if (std::ferror(in.file) != 0) {
    stamp.error = kReadError;
    return stamp;
  }
  stamp.hash = Canonical(XXH3_128bits_digest(&state));
  return stamp;
}

FileStamp StampOfBytes(const std::string& name, std::string_view bytes) {
  FileStamp stamp;
  stamp.name = name;
  stamp.present = true;
  stamp.size = bytes.size();
  stamp.hash = Canonical(XXH3_128bits(bytes.data(), bytes.size()));
  return stamp;
}

std::string StampsPayload(const std::vector<FileStamp>& stamps) {
  std::string payload;
  PutNumber(payload, stamps.size(), 4);
  for (const FileStamp& stamp : stamps) {
    assert(stamp.name.size() <= 0xffff && "a file name longer than any file system keeps");
    PutNumber(payload, stamp.name.size(), 2);
    payload += stamp.name;
    payload.push_back(stamp.present ? '\1' : '\0');
    PutNumber(payload, stamp.size, 8);
    payload.append(stamp.hash.begin(), stamp.hash.end());
  }
  return payload;
}

bool StampsFromPayload(std::string_view payload, std::vector<FileStamp>& stamps) {
  stamps.clear();
  if (payload.size() < 4) return false;
  const std::uint64_t count = NumberAt(payload, 0, 4);
  std::size_t at = 4;
  constexpr std::size_t kFixedBytes = 1 + 8 + 16;  // present, size, hash
  for (std::uint64_t i = 0; i < count; ++i) {
    if (payload.size() - at < 2) return false;
    const auto nameBytes = static_cast<std::size_t>(NumberAt(payload, at, 2));
    at += 2;
    if (payload.size() - at < nameBytes + kFixedBytes) return false;
    FileStamp stamp;
    stamp.name = payload.substr(at, nameBytes);
    at += nameBytes;
    stamp.present = payload[at] != '\0';
    stamp.size = NumberAt(payload, at + 1, 8);
    for (std::size_t b = 0; b < stamp.hash.size(); ++b) {
      stamp.hash[b] = static_cast<std::uint8_t>(payload[at + 9 + b]);
    }
    at += kFixedBytes;
    stamps.push_back(std::move(stamp));
  }
  return at == payload.size();
}

// --- The session file ------------------------------------------------------------------------

JournalWriter::~JournalWriter() {
  CloseJournal(*this);
}

StorageResult OpenJournal(const std::string& folder, JournalWriter& writer, JournalPlace place) {
  CloseJournal(writer);
  std::string journal;
  if (StorageResult refused = JournalFolder(folder, journal); !refused.ok()) return refused;
  // A private world's journal is as private as the world.
  const std::string like = InFolder(folder, "QAMObjek.dat");
  for (int n = 1; n <= kNameTries; ++n) {
    const std::string name = SessionName(n);
    const bool beside = place == JournalPlace::Beside;
    if (beside && os::KindOfEntry(InFolder(journal, name)) != FileKind::Missing) continue;
    // Beside its name as a file being written is (IsTemporaryName), so that its leftovers go.
    const std::string made =
        beside ? "." + name + ".neu" + std::to_string(os::ProcessId()) + "-0" : name;
    os::AppendFile file;
    const os::AppendCreated created = os::CreateAppendFile(journal, made, like, file);
    if (created.taken) continue;
    if (created.notAFolder) return NotOurFolder(os::KindOfEntry(journal));
    const std::string path = InFolder(journal, made);
    if (created.error != 0) return Failure(path, FileProblem::Failed, created.error);
    const std::string header = Header();
    if (const int error = os::WriteAt(file, 0, header.data(), header.size()); error != 0) {
      os::CloseAppendFile(file);
      os::RemoveFile(path);
      return Failure(path, FileProblem::Failed, error);
    }
    // On the disk with the first entry: a session without one has nothing to replay.
    writer.file = file;
    writer.path = path;
    writer.named = beside ? InFolder(journal, name) : std::string();
    writer.gameFolder = folder;
    writer.bytes = header.size();
    return {};
  }
  StorageResult failed = Problem(FileProblem::Failed, kWriteError);
  failed.file = std::string(kJournalFolder);
  return failed;
}

StorageResult PutJournalInPlace(JournalWriter& writer) {
  if (writer.named.empty()) return {};
  if (const int error = os::PutInPlace(writer.path, writer.named, ""); error != 0) {
    return Failure(writer.named, FileProblem::Failed, error);
  }
  writer.path = writer.named;
  writer.named.clear();
  return {};
}

namespace {

std::string EntryBytes(EntryKind kind, std::int64_t time, std::string_view payload) {
  std::string entry;
  entry.reserve(kEntryHeadBytes + payload.size() + kChecksumBytes);
  PutNumber(entry, payload.size(), 4);
  entry.push_back(static_cast<char>(kind));
  PutNumber(entry, static_cast<std::uint64_t>(time), 8);
  entry += payload;
  PutNumber(entry, Checksum(entry), 4);
  return entry;
}

}  // namespace

StorageResult AppendEntry(JournalWriter& writer, EntryKind kind, std::int64_t time,
                          std::string_view payload) {
  const auto fail = [&writer](FileProblem problem, int error) {
    writer.lastError = Failure(writer.path, problem, error);
    return writer.lastError;
  };
  if (writer.file.handle < 0) return fail(FileProblem::Failed, kWriteError);
  if (payload.size() > kMaxPayload) return fail(FileProblem::TooLong, kWriteError);
  const std::string entry = EntryBytes(kind, time, payload);

  // What a failed append left is cut away first, so that nothing but whole entries lies
  // between the ones before and this one.
  if (writer.cutNeeded) {
    if (const int error = os::CutTo(writer.file, writer.bytes); error != 0) {
      return fail(FileProblem::Failed, error);
    }
    writer.cutNeeded = false;
  }
  int error = os::WriteAt(writer.file, writer.bytes, entry.data(), entry.size());
  if (error == 0) error = os::FlushAppendFile(writer.file);
  // The Journal folder's own name is on the disk only once the game folder is flushed: made for
  // this session (or by one that ended before its first entry), it would go with its files.
  if (error == 0 && !writer.nameOnDisk && !os::FlushFolder(writer.gameFolder)) error = kWriteError;
  if (error == 0 && !writer.nameOnDisk) error = os::FlushFolderOfAppendFile(writer.file);
  if (error != 0) {
    writer.cutNeeded = true;
    return fail(FileProblem::Failed, error);
  }
  writer.nameOnDisk = true;
  writer.bytes += entry.size();
  writer.lastError = StorageResult{};
  return {};
}

void CloseJournal(JournalWriter& writer) {
  os::CloseAppendFile(writer.file);
  writer.path.clear();
  writer.named.clear();
  writer.gameFolder.clear();
  writer.bytes = 0;
  writer.nameOnDisk = false;
  writer.cutNeeded = false;
  writer.lastError = StorageResult{};
}

StorageResult ReadJournal(const std::string& path, JournalContents& contents) {
  std::uint64_t size = 0;
  return ReadSession(path, Depth::Payloads, contents, size);
}

StorageResult ReadJournalWithoutPayloads(const std::string& path, JournalContents& contents) {
  std::uint64_t size = 0;
  return ReadSession(path, Depth::Kinds, contents, size);
}

// --- The sessions -----------------------------------------------------------------------------

StorageResult MarkSessionTakenOver(const std::string& path, std::int64_t time,
                                   const std::string& by) {
  JournalContents contents;
  if (StorageResult read = ReadJournal(path, contents); !read.ok()) return read;
  os::AppendFile file;
  if (os::OpenToAppend(path, file) != 0) return Failure(path, FileProblem::Failed, kWriteError);
  // Behind the last whole entry: a torn end is written over. On the disk before the session
  // that took the steps over goes on: a power cut must not bring the old one back as unsaved.
  const std::string entry = EntryBytes(EntryKind::Discarded, time, by);
  // A torn end longer than the entry goes too: the session then reads as whole.
  int error = os::WriteAt(file, contents.goodBytes, entry.data(), entry.size());
  if (error == 0) error = os::CutTo(file, contents.goodBytes + entry.size());
  if (error == 0) error = os::FlushAppendFile(file);
  os::CloseAppendFile(file);
  return error == 0 ? StorageResult{} : Failure(path, FileProblem::Failed, kWriteError);
}

std::vector<SessionInfo> ListSessions(const std::string& folder) {
  std::vector<SessionInfo> infos;
  for (Session& session : SessionsIn(folder, Depth::Kinds)) {
    infos.push_back(std::move(session.info));
  }
  return infos;
}

std::vector<std::string> PruneSessions(const std::string& folder, std::uint64_t budgetBytes,
                                       const std::string& keep) {
  std::vector<std::string> removed;
  const std::vector<Session> sessions = SessionsIn(folder, Depth::Kinds);
  std::uint64_t total = 0;
  for (const Session& session : sessions) total += session.info.bytes;
  const std::string kept = keep.empty() ? std::string() : FileNameOf(keep);
  const long self = os::ProcessId();
  for (const Session& session : sessions) {
    if (total <= budgetBytes) break;
    // The session written now, and one another workbench is still writing, stay.
    if (session.name == kept) continue;
    const long process = session.info.process;
    if (process != 0 && process != self && os::ProcessAlive(process)) continue;
    // Unsaved work is nowhere else: it goes only with a save or when the game master drops it.
    if (session.info.unsavedSteps != 0) continue;
    os::RemoveFile(session.info.path);
    if (os::KindOfEntry(session.info.path) != FileKind::Missing) continue;
    total -= session.info.bytes;
    removed.push_back(session.name);
  }
  return removed;
}

std::uint64_t JournalBudgetFromEnvironment() {
  const char* mib = std::getenv("SPIELLEITER_JOURNAL_MIB");
  if (mib == nullptr || *mib == '\0') return kDefaultJournalBudget;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(mib, &end, 10);
  if (end == nullptr || *end != '\0' || *mib == '-') return kDefaultJournalBudget;
  if (value > (UINT64_MAX >> 20)) return UINT64_MAX;
  return static_cast<std::uint64_t>(value) << 20;
}

}  // namespace sl
