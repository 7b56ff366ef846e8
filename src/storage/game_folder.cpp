// The game folder: its files, the files written into it and beside it, the commit of several
// of them, the copies a save keeps, the folders kept inside it, the recovery copies, the
// leftovers and the lock.
#include "storage/game_folder.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <utility>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/os.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "storage/map_file.h"
#include "storage/player_file.h"
#include "storage/realm_files.h"

namespace sl {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kCopyPiece = std::size_t{1} << 20;
// The sequence number of a dated copy has at least this many digits, so that the names sort in
// the order the copies were made.
constexpr int kSequenceDigits = 6;
constexpr std::size_t kStampLength = 17;  // YYYY-MM-DD-HHMMSS

std::string GameFolderPath() {
  return DataDirectory().empty() ? std::string(".") : DataDirectory();
}

bool EndsWithButForCase(std::string_view name, std::string_view tail) {
  return name.size() >= tail.size() && SameButForCase(name.substr(name.size() - tail.size()), tail);
}

// --- Which files are the game's -------------------------------------------------------------

// A file or folder of a game folder, by its identity, with the name the game folder gives it.
struct KnownFile {
  FileIdentity identity;
  std::string name;
};

// A folder that holds a game: the names of its game files, and the game files and kept
// folders there are.
struct GameFolder {
  std::string path;
  FileIdentity identity;
  std::vector<std::string> fileNames;  // the game files' names, whether there or not (UTF-8)
  std::vector<KnownFile> files;
  std::vector<KnownFile> keptFolders;
};

bool IsGameFileName(const GameFolder& game, std::string_view name) {
  if (EndsWithButForCase(name, ".bak") && name.size() > 4) return true;
  return std::any_of(game.fileNames.begin(), game.fileNames.end(),
                     [name](const std::string& file) { return SameButForCase(name, file); });
}

bool HoldsAGame(const std::vector<std::string>& names) {
  return std::any_of(names.begin(), names.end(), [](const std::string& name) {
    return SameButForCase(name, "QAMObjek.dat") || SameButForCase(name, kPlayerFileName);
  });
}

// The game of a folder, when it is the game folder in use or holds a game.
bool ReadGameFolderNow(const std::string& path, bool inUse, GameFolder& game) {
  std::vector<std::string> names;
  if (!os::ListFolder(path, names) || !(inUse || HoldsAGame(names))) return false;
  if (!os::IdentityOf(path, game.identity)) return false;
  game.path = path;
  game.fileNames = {"QAMObjek.dat", std::string(kPlayerFileName)};
  std::string players;
  for (const std::string& name : names) {
    if (SameButForCase(name, kPlayerFileName)) players = name;
  }
  if (!players.empty()) {
    for (const std::string& reich : RealmsInPlayerFile(InFolder(path, players))) {
      if (UsableAsBaseName(reich)) game.fileNames.push_back(Utf8FromCp437(reich) + ".dat");
    }
  }
  // Only the entries that name a game file or a kept folder are looked at on the disk.
  for (const std::string& name : names) {
    const bool kept = std::any_of(kKeptFolders.begin(), kKeptFolders.end(),
                                  [&name](std::string_view folder) { return name == folder; });
    if (!kept && !IsGameFileName(game, name)) continue;
    FileIdentity identity;
    if (!os::IdentityOf(InFolder(path, name), identity)) continue;
    (kept ? game.keptFolders : game.files).push_back({identity, name});
  }
  return true;
}

// What an OutputRun has looked at: each folder's game (or that it holds none), and the
// folders cleared of leftovers. Files of a run may be written on several threads at once: the
// memo is asked under its lock.
struct OutputRunMemo {
  std::mutex lock;
  struct Folder {
    std::string path;
    bool inUse = false;
    bool game = false;
    GameFolder read;
  };
  std::vector<Folder> folders;
  std::vector<std::string> cleared;
};
OutputRunMemo* outputRun = nullptr;

// ReadGameFolderNow, once per folder while an OutputRun lives.
bool ReadGameFolder(const std::string& path, bool inUse, GameFolder& game) {
  if (outputRun == nullptr) return ReadGameFolderNow(path, inUse, game);
  const std::lock_guard<std::mutex> asking(outputRun->lock);
  for (const OutputRunMemo::Folder& folder : outputRun->folders) {
    if (folder.path == path && folder.inUse == inUse) {
      if (folder.game) game = folder.read;
      return folder.game;
    }
  }
  OutputRunMemo::Folder folder{path, inUse, false, {}};
  folder.game = ReadGameFolderNow(path, inUse, folder.read);
  if (folder.game) game = folder.read;
  outputRun->folders.push_back(std::move(folder));
  return outputRun->folders.back().game;
}

fs::path Absolute(const fs::path& path) {
  std::error_code ec;
  fs::path absolute = fs::absolute(path.empty() ? fs::path(".") : path, ec).lexically_normal();
  if (absolute.has_filename() || !absolute.has_parent_path()) return absolute;
  return absolute.parent_path();  // "G/" names G
}

bool IsKeptFolderName(const fs::path& folder) {
  const std::string name = Utf8Path(folder.filename());
  return std::any_of(kKeptFolders.begin(), kKeptFolders.end(),
                     [&name](std::string_view kept) { return name == kept; });
}

// The games a path could belong to: the game folder in use, the folder the path lies in and the
// one its links lead to, and for a folder the programs keep, the folder around it.
std::vector<GameFolder> GamesAround(const std::string& path) {
  std::vector<fs::path> candidates{Absolute(NativePath(path)).parent_path()};
  std::error_code ec;
  const fs::path behind = fs::weakly_canonical(NativePath(path), ec);
  if (!ec) candidates.push_back(behind.parent_path());
  for (std::size_t i = 0, n = candidates.size(); i < n; ++i) {
    if (IsKeptFolderName(candidates[i])) candidates.push_back(candidates[i].parent_path());
  }
  std::vector<GameFolder> games;
  GameFolder inUse;
  if (ReadGameFolder(GameFolderPath(), true, inUse)) games.push_back(std::move(inUse));
  for (const fs::path& candidate : candidates) {
    FileIdentity identity;
    const std::string folder = Utf8Path(candidate);
    if (!os::IdentityOf(folder, identity)) continue;
    const bool known = std::any_of(games.begin(), games.end(), [&identity](const GameFolder& g) {
      return g.identity == identity;
    });
    GameFolder game;
    if (!known && ReadGameFolder(folder, false, game)) games.push_back(std::move(game));
  }
  return games;
}

// The game file of one of the games with that identity, or the kept folder's file.
std::string KnownAs(const std::vector<GameFolder>& games, const FileIdentity& file, bool fileKnown,
                    const FileIdentity& folder, bool folderKnown, const std::string& name) {
  for (const GameFolder& game : games) {
    for (const KnownFile& known : game.files) {
      if (fileKnown && known.identity == file) return known.name;
    }
    for (const KnownFile& kept : game.keptFolders) {
      if (folderKnown && kept.identity == folder) return kept.name + "/" + name;
    }
    // Not there yet, but the game would take it for one of its files.
    if (!fileKnown && folderKnown && game.identity == folder && IsGameFileName(game, name)) {
      return name;
    }
  }
  return {};
}

// --- Writing ------------------------------------------------------------------------------

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.find_last_of(os::kPathSeparators);
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

StorageResult GameFileRefusal(std::string gameFile) {
  StorageResult refused = Problem(FileProblem::GameFile, kAccessDenied);
  refused.gameFile = std::move(gameFile);
  return refused;
}

StorageResult NotOurFolder(std::string_view name, FileKind kind) {
  StorageResult refused = Problem(FileProblem::NotOurFolder, kAccessDenied);
  refused.file = std::string(name);
  refused.kind = kind;
  return refused;
}

// --- The dated copies ---------------------------------------------------------------------

// A dated copy of a file, by its name: STEM-SEQUENCE-STAMP.EXT; an older form without the
// sequence, STEM-STAMP[-N].EXT, counts as made before every copy with one.
struct DatedCopy {
  std::uint64_t sequence = 0;
  std::string stamp;
  long n = 1;
  std::string name;
};

bool IsStamp(std::string_view text) {
  if (text.size() != kStampLength) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 4 || i == 7 || i == 10;
    if (dash ? text[i] != '-' : (text[i] < '0' || text[i] > '9')) return false;
  }
  return true;
}

