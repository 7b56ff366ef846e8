// Files: whole files read at once, and files written beside their target and put in its place
// in one rename only when they are complete on the disk, so that a failure never costs the old
// file. Every operation is checked at once; every failure carries its error number (2 not
// found, 3 path not found, 5 access denied, 100 read error or early end, 101 write error).
//
// Only regular files are read: a folder, a pipe or a device under the name is refused before a
// read could wait on it, and said what it is. What the game folder makes of these (which files
// are the game's, the copies a save keeps, the lock) is storage/game_folder.h.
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
// The path of a name in a folder: the folder, a separator unless it ends with one, the name.
std::string InFolder(const std::string& folder, std::string_view name);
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
// replaced only by PutOutputInPlace, after the temporary file is complete on the disk.
struct OutputFile {
  std::FILE* file = nullptr;
  std::unique_ptr<char[]> buffer;  // the file's stdio buffer, released when the file is closed
  std::string target;
  std::string temporary;

  OutputFile() = default;
  // One left unfinished (the program ended while it was written) is discarded: closed before
  // its buffer goes, and the temporary file removed.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
};

// Starts a file that is to take the place of target: a regular file, nothing yet, or a symbolic
// link, which the new file replaces (a link is never written through). Anything else under the
// name (a folder, a pipe, a device ...) and a read-only file are refused before anything is
// opened. A new file gets the mode and group of the regular file it replaces, or of like.
FileResult CreateOutputFile(OutputFile& out, const std::string& target,
                            const std::string& like = {});
FileResult WriteOutput(OutputFile& out, const void* bytes, std::size_t count);
// Lets the writes of the file go to the system as they are given, each in one call, not
// through a buffer: for a writer that gathers large blocks of its own. Before the first write.
void WriteThrough(OutputFile& out);
// Starts putting the last count bytes written on the disk while the writer goes on; the file is
// on the disk only when FinishOutputFile has flushed it.
void StartOutputToDisk(OutputFile& out, std::size_t count);
// Flushes the temporary file to the disk and closes it.
FileResult FinishOutputFile(OutputFile& out);
// Puts the finished file in the target's place in one rename; the target exists at every moment.
// When backup is not empty the file that was there stays under that name as well.
FileResult PutOutputInPlace(OutputFile& out, const std::string& backup);
// Closes and removes the temporary file; the target stays as it was.
void DiscardOutputFile(OutputFile& out);

// Whether a file name is one of the temporary names CreateOutputFile gives (".NAME.neuPID-N"),
// and of which process.
bool IsTemporaryName(std::string_view name, long& process);

}  // namespace sl
