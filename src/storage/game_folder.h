// The game folder: which of its files are the game's, how every file the programs write is put
// in its place whole (and the files of one save together), what a save keeps of the file it
// replaces (BASE.bak beside it and a dated copy in Sicherung/), the folders the programs keep
// inside it, the recovery copies, the leftovers of killed saves, and the lock that says which
// process may write into it.
//
// Where each file goes:
// - the game's own files (the maps and the player file) are replaced in the game folder, or
//   where a symbolic link of their name points; the file replaced stays as BASE.bak and as a
//   dated copy in Sicherung/;
// - the reports of the workbench (<Reich>.TXT, Statisti.txt) go into the game folder, written
//   only by the process that holds it;
// - everything else written on request (pictures, pages, the runner's log and screenshot) goes
//   where it is asked to, but never over a game file: not over QAMObjek.dat, QAMSpiel.dat, the
//   map of a realm of the player file, a .bak, or anything in a folder the programs keep, of the
//   game folder in use or of any folder that holds a game; a link under its name is replaced,
//   never written through.
// Every file is written beside its target, flushed to the disk and put in place in one rename,
// so that it is whole or not there; the files of one save (the map with the player file) are
// put in place as one commit, so that they are all new or all as they were.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "storage/result.h"
#include "world/spielfeld.h"