bool ReadCopyName(const std::string& name, std::string_view stem, std::string_view extension,
                  DatedCopy& copy) {
  if (name.size() <= stem.size() + 1 + extension.size() ||
      name.rfind(std::string(stem) + "-", 0) != 0 ||
      name.compare(name.size() - extension.size(), extension.size(), extension) != 0) {
    return false;
  }
  const std::string_view middle = std::string_view(name).substr(
      stem.size() + 1, name.size() - stem.size() - 1 - extension.size());
  copy.name = name;
  const std::size_t dash = middle.find('-');
  if (dash != std::string_view::npos && dash >= kSequenceDigits &&
      IsDigits(middle.substr(0, dash)) && IsStamp(middle.substr(dash + 1))) {
    copy.sequence = std::strtoull(std::string(middle.substr(0, dash)).c_str(), nullptr, 10);
    copy.stamp = middle.substr(dash + 1);
    return true;
  }
  if (middle.size() < kStampLength || !IsStamp(middle.substr(0, kStampLength))) return false;
  const std::string_view rest = middle.substr(kStampLength);
  if (!rest.empty() && (rest.front() != '-' || !IsDigits(rest.substr(1)))) return false;
  copy.stamp = middle.substr(0, kStampLength);
  copy.n = rest.empty() ? 1 : std::strtol(std::string(rest.substr(1)).c_str(), nullptr, 10);
  return true;
}

// The copies of a file in a folder, oldest first.
std::vector<DatedCopy> CopiesIn(const std::string& folder, std::string_view stem,
                                std::string_view extension) {
  std::vector<DatedCopy> copies;
  std::vector<std::string> names;
  if (!os::ListFolder(folder, names)) return copies;
  for (const std::string& name : names) {
    DatedCopy copy;
    if (ReadCopyName(name, stem, extension, copy)) copies.push_back(std::move(copy));
  }
  std::sort(copies.begin(), copies.end(), [](const DatedCopy& a, const DatedCopy& b) {
    if (a.sequence != b.sequence) return a.sequence < b.sequence;
    return a.stamp != b.stamp ? a.stamp < b.stamp : a.n < b.n;
  });
  return copies;
}

std::string DateStamp() {
  const std::tm local = os::LocalTime(std::time(nullptr));
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
  return stamp;
}

}  // namespace

