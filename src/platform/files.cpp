// Record files and text files over buffered C streams: one system call per buffer, not per
// record.
#include "platform/files.h"

#include <cerrno>
#include <filesystem>
#include <utility>

#include "platform/errors.h"

#ifndef SPIELLEITER_DATA_DIR
#define SPIELLEITER_DATA_DIR ""
#endif

namespace sl {

namespace {
std::string dataDirectory = SPIELLEITER_DATA_DIR;
constexpr std::size_t kBufferBytes = 1 << 20;

// A missing file is error 2, a missing directory on its way error 3.
int MissingNumber(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return kFileNotFound;
  std::error_code ec;
  return std::filesystem::is_directory(path.substr(0, slash), ec) ? kFileNotFound : kPathNotFound;
}

FileResult Open(std::FILE*& stream, const std::string& path, const char* mode) {
  errno = 0;
  stream = std::fopen(path.c_str(), mode);
  if (stream == nullptr) {
    const int number = errno == ENOENT ? MissingNumber(path) : OpenErrorNumber();
    return {number, 0};
  }
  std::setvbuf(stream, nullptr, _IOFBF, kBufferBytes);
  return {};
}

FileResult Close(std::FILE*& stream, int failure) {
  if (stream == nullptr) return {};
  const int rc = std::fclose(stream);
  stream = nullptr;
  return rc == 0 ? FileResult{} : FileResult{failure, 0};
}
}  // namespace

const std::string& DataDirectory() {
  return dataDirectory;
}
void SetDataDirectory(std::string directory) {
  dataDirectory = std::move(directory);
}

std::string DataPath(std::string_view fileName) {
  std::string path = dataDirectory;
  if (!path.empty() && path.back() != '/') path.push_back('/');
  path.append(fileName);
  return path;
}

int OpenErrorNumber() {
  switch (errno) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return kAccessDenied;
    default:
      return kReadError;
  }
}

FileResult CreateRecordFile(RecordFile& file, const std::string& path, std::size_t recordSize) {
  file.path = path;
  file.recordSize = recordSize;
  file.records = 0;
  return Open(file.file, path, "wb");
}

FileResult OpenRecordFile(RecordFile& file, const std::string& path, std::size_t recordSize) {
  file.path = path;
  file.recordSize = recordSize;
  file.records = 0;
  return Open(file.file, path, "rb");
}

FileResult ReadRecord(RecordFile& file, void* record) {
  if (std::fread(record, file.recordSize, 1, file.file) != 1) return {kReadError, file.records};
  ++file.records;
  return {};
}

FileResult WriteRecord(RecordFile& file, const void* record) {
  if (std::fwrite(record, file.recordSize, 1, file.file) != 1) return {kWriteError, file.records};
  ++file.records;
  return {};
}

bool AtEnd(RecordFile& file, FileResult& result) {
  const int c = std::fgetc(file.file);
  if (c == EOF) {
    if (std::ferror(file.file)) result = {kReadError, file.records};
    return true;
  }
  std::ungetc(c, file.file);
  return false;
}

FileResult CloseRecordFile(RecordFile& file) {
  return Close(file.file, kWriteError);
}

FileResult CreateTextFile(TextFile& file, const std::string& path) {
  file.path = path;
  return Open(file.file, path, "wb");
}

FileResult WriteText(TextFile& file, std::string_view cp437) {
  if (!cp437.empty() && std::fwrite(cp437.data(), cp437.size(), 1, file.file) != 1) {
    return {kWriteError, 0};
  }
  return {};
}

FileResult WriteTextLine(TextFile& file, std::string_view cp437) {
  const FileResult result = WriteText(file, cp437);
  if (!result.ok()) return result;
  return WriteText(file, "\r\n");
}

FileResult CloseTextFile(TextFile& file) {
  return Close(file.file, kWriteError);
}

}  // namespace sl