namespace sl {

// The folders the programs keep inside a game folder: the dated copies, the recovery copies,
// the journal. Each is used only when it is a real folder of the game folder.
inline constexpr std::string_view kDatedCopiesFolder = "Sicherung";
inline constexpr std::string_view kRecoveryFolder = "Rettung";
inline constexpr std::string_view kJournalFolder = "Journal";
inline constexpr std::string_view kKeptTurnsFolder = "Züge";  // the closed turns, turns/turns.h
inline constexpr std::array<std::string_view, 4> kKeptFolders = {
    kDatedCopiesFolder, kRecoveryFolder, kJournalFolder, kKeptTurnsFolder};

// What a file being written is to the game folder.
enum class FileRole {
  GameFile,  // a map or the player file: links followed, the replaced file kept as copies
  KeptCopy,  // a file in a folder the programs keep (a recovery copy): replaced as it is
  Report,    // a report of the workbench in the game folder: never over a game file
  Output,    // anything else written on request: never over a game file
};

// Starts the file at path, beside its target; refuses what the role may not write (the game
// file an output would replace, something other than a file under its name, a read-only file).
// The result names no file: the caller names it.
StorageResult OpenFileToWrite(OutputFile& out, const std::string& path, FileRole role);
// Puts the finished file (FinishOutputFile) in its place; for a game file the file it replaces
// stays as BASE.bak and as a dated copy, and the result says what of that could not be kept.
StorageResult PutFileInPlace(OutputFile& out, FileRole role);
// The whole file at once: opened, written, finished and put in place, or nothing changed.
StorageResult WriteWholeFile(const std::string& path, std::string_view bytes, FileRole role);

// While one lives, the outputs a command writes one after another (a publish's pages, the
// evaluations) look at the game folders around them and clear their folder of leftovers once
// per folder, not again for every file: a game's file list is read once, and only the
// identities of the files being written are asked each time. Only for a command that changes
// no game file while it lives; one at a time, its files written on as many threads as it likes.
struct OutputRun {
  OutputRun();
  ~OutputRun();
  OutputRun(const OutputRun&) = delete;
  OutputRun& operator=(const OutputRun&) = delete;
};

// Several files put in place as one: all of them new, or all as they were, even when the
// program is killed on the way. Before the first is put in place, a marker in the game folder
// names each finished file and its target with their lengths and checksums; it goes once the
// last is in place, and the next start finishes what it finds (FinishInterruptedCommit).
inline constexpr std::string_view kCommitMarker = ".spielleiter-commit";

struct CommitResult {
  // Each file's result, in the order given (the caller names the files). After a failure of
  // one, that one says why, and none of the files is in place.
  std::vector<StorageResult> files;
  // Why nothing was put in place, for line 7 (code page 437): a file under the marker's name
  // that is not one, a commit of another process under way, the marker not written. Then the
  // files are left finished as they were given. Also what a failure half-way could not put
  // back, when the files are not all as they were.
  std::string refusal;
  [[nodiscard]] bool ok() const;
};
// Puts the finished files (FinishOutputFile) in their places as PutFileInPlace does, as one.
CommitResult PutFilesInPlace(const std::vector<OutputFile*>& files, FileRole role);

// What a start found of a commit that did not end.
enum class CommitEnd {
  None,      // no marker, or that of a commit of another process still under way
  Finished,  // its files all put in place
  Dropped,   // nothing of it could be had whole: its files are all as they were before it
  Partial,   // neither could be had: some of its files are new (text says which)
  Foreign,   // a file of the game master's has the marker's name: it is left as it is
};
struct InterruptedCommit {
  CommitEnd end = CommitEnd::None;
  std::string text;  // what to say on line 7 (code page 437), empty for None
};
// At the start: finishes the commit whose marker is in folder, when this process can hold the
// game folder (in another folder: when the process that wrote it is gone). While its files are all
// there, new or already in place, the rest are put in place; when one of them is gone, those
// already in place are put back from their BASE.bak and the rest removed. A damaged marker was left
// before anything was put in place: it goes, and its files are leftovers. Then the marker goes.
InterruptedCommit FinishInterruptedCommit(const std::string& folder);

// The game file that the path is, names through links, or would become, as the game folder
// names it ("QAMObjek.dat", "Sicherung/QAMObjek-000003-2026-12-24-081503.dat"); empty when it is
// none.
std::string GameFileAt(const std::string& path);
// The same for the file standard output is redirected into.
std::string GameFileOfStandardOutput();
// A folder outputs are written into (publish's, render's for every realm) that is a folder the
// programs keep, of this game folder or another: its name as the game folder names it.
std::string KeptFolderAt(const std::string& folder);

// A folder the programs keep, inside the game folder: its path, made when missing. A link, a
// file or anything else under its name is refused (NotOurFolder) and left as it is.
StorageResult KeptFolder(std::string_view name, std::string& path);
// The same without making it: ok with an empty path when there is none.
StorageResult FindKeptFolder(std::string_view name, std::string& path);

// BASE.bak beside BASE.dat (in the case the name has), or NAME.bak for another name.
std::string BackupPath(const std::string& path);
// How many dated copies of each file Sicherung/ keeps: SPIELLEITER_SICHERUNGEN when set (0
// keeps none), else 20.
std::size_t DatedCopiesKept();
// The dated copies of a file (by the name it has in the game folder) in the order they were
// made, oldest first; their names in Sicherung/.
std::vector<std::string> DatedCopiesOf(const std::string& fileName);

// Removes the temporary files of saves whose process is gone (".NAME.neuPID-N" in the folder),
// but none that the marker of a commit to be finished names.
void RemoveLeftovers(const std::string& directory);

// The game folder held by this process, so that a second workbench or tool does not write
// into it; other is the process that holds it when this one could not.
struct FolderLock {
  bool held = false;
  long other = 0;
};
FolderLock LockGameFolder();
// Lets go of the game folder this process holds (before its folder is removed: a folder made
// later must not find itself held).
void LetGoOfGameFolder();
// Whether this process may write the files named (UTF-8, "Statisti.txt") into the game folder:
// ok, or Locked with the holder and the files, for the caller to say.
StorageResult MayWriteIntoGameFolder(std::string files);

// Copies the file whole into a file of its own at target (as private as the file): written
// beside it, flushed and put in place, or nothing left behind.
FileResult CopyWholeFile(const std::string& file, const std::string& target);

// The recovery copies, kept in Rettung/ when the program must end without asking: the world
// as QAMObjek.dat with QAMSpiel.dat, a player's map as <Reich>.dat.
inline constexpr std::string_view kRecoveryMap = "QAMObjek.dat";
inline constexpr std::string_view kRecoveryPlayers = "QAMSpiel.dat";
// The path of a recovery copy; empty when Rettung/ is no folder of the game (refused says why).
std::string RecoveryPath(std::string_view file);
StorageResult WriteRecoveryWorld(const World& world);
StorageResult WriteRecoveryMap(const World& world, const Spieler& spieler);
// The recovery copies there are, by what they hold ("Welt", then the realms, code page 437);
// refused says why there are none to be looked at when Rettung is no folder.
std::vector<std::string> RecoveryCopiesFound(StorageResult& refused);
// Removes a recovery copy, and Rettung/ once it is empty.
void ForgetRecoveryCopy(std::string_view file);

}  // namespace sl