FileResult CopyWholeFile(const std::string& file, const std::string& target) {
  InputFile in;
  FileResult result = OpenInputFile(in, file);
  if (!result.ok()) return result;
  OutputFile out;
  result = CreateOutputFile(out, target, file);  // as private as the file it keeps
  std::vector<char> piece(kCopyPiece);
  for (std::size_t got = piece.size(); result.ok() && got == piece.size();) {
    result = ReadInput(in, piece.data(), piece.size(), got);
    if (result.ok()) result = WriteOutput(out, piece.data(), got);
  }
  CloseInputFile(in);
  if (result.ok()) result = FinishOutputFile(out);
  if (result.ok()) result = PutOutputInPlace(out, "");
  if (!result.ok()) DiscardOutputFile(out);
  return result;
}

namespace {

// The file about to be replaced, kept in Sicherung/ under its name, the next number of its
// copies and the time; only the newest copies of each file stay. Says what could not be kept;
// a copy that cannot be made costs the save nothing.
void KeepDatedCopy(const std::string& file, StorageResult& saved) {
  const std::size_t kept = DatedCopiesKept();
  if (kept == 0) return;
  std::string folder;
  if (const StorageResult refused = KeptFolder(kDatedCopiesFolder, folder); !refused.ok()) {
    saved.copyProblem = refused.problem;
    saved.copyError = refused.error;
    saved.copyKind = refused.kind;
    return;
  }
  RemoveLeftovers(folder);
  const fs::path name = NativePath(FileNameOf(file));
  const std::string stem = Utf8Path(name.stem());
  const std::string extension = Utf8Path(name.extension());
  const std::vector<DatedCopy> before = CopiesIn(folder, stem, extension);
  const std::uint64_t next = before.empty() ? 1 : before.back().sequence + 1;
  char sequence[32];
  std::snprintf(sequence, sizeof sequence, "%0*llu", kSequenceDigits,
                static_cast<unsigned long long>(next));
  const std::string copy = InFolder(folder, stem + "-" + sequence + "-" + DateStamp() + extension);
  if (const FileResult copied = CopyWholeFile(file, copy); !copied.ok()) {
    saved.copyProblem = FileProblem::Failed;
    saved.copyError = copied.error;
    return;
  }
  const std::vector<DatedCopy> copies = CopiesIn(folder, stem, extension);
  for (std::size_t i = 0; i + kept < copies.size(); ++i) {
    os::RemoveFile(InFolder(folder, copies[i].name));
  }
}

// --- The commit of several files ---------------------------------------------------------

// The marker: a header of this program's own, then who wrote it and what, one line for each
// file, and a checksum of all that. A file under its name without the header is the game
// master's and never taken for one; one with the header but not whole was cut short.
//
//   spielleiter-commit 1
//   process 4711
//   role game
//   file .QAMObjek.dat.neu4711-0 QAMObjek.dat 307450:1a2b3c4d 307164:5e6f7a8b
//   end 0c1d2e3f
//
// A file line names the finished file and its target (relative to the marker's folder, or
// absolute; bytes outside printable ASCII and "%" as %XX), the new content and the content it
// replaces ("-" where there was none) as length and CRC-32.
constexpr std::string_view kMarkerHeader = "spielleiter-commit 1\n";
constexpr std::size_t kMarkerLimit = std::size_t{1} << 20;

constexpr std::array<std::pair<FileRole, std::string_view>, 4> kRoleNames = {{
    {FileRole::GameFile, "game"},
    {FileRole::KeptCopy, "kept"},
    {FileRole::Report, "report"},
    {FileRole::Output, "output"},
}};

// A file's content as far as a commit tells its versions apart.
struct Content {
  bool there = false;
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
  friend bool operator==(const Content&, const Content&) = default;
};

struct CommitEntry {
  std::string temporary;  // as the marker names them
  std::string target;
  Content content;  // what the finished file holds
  Content old;      // what the target held before
};

struct CommitMarker {
  long process = 0;
  FileRole role = FileRole::GameFile;
  std::vector<CommitEntry> entries;
};

enum class MarkerFound { None, Whole, Damaged, Foreign };

Content ContentOf(const std::string& path) {
  InputFile in;
  if (!OpenInputFile(in, path).ok()) return {};
  Content content;
  uLong crc = ::crc32(0L, Z_NULL, 0);
  std::vector<char> piece(kCopyPiece);
  FileResult read;
  for (std::size_t got = piece.size(); read.ok() && got == piece.size();) {
    read = ReadInput(in, piece.data(), piece.size(), got);
    crc = ::crc32(crc, reinterpret_cast<const Bytef*>(piece.data()), static_cast<uInt>(got));
    content.size += got;
  }
  CloseInputFile(in);
  if (!read.ok()) return {};
  content.there = true;
  content.crc = static_cast<std::uint32_t>(crc);
  return content;
}

std::string Hex8(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08lx", static_cast<unsigned long>(value));
  return text;
}

std::uint32_t Crc32Of(std::string_view bytes) {
  const uLong crc = ::crc32(::crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(bytes.data()),
                            static_cast<uInt>(bytes.size()));
  return static_cast<std::uint32_t>(crc);
}

std::string Encoded(std::string_view bytes) {
  static constexpr std::string_view kHex = "0123456789abcdef";
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= ' ' || byte >= 0x7f || c == '%') {
      text += '%';
      text += kHex[byte >> 4];
      text += kHex[byte & 15U];
    } else {
      text += c;
    }
  }
  return text;
}

bool Decoded(std::string_view text, std::string& bytes) {
  bytes.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      bytes += text[i];
      continue;
    }
    unsigned byte = 0;
    if (i + 2 >= text.size()) return false;
    const auto [end, ec] = std::from_chars(text.data() + i + 1, text.data() + i + 3, byte, 16);
    if (ec != std::errc() || end != text.data() + i + 3) return false;
    bytes += static_cast<char>(byte);
    i += 2;
  }
  return !bytes.empty();
}

