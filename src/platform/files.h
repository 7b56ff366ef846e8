// Files: record files of a fixed record size and text files, every operation checked at once,
// every failure carrying its error number (2 not found, 3 path not found, 5 access denied,
// 100 read error or early end, 101 write error).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace sl {

// The directory every data file lives in; empty means the current directory.
const std::string& DataDirectory();
void SetDataDirectory(std::string directory);
// The path of a data file: the data directory followed by the file name (UTF-8).
std::string DataPath(std::string_view fileName);

// The outcome of a file operation: 0 or the error number, and the record it happened at.
struct FileResult {
  int error = 0;
  std::uint64_t record = 0;
  [[nodiscard]] bool ok() const { return error == 0; }
};

struct RecordFile {
  std::FILE* file = nullptr;
  std::size_t recordSize = 0;
  std::uint64_t records = 0;  // records read or written so far
  std::string path;
};

FileResult CreateRecordFile(RecordFile& file, const std::string& path, std::size_t recordSize);
FileResult OpenRecordFile(RecordFile& file, const std::string& path, std::size_t recordSize);
FileResult ReadRecord(RecordFile& file, void* record);
FileResult WriteRecord(RecordFile& file, const void* record);
// Whether no further byte follows; a failing test is a read error.
bool AtEnd(RecordFile& file, FileResult& result);
FileResult CloseRecordFile(RecordFile& file);

struct TextFile {
  std::FILE* file = nullptr;
  std::string path;
};

FileResult CreateTextFile(TextFile& file, const std::string& path);
FileResult WriteText(TextFile& file, std::string_view cp437);
// The text followed by the line end carriage return, line feed.
FileResult WriteTextLine(TextFile& file, std::string_view cp437);
FileResult CloseTextFile(TextFile& file);

// The error number of the current errno for an open, read or write.
int OpenErrorNumber();

}  // namespace sl
