// Files: whole files read at once, and files written beside their target and put in its place
// only when they are complete, so that a failure never costs the old file. Every operation is
// checked at once; every failure carries its error number (2 not found, 3 path not found,
// 5 access denied, 100 read error or early end, 101 write error).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

// The outcome of a file operation: 0 or the error number, and the record it happened at.
struct FileResult {
  int error = 0;
  std::uint64_t record = 0;
  [[nodiscard]] bool ok() const { return error == 0; }
};

// The whole content of a file.
FileResult ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes);

// A file read from the start in pieces of the reader's choosing.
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
  std::string target;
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
// The text followed by the line end carriage return, line feed.
FileResult WriteOutputLine(OutputFile& out, std::string_view cp437);
// Flushes the temporary file to the disk and closes it.
FileResult FinishOutputFile(OutputFile& out);
// Puts the finished file in the target's place. The file it replaces stays as backup (when
// backup is not empty), replacing an older backup; the target exists at every moment.
FileResult ReplaceTarget(OutputFile& out, const std::string& backup);
// Closes and removes the temporary file; the target stays as it was.
void DiscardOutputFile(OutputFile& out);

}  // namespace sl