std::string ContentText(const Content& content) {
  return content.there ? std::to_string(content.size) + ":" + Hex8(content.crc) : "-";
}

template <typename Number>
bool ReadNumber(std::string_view text, Number& number, int base = 10) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number, base);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool ReadContent(std::string_view text, Content& content) {
  content = {};
  if (text == "-") return true;
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || text.size() - colon - 1 != 8) return false;
  content.there = true;
  return ReadNumber(text.substr(0, colon), content.size) &&
         ReadNumber(text.substr(colon + 1), content.crc, 16);
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  for (std::size_t at = 0; at <= line.size();) {
    const std::size_t space = std::min(line.find(' ', at), line.size());
    words.push_back(line.substr(at, space - at));
    at = space + 1;
  }
  return words;
}

std::string MarkerText(const CommitMarker& marker) {
  std::string text(kMarkerHeader);
  text += "process " + std::to_string(marker.process) + "\n";
  for (const auto& [role, name] : kRoleNames) {
    if (role == marker.role) text += "role " + std::string(name) + "\n";
  }
  for (const CommitEntry& entry : marker.entries) {
    text += "file " + Encoded(entry.temporary) + " " + Encoded(entry.target) + " " +
            ContentText(entry.content) + " " + ContentText(entry.old) + "\n";
  }
  return text + "end " + Hex8(Crc32Of(text)) + "\n";
}

// The lines between the header and the checksum, read into marker; false for anything else.
bool ReadMarkerLines(std::string_view body, CommitMarker& marker) {
  std::vector<std::vector<std::string_view>> lines;
  for (std::size_t at = 0; at < body.size();) {
    const std::size_t end = body.find('\n', at);
    if (end == std::string_view::npos) return false;
    lines.push_back(Words(body.substr(at, end - at)));
    at = end + 1;
  }
  if (lines.size() < 3 || lines[0].size() != 2 || lines[0][0] != "process" ||
      !ReadNumber(lines[0][1], marker.process) || marker.process <= 0 || lines[1].size() != 2 ||
      lines[1][0] != "role") {
    return false;
  }
  const auto role = std::find_if(kRoleNames.begin(), kRoleNames.end(), [&lines](const auto& known) {
    return known.second == lines[1][1];
  });
  if (role == kRoleNames.end()) return false;
  marker.role = role->first;
  for (std::size_t i = 2; i < lines.size(); ++i) {
    const std::vector<std::string_view>& words = lines[i];
    CommitEntry entry;
    if (words.size() != 5 || words[0] != "file" || !Decoded(words[1], entry.temporary) ||
        !Decoded(words[2], entry.target) || !ReadContent(words[3], entry.content) ||
        !entry.content.there || !ReadContent(words[4], entry.old)) {
      return false;
    }
    marker.entries.push_back(std::move(entry));
  }
  return true;
}

std::string MarkerPath(const std::string& folder) {
  return InFolder(folder, kCommitMarker);
}

MarkerFound ReadMarker(const std::string& folder, CommitMarker& marker) {
  marker = {};
  const std::string path = MarkerPath(folder);
  const FileKind kind = os::KindOfEntry(path);
  if (kind == FileKind::Missing) return MarkerFound::None;
  if (kind != FileKind::Regular) return MarkerFound::Foreign;  // never one of ours
  std::vector<std::uint8_t> bytes;
  if (const FileResult read = ReadWholeFile(path, bytes, kMarkerLimit); !read.ok()) {
    // Gone meanwhile: its commit was finished. Anything else is left alone.
    return read.error == kFileNotFound ? MarkerFound::None : MarkerFound::Foreign;
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!text.starts_with(kMarkerHeader)) return MarkerFound::Foreign;
  const std::size_t end = text.rfind("\nend ");
  if (end == std::string_view::npos) return MarkerFound::Damaged;
  const std::string_view body = text.substr(0, end + 1);
  if (text.substr(end + 1) != "end " + Hex8(Crc32Of(body)) + "\n" ||
      !ReadMarkerLines(body.substr(kMarkerHeader.size()), marker)) {
    marker = {};
    return MarkerFound::Damaged;
  }
  return MarkerFound::Whole;
}

void RemoveMarker(const std::string& folder) {
  os::RemoveFile(MarkerPath(folder));
  // Gone for good before anything else is saved: an old marker must not come back.
  os::FlushFolder(folder);
}

bool HasParentStep(const fs::path& path) {
  return std::any_of(path.begin(), path.end(), [](const fs::path& part) { return part == ".."; });
}

// A path as the marker in folder names it: relative to the folder when it lies in it, so that
// the game folder may be moved or reached another way; absolute otherwise.
std::string NameInMarker(const std::string& folder, const std::string& path) {
  const std::string prefix = folder == "." ? std::string() : InFolder(folder, "");
  if (path.rfind(prefix, 0) == 0) {
    const fs::path rest = NativePath(std::string_view(path).substr(prefix.size()));
    if (!rest.empty() && rest.is_relative() && !HasParentStep(rest)) return Utf8Path(rest);
  }
  std::error_code ec;
  const fs::path absolute = fs::absolute(NativePath(path), ec);
  return ec ? path : Utf8Path(absolute);
}

std::string PathOfMarked(const std::string& folder, const std::string& name) {
  return NativePath(name).is_absolute() ? name : InFolder(folder, name);
}

