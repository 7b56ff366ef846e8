// Files: whole files read at once, and files written beside their target and put in its place
// only when they are complete, so that a failure never costs the old file. Every operation is
// checked at once; every failure carries its error number (2 not found, 3 path not found,
// 5 access denied, 100 read error or early end, 101 write error).
//
// Only regular files are data files: a folder, a pipe or a device under a data file's name is
// refused before it is read or moved, and said what it is. A file reached through a symbolic
// link is replaced where the link points, and the link stays. A replaced file keeps its mode
// and group; a read-only file is not replaced. (Windows has neither modes nor groups for this,
// and a path there is taken as written; its read-only attribute counts.) The file a save
// replaces stays as BASE.bak and as a dated copy in the folder Sicherung/ of the data
// directory. Temporary files that a process left behind when it was killed are removed once
// that process is gone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os.h"

namespace sl {

// The directory every data file lives in; empty means the current directory.
const std::string& DataDirectory();
void SetDataDirectory(std::string directory);
// The path of a data file: the data directory followed by the file name (UTF-8).
std::string DataPath(std::string_view fileName);
// The name under which a data file is found: the name itself if it exists, else the one file
// of the data directory whose name is the same but for ASCII case (files copied from a DOS
// disk are often QAMOBJEK.DAT), else the name itself.
std::string FindDataFile(std::string_view fileName);

// What a path names (FileKind), a symbolic link followed.
FileKind KindOf(const std::string& path);

// Why a file was left alone, besides the error number.
enum class FileRefusal {
  None,
  NotAFile,  // a folder, a pipe, a device ...: see kind
  ReadOnly,  // the target may not be written: it is not replaced
  TooLarge,  // longer than the reader takes
};

// The outcome of a file operation: 0 or the error number, and the record it happened at.
struct FileResult {
  int error = 0;
  std::uint64_t record = 0;
  FileRefusal refusal = FileRefusal::None;
  FileKind kind = FileKind::Regular;  // what the path was, for NotAFile
  // A save that could not keep BASE.bak because something other than a file has that name
  // (it is left as it is; the dated copy is kept all the same).
  bool backupBlocked = false;
  [[nodiscard]] bool ok() const { return error == 0; }
};

// The whole content of a regular file of at most limit bytes.
FileResult ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes,
                         std::size_t limit = SIZE_MAX);
// The same for what standard input is redirected from.
FileResult ReadWholeStandardInput(std::vector<std::uint8_t>& bytes, std::size_t limit = SIZE_MAX);

// A regular file read from the start in pieces of the reader's choosing.
struct InputFile {
  std::FILE* file = nullptr;
};

FileResult OpenInputFile(InputFile& in, const std::string& path);
// Up to count bytes into bytes, got of them; fewer than count only at the end of the file.
FileResult ReadInput(InputFile& in, void* bytes, std::size_t count, std::size_t& got);
void CloseInputFile(InputFile& in);

// A file being written. Its bytes go to a temporary file beside the target; the target is
// replaced only by ReplaceTarget, after the temporary file is complete on the disk.
struct OutputFile {
  std::FILE* file = nullptr;
  std::unique_ptr<char[]> buffer;  // the file's stdio buffer, released when the file is closed
  std::string target;              // where the bytes go: a symbolic link's target
  std::string temporary;

  OutputFile() = default;
  // One left unfinished (the program ended while it was written) is discarded: closed before
  // its buffer goes, and the temporary file removed.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
};

FileResult CreateOutputFile(OutputFile& out, const std::string& target);
FileResult WriteOutput(OutputFile& out, const void* bytes, std::size_t count);
// Flushes the temporary file to the disk and closes it.
FileResult FinishOutputFile(OutputFile& out);

// What a save keeps of the file it replaces.
enum class Keep {
  Nothing,  // reports: made anew every time
  Copies,   // game files: BASE.bak beside it, and a dated copy in Sicherung/
};
// Puts the finished file in the target's place; the target exists at every moment.
FileResult ReplaceTarget(OutputFile& out, Keep keep);
// Closes and removes the temporary file; the target stays as it was.
void DiscardOutputFile(OutputFile& out);

// BASE.bak beside BASE.dat (in the case the name has), or NAME.bak for another name.
std::string BackupPath(const std::string& path);
// The folder of the dated copies, and how many of each file it keeps: SPIELLEITER_SICHERUNGEN
// when set (0 keeps none), else 20.
inline constexpr std::string_view kDatedCopiesFolder = "Sicherung";
std::size_t DatedCopiesKept();

// Removes the temporary files of saves whose process is gone (".NAME.neuPID-N" in the folder).
void RemoveLeftovers(const std::string& directory);

// The game folder held by this process, so that a second workbench or tool does not write
// into it; other is the process that holds it when this one could not.
struct FolderLock {
  bool held = false;
  long other = 0;
};
FolderLock LockDataDirectory();

}  // namespace sl
