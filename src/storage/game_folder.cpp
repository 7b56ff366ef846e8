// The game folder: its files, the files written into it and beside it, the copies a save keeps,
// the folders kept inside it, the recovery copies, the leftovers and the lock.
#include "storage/game_folder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <utility>

#include "platform/errors.h"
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

std::string InFolder(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path.push_back('/');
  path.append(name);
  return path;
}

bool IsDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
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
bool ReadGameFolder(const std::string& path, bool inUse, GameFolder& game) {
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
  for (const std::string& name : names) {
    FileIdentity identity;
    if (!os::IdentityOf(InFolder(path, name), identity)) continue;
    const bool kept = std::any_of(kKeptFolders.begin(), kKeptFolders.end(),
                                  [&name](std::string_view folder) { return name == folder; });
    if (kept) {
      game.keptFolders.push_back({identity, name});
    } else if (IsGameFileName(game, name)) {
      game.files.push_back({identity, name});
    }
  }
  return true;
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

// Copies the file whole into a file of its own at target: written beside it, flushed and put
// in place, or nothing left behind.
FileResult CopyWhole(const std::string& file, const std::string& target) {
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
  if (const FileResult copied = CopyWhole(file, copy); !copied.ok()) {
    saved.copyProblem = FileProblem::Failed;
    saved.copyError = copied.error;
    return;
  }
  const std::vector<DatedCopy> copies = CopiesIn(folder, stem, extension);
  for (std::size_t i = 0; i + kept < copies.size(); ++i) {
    os::RemoveFile(InFolder(folder, copies[i].name));
  }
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
  RemoveLeftovers(DirectoryOf(target));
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
  for (const std::string& name : names) {
    long process = 0;
    if (!IsTemporaryName(name, process) || process == os::ProcessId() ||
        os::ProcessAlive(process)) {
      continue;
    }
    os::RemoveFile(InFolder(folder, name));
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
  if (result.ok()) result = PutFileInPlace(map, FileRole::KeptCopy);
  if (result.ok()) result = PutFileInPlace(players, FileRole::KeptCopy);
  return result;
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