// The finished files a whole marker in the game folder or in directory names.
std::vector<FileIdentity> TemporariesToFinish(const std::string& directory) {
  std::vector<FileIdentity> named;
  std::vector<FileIdentity> folders;
  for (const std::string& folder : {GameFolderPath(), directory}) {
    FileIdentity identity;
    if (!os::IdentityOf(folder, identity) ||
        std::find(folders.begin(), folders.end(), identity) != folders.end()) {
      continue;
    }
    folders.push_back(identity);
    CommitMarker marker;
    if (ReadMarker(folder, marker) != MarkerFound::Whole) continue;
    for (const CommitEntry& entry : marker.entries) {
      if (os::IdentityOf(PathOfMarked(folder, entry.temporary), identity)) {
        named.push_back(identity);
      }
    }
  }
  return named;
}

bool IsGameFolder(const std::string& folder) {
  FileIdentity marked;
  FileIdentity game;
  return os::IdentityOf(folder, marked) && os::IdentityOf(GameFolderPath(), game) && marked == game;
}

// Whether this process may finish the marker's commit. In the game folder only while it
// holds the folder, as a workbench saving there would (so that the process the marker names
// is gone, or is another one of that number); elsewhere when that process is gone (one of
// this process's number was an earlier one: a commit of this process leaves no marker).
bool MayFinish(const CommitMarker& marker, const std::string& folder) {
  if (IsGameFolder(folder)) return LockGameFolder().held;
  return marker.process == os::ProcessId() || !os::ProcessAlive(marker.process);
}

// Puts back the file a commit replaced, from the BASE.bak its replacing kept, only when that
// is what the marker says was there; a file made where there was none is removed again.
bool PutBack(const std::string& target, const Content& old) {
  if (!old.there) {
    os::RemoveFile(target);
    return os::KindOfEntry(target) == FileKind::Missing;
  }
  const std::string backup = BackupPath(target);
  return ContentOf(backup) == old && CopyWholeFile(backup, target).ok();
}

// What became of a commit: the names of its files (for Partial, of those that are new).
struct Settled {
  CommitEnd end = CommitEnd::Finished;
  std::vector<std::string> files;
};

// Brings the files of a whole marker to one state and removes the marker: each file is
// finished and waiting, or in place already, or neither (gone, damaged, refused as it was put
// in place). Without one of the last, the waiting ones are put in place; with one, those in
// place are put back and the waiting ones removed.
Settled Settle(const std::string& folder, const CommitMarker& marker) {
  enum class State { Waiting, Placed, Lost };
  const std::size_t n = marker.entries.size();
  std::vector<std::string> temporaries(n);
  std::vector<std::string> targets(n);
  std::vector<State> states(n, State::Lost);
  for (std::size_t i = 0; i < n; ++i) {
    const CommitEntry& entry = marker.entries[i];
    temporaries[i] = PathOfMarked(folder, entry.temporary);
    targets[i] = PathOfMarked(folder, entry.target);
    if (ContentOf(temporaries[i]) == entry.content) {
      states[i] = State::Waiting;
    } else if (ContentOf(targets[i]) == entry.content) {
      states[i] = State::Placed;
    }
  }
  bool whole = std::find(states.begin(), states.end(), State::Lost) == states.end();
  for (std::size_t i = 0; whole && i < n; ++i) {
    if (states[i] != State::Waiting) continue;
    OutputFile out;
    out.target = targets[i];
    out.temporary = temporaries[i];
    whole = PutFileInPlace(out, marker.role).ok();  // refused, the file is discarded
    states[i] = whole ? State::Placed : State::Lost;
  }
  Settled settled;
  if (!whole) {
    settled.end = CommitEnd::Dropped;
    for (std::size_t i = 0; i < n; ++i) {
      if (states[i] == State::Placed && !PutBack(targets[i], marker.entries[i].old)) {
        settled.end = CommitEnd::Partial;
        settled.files.push_back(FileNameOf(targets[i]));
      }
      os::RemoveFile(temporaries[i]);
    }
  }
  if (settled.end != CommitEnd::Partial) {
    for (const std::string& target : targets) settled.files.push_back(FileNameOf(target));
  }
  RemoveMarker(folder);
  return settled;
}

// "QAMObjek.dat", "QAMObjek.dat und QAMSpiel.dat", "A, B und C" (code page 437).
std::string NamesText(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? " und " : ", ";
    text += Cp437FromUtf8(names[i]).value_or(names[i]);
  }
  return text;
}

std::string ForeignMarkerText() {
  return std::string(kCommitMarker) +
         std::string(" ist eine fremde Datei: wegräumen, sonst kein Speichern"_cp);
}

std::string LastTimeText(const Settled& settled) {
  switch (settled.end) {
    case CommitEnd::Finished:
      return "Speichern vom letzten Mal zu Ende gebracht: " + NamesText(settled.files);
    case CommitEnd::Dropped:
      return "Speichern vom letzten Mal verworfen: " + NamesText(settled.files) + " wie zuvor";
    case CommitEnd::Partial:
      return "Speichern vom letzten Mal nur zum Teil, neu ist nur " + NamesText(settled.files);
    case CommitEnd::None:
    case CommitEnd::Foreign:
      break;
  }
  return {};
}

// What stands in the way of a new marker, for line 7; empty when nothing does. The marker of
// a commit that did not end is finished first; one still there is another process's at work.
std::string MarkerInTheWay(const std::string& folder) {
  CommitMarker marker;
  MarkerFound found = ReadMarker(folder, marker);
  if (found == MarkerFound::Whole || found == MarkerFound::Damaged) {
    FinishInterruptedCommit(folder);
    found = ReadMarker(folder, marker);
  }
  switch (found) {
    case MarkerFound::None:
      return {};
    case MarkerFound::Foreign:
      return "Nichts gespeichert: " + std::string(kCommitMarker) +
             std::string(" ist eine fremde Datei, bitte wegräumen"_cp);
    case MarkerFound::Whole:
    case MarkerFound::Damaged:
      break;
  }
  const std::string other = marker.process > 0 ? "Prozess " + std::to_string(marker.process)
                                               : std::string("ein anderer Prozess");
  return "Nichts gespeichert: " + other + " speichert gerade in den Ordner";
}

}  // namespace

// --- Writing -----------------------------------------------------------------------------------

StorageResult OpenFileToWrite(OutputFile& out, const std::string& path, FileRole role) {
  if (role == FileRole::Report || role == FileRole::Output) {
    if (std::string gameFile = GameFileAt(path); !gameFile.empty()) {
      return GameFileRefusal(std::move(gameFile));
    }
  }
  // A game file is replaced where its links point; anything else replaces what has its name.
  const std::string target = role == FileRole::GameFile ? os::FileBehindLinks(path) : path;
  const std::string folder = DirectoryOf(target);
  if (outputRun == nullptr) {
    RemoveLeftovers(folder);
  } else if (const std::lock_guard<std::mutex> asking(outputRun->lock);
             std::find(outputRun->cleared.begin(), outputRun->cleared.end(), folder) ==
             outputRun->cleared.end()) {
    RemoveLeftovers(folder);
    outputRun->cleared.push_back(folder);
  }
  const FileResult created = CreateOutputFile(out, target);
  return created.ok() ? StorageResult{} : FromFile(created);
}

StorageResult PutFileInPlace(OutputFile& out, FileRole role) {
  StorageResult placed;
  std::string backup;
  if (role == FileRole::GameFile && os::KindOfEntry(out.target) == FileKind::Regular) {
    KeepDatedCopy(out.target, placed);
    backup = BackupPath(out.target);
    if (os::OtherThanAFile(backup)) {
      placed.backupBlocked = true;  // a folder or a device named like the backup stays
      backup.clear();
    }
  }
  if (role == FileRole::Report || role == FileRole::Output) {
    // Looked at again: the name may have become a link to a game file while it was written.
    if (std::string gameFile = GameFileAt(out.target); !gameFile.empty()) {
      DiscardOutputFile(out);
      return GameFileRefusal(std::move(gameFile));
    }
  }
  const FileResult put = PutOutputInPlace(out, backup);
  if (!put.ok()) return FromFile(put);
  return placed;
}

OutputRun::OutputRun() {
  outputRun = new OutputRunMemo;  // NOLINT(cppcoreguidelines-owning-memory): freed by the end
}

OutputRun::~OutputRun() {
  delete outputRun;  // NOLINT(cppcoreguidelines-owning-memory)
  outputRun = nullptr;
}

StorageResult WriteWholeFile(const std::string& path, std::string_view bytes, FileRole role) {
  OutputFile out;
  StorageResult result = OpenFileToWrite(out, path, role);
  if (result.ok()) {
    FileResult written = WriteOutput(out, bytes.data(), bytes.size());
    if (written.ok()) written = FinishOutputFile(out);
    result = Written(StorageResult{}, out, written);
  }
  if (result.ok()) result = PutFileInPlace(out, role);
  result.file = path;
  return result;
}

// --- The commit of several files ---------------------------------------------------------

bool CommitResult::ok() const {
  return refusal.empty() &&
         std::all_of(files.begin(), files.end(), [](const StorageResult& r) { return r.ok(); });
}

CommitResult PutFilesInPlace(const std::vector<OutputFile*>& files, FileRole role) {
  CommitResult commit;
  commit.files.resize(files.size());
  const auto discardAll = [&files] {
    for (OutputFile* out : files) DiscardOutputFile(*out);
  };
  // What would refuse one of the files when it is put in place refuses them all, before any is.
  for (std::size_t i = 0; i < files.size(); ++i) {
    const OutputFile& out = *files[i];
    StorageResult& refused = commit.files[i];
    const FileKind kind = os::KindOfEntry(out.target);
    if (out.file != nullptr || out.temporary.empty()) {
      refused = Problem(FileProblem::Failed, kWriteError);  // not finished
    } else if (kind != FileKind::Missing && kind != FileKind::Link && kind != FileKind::Regular) {
      refused = Problem(FileProblem::NotAFile, kAccessDenied);
      refused.kind = kind;
    } else if (role == FileRole::Report || role == FileRole::Output) {
      if (std::string gameFile = GameFileAt(out.target); !gameFile.empty()) {
        refused = GameFileRefusal(std::move(gameFile));
      }
    }
    if (!refused.ok()) {
      discardAll();
      return commit;
    }
  }
  const std::string folder = GameFolderPath();
  if (commit.refusal = MarkerInTheWay(folder); !commit.refusal.empty()) return commit;

  CommitMarker marker{os::ProcessId(), role, {}};
  for (std::size_t i = 0; i < files.size(); ++i) {
    const OutputFile& out = *files[i];
    CommitEntry entry{NameInMarker(folder, out.temporary), NameInMarker(folder, out.target),
                      ContentOf(out.temporary), ContentOf(out.target)};
    // The finished file's name on the disk before the marker names it.
    if (!entry.content.there || !os::FlushFolder(DirectoryOf(out.temporary))) {
      commit.files[i] =
          Problem(FileProblem::Failed, entry.content.there ? kWriteError : kReadError);
      discardAll();
      return commit;
    }
    marker.entries.push_back(std::move(entry));
  }
  if (const StorageResult written =
          WriteWholeFile(MarkerPath(folder), MarkerText(marker), FileRole::KeptCopy);
      !written.ok()) {
    commit.refusal = "Nichts gespeichert: " + std::string(kCommitMarker) +
                     " nicht geschrieben (Fehler " + std::to_string(written.error) + ")";
    return commit;
  }

  for (std::size_t i = 0; i < files.size(); ++i) {
    commit.files[i] = PutFileInPlace(*files[i], role);
    if (commit.files[i].ok()) continue;
    // Refused half-way (the file is discarded): what is in place already is put back.
    discardAll();
    if (const Settled settled = Settle(folder, marker); settled.end == CommitEnd::Partial) {
      commit.refusal = "Speichern abgebrochen, neu ist nur " + NamesText(settled.files);
    }
    return commit;
  }
  RemoveMarker(folder);
  return commit;
}

InterruptedCommit FinishInterruptedCommit(const std::string& folder) {
  const std::string at = folder.empty() ? std::string(".") : folder;
  CommitMarker marker;
  switch (ReadMarker(at, marker)) {
    case MarkerFound::None:
      return {};
    case MarkerFound::Foreign:
      return {CommitEnd::Foreign, ForeignMarkerText()};
    case MarkerFound::Damaged:
      // Cut short while it was written: nothing was put in place yet.
      if (IsGameFolder(at) && !LockGameFolder().held) return {};
      RemoveMarker(at);
      RemoveLeftovers(at);
      return {
          CommitEnd::Dropped,
          std::string("Unvollständiges Speichern vom letzten Mal verworfen: alles wie zuvor"_cp)};
    case MarkerFound::Whole:
      break;
  }
  if (!MayFinish(marker, at)) return {};
  const Settled settled = Settle(at, marker);
  return {settled.end, LastTimeText(settled)};
}

// --- Which files are the game's ------------------------------------------------------------

std::string GameFileAt(const std::string& path) {
  const std::vector<GameFolder> games = GamesAround(path);
  FileIdentity file;
  const bool fileKnown = os::IdentityOf(path, file);
  // The folder the file lies in at the end of its links.
  std::error_code ec;
  fs::path behind = fs::weakly_canonical(NativePath(path), ec);
  if (ec) behind = Absolute(NativePath(path));
  FileIdentity folder;
  const bool folderKnown = os::IdentityOf(Utf8Path(behind.parent_path()), folder);
  return KnownAs(games, file, fileKnown, folder, folderKnown, Utf8Path(behind.filename()));
}

std::string GameFileOfStandardOutput() {
  FileIdentity output;
  if (!os::StandardOutputIdentity(output)) return {};
  GameFolder game;
  if (!ReadGameFolder(GameFolderPath(), true, game)) return {};
  return KnownAs({game}, output, true, {}, false, {});
}

std::string KeptFolderAt(const std::string& folder) {
  FileIdentity identity;
  if (!os::IdentityOf(folder, identity)) return {};
  const fs::path absolute = Absolute(NativePath(folder));
  for (const GameFolder& game : GamesAround(Utf8Path(absolute / "x"))) {
    for (const KnownFile& kept : game.keptFolders) {
      if (kept.identity == identity) return kept.name;
    }
  }
  return {};
}

// --- The folders kept inside -----------------------------------------------------------------

StorageResult FindKeptFolder(std::string_view name, std::string& path) {
  path.clear();
  const std::string folder = DataPath(name);
  const FileKind kind = os::KindOfEntry(folder);
  if (kind == FileKind::Missing) return {};
  if (kind != FileKind::Directory) return NotOurFolder(name, kind);
  path = folder;
  return {};
}

StorageResult KeptFolder(std::string_view name, std::string& path) {
  StorageResult found = FindKeptFolder(name, path);
  if (!found.ok() || !path.empty()) return found;
  const std::string folder = DataPath(name);
  if (!os::MakeFolder(folder) && os::KindOfEntry(folder) != FileKind::Directory) {
    // Made by someone else meanwhile as something else, or not to be made at all.
    const FileKind kind = os::KindOfEntry(folder);
    if (kind != FileKind::Missing) return NotOurFolder(name, kind);
    StorageResult failed = Problem(FileProblem::Failed, kWriteError);
    failed.file = std::string(name);
    return failed;
  }
  path = folder;
  return {};
}

// --- The copies a save keeps ----------------------------------------------------------------

std::string BackupPath(const std::string& path) {
  const std::size_t slash = path.find_last_of(os::kPathSeparators);
  const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  const bool dat = path.size() > nameAt + 4 && EndsWithButForCase(path, ".dat");
  return (dat ? path.substr(0, path.size() - 4) : path) + ".bak";
}

std::size_t DatedCopiesKept() {
  const char* kept = std::getenv("SPIELLEITER_SICHERUNGEN");
  if (kept == nullptr || *kept == '\0') return 20;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(kept, &end, 10);
  return end != nullptr && *end == '\0' ? static_cast<std::size_t>(value) : 20;
}

std::vector<std::string> DatedCopiesOf(const std::string& fileName) {
  std::vector<std::string> names;
  std::string folder;
  if (!FindKeptFolder(kDatedCopiesFolder, folder).ok() || folder.empty()) return names;
  const fs::path name = NativePath(fileName);
  for (DatedCopy& copy : CopiesIn(folder, Utf8Path(name.stem()), Utf8Path(name.extension()))) {
    names.push_back(std::move(copy.name));
  }
  return names;
}

void RemoveLeftovers(const std::string& directory) {
  std::vector<std::string> names;
  if (!os::ListFolder(directory, names)) return;
  const std::string folder = directory.empty() ? std::string(".") : directory;
  const std::vector<FileIdentity> named = TemporariesToFinish(folder);
  for (const std::string& name : names) {
    long process = 0;
    if (!IsTemporaryName(name, process) || process == os::ProcessId() ||
        os::ProcessAlive(process)) {
      continue;
    }
    const std::string path = InFolder(folder, name);
    FileIdentity identity;
    if (!named.empty() && os::IdentityOf(path, identity) &&
        std::find(named.begin(), named.end(), identity) != named.end()) {
      continue;  // the next start puts it in place
    }
    os::RemoveFile(path);
  }
}

// --- The lock ------------------------------------------------------------------------------

namespace {

// The game folder this process holds, for the whole run.
std::string lockedFolder;
os::FolderHold hold;

}  // namespace

FolderLock LockGameFolder() {
  const std::string folder = GameFolderPath();
  if (hold.handle >= 0 && folder == lockedFolder) return {true, 0};
  os::LetGoOfFolder(hold);
  const os::FolderHold asked = os::HoldFolder(folder);
  if (!asked.held) return {false, asked.other};
  // Held for the whole run (a folder that cannot be kept from others is not kept).
  if (asked.handle >= 0) {
    hold = asked;
    lockedFolder = folder;
  }
  return {true, 0};
}

void LetGoOfGameFolder() {
  os::LetGoOfFolder(hold);
  lockedFolder.clear();
}

StorageResult MayWriteIntoGameFolder(std::string files) {
  const FolderLock lock = LockGameFolder();
  if (lock.held) return {};
  StorageResult refused = Problem(FileProblem::Locked, kAccessDenied);
  refused.otherProcess = lock.other;
  refused.file = std::move(files);
  return refused;
}

// --- The recovery copies --------------------------------------------------------------------

std::string RecoveryPath(std::string_view file) {
  std::string folder;
  if (!FindKeptFolder(kRecoveryFolder, folder).ok()) return {};
  return InFolder(DataPath(kRecoveryFolder), file);
}

StorageResult WriteRecoveryWorld(const World& world) {
  std::string folder;
  if (StorageResult refused = KeptFolder(kRecoveryFolder, folder); !refused.ok()) return refused;
  OutputFile map;
  OutputFile players;
  StorageResult result =
      WriteMapFile(world, InFolder(folder, kRecoveryMap), world.Master, map, FileRole::KeptCopy);
  if (result.ok()) {
    result =
        WritePlayersFile(world, InFolder(folder, kRecoveryPlayers), players, FileRole::KeptCopy);
  }
  if (!result.ok()) return result;
  CommitResult commit = PutFilesInPlace({&map, &players}, FileRole::KeptCopy);
  if (!commit.refusal.empty() && map.file == nullptr && !map.temporary.empty()) {
    // No marker can be kept (a file of the game master's has its name ...): the copy of the
    // work must not be lost to that, and goes in place as a recovery copy did before.
    commit.files = {PutFileInPlace(map, FileRole::KeptCopy),
                    PutFileInPlace(players, FileRole::KeptCopy)};
  }
  for (const StorageResult& placed : commit.files) {
    if (!placed.ok()) return placed;
  }
  return {};
}

StorageResult WriteRecoveryMap(const World& world, const Spieler& spieler) {
  std::string folder;
  if (StorageResult refused = KeptFolder(kRecoveryFolder, folder); !refused.ok()) return refused;
  OutputFile out;
  const std::string path = InFolder(folder, Utf8FromCp437(spieler.Reich.view()) + ".dat");
  StorageResult result = WriteMapFile(world, path, spieler.spielfeld, out, FileRole::KeptCopy);
  if (result.ok()) result = PutFileInPlace(out, FileRole::KeptCopy);
  return result;
}

std::vector<std::string> RecoveryCopiesFound(StorageResult& refused) {
  std::vector<std::string> realms;
  std::string folder;
  refused = FindKeptFolder(kRecoveryFolder, folder);
  if (folder.empty()) return realms;
  std::vector<std::string> names;
  if (!os::ListFolder(folder, names)) return realms;
  bool worldThere = false;
  for (const std::string& name : names) {
    const fs::path file = NativePath(name);
    if (os::KindOf(InFolder(folder, name)) != FileKind::Regular || file.extension() != ".dat") {
      continue;
    }
    if (name == kRecoveryMap) {
      worldThere = true;
    } else if (name != kRecoveryPlayers) {
      const std::string realm = Utf8Path(file.stem());
      realms.push_back(Cp437FromUtf8(realm).value_or(realm));
    }
  }
  std::sort(realms.begin(), realms.end());
  if (worldThere) realms.insert(realms.begin(), "Welt");
  return realms;
}

void ForgetRecoveryCopy(std::string_view file) {
  std::string folder;
  if (!FindKeptFolder(kRecoveryFolder, folder).ok() || folder.empty()) return;
  os::RemoveFile(InFolder(folder, file));
  os::RemoveEmptyFolder(folder);
}

}  // namespace sl
