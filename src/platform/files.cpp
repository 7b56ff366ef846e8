// Files: whole-file reads, and writes through a temporary file that replaces its target only
// when it is complete on the disk.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <utility>

#include "platform/errors.h"

#ifndef SPIELLEITER_DATA_DIR
#define SPIELLEITER_DATA_DIR ""
#endif

namespace sl {

namespace {

std::string dataDirectory = SPIELLEITER_DATA_DIR;
constexpr std::size_t kBufferBytes = 1 << 20;

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The error number of errno after an open: a missing file is 2, a missing directory on its
// way 3, a file that may not be opened 5.
int OpenErrorNumber(const std::string& path, int failure) {
  switch (errno) {
    case ENOENT: {
      std::error_code ec;
      return std::filesystem::is_directory(DirectoryOf(path), ec) ? kFileNotFound : kPathNotFound;
    }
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
      return failure;
  }
}

bool SameButForCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) {
      return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

void SyncDirectory(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);  // the renames are then on the disk too; a failure here loses nothing
  ::close(fd);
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

std::string FindDataFile(std::string_view fileName) {
  const std::string exact(fileName);
  struct stat info {};
  if (::stat(DataPath(exact).c_str(), &info) == 0) return exact;
  DIR* dir = ::opendir(dataDirectory.empty() ? "." : dataDirectory.c_str());
  if (dir == nullptr) return exact;
  std::string found;
  int matches = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (SameButForCase(entry->d_name, fileName)) {
      found = entry->d_name;
      ++matches;
    }
  }
  ::closedir(dir);
  // Two files that differ only in case: neither is taken on a guess.
  return matches == 1 ? found : exact;
}

FileResult ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return {OpenErrorNumber(path, kReadError), 0};
  struct stat info {};
  if (::fstat(::fileno(file), &info) == 0 && info.st_size > 0) {
    bytes.reserve(static_cast<std::size_t>(info.st_size));
  }
  std::vector<std::uint8_t> chunk(kBufferBytes);
  bool failed = false;
  for (;;) {
    const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), file);
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
    if (n < chunk.size()) {
      failed = std::ferror(file) != 0;
      break;
    }
  }
  std::fclose(file);
  return failed ? FileResult{kReadError, 0} : FileResult{};
}

FileResult OpenInputFile(InputFile& in, const std::string& path) {
  errno = 0;
  in.file = std::fopen(path.c_str(), "rb");
  if (in.file == nullptr) return {OpenErrorNumber(path, kReadError), 0};
  return {};
}

FileResult ReadInput(InputFile& in, void* bytes, std::size_t count, std::size_t& got) {
  got = std::fread(bytes, 1, count, in.file);
  if (got < count && std::ferror(in.file) != 0) return {kReadError, 0};
  return {};
}

void CloseInputFile(InputFile& in) {
  if (in.file != nullptr) std::fclose(in.file);
  in.file = nullptr;
}

FileResult CreateOutputFile(OutputFile& out, const std::string& target) {
  out.target = target;
  // A name of our own beside the target, so that the rename stays within one directory.
  const std::string stem =
      DirectoryOf(target) + "/." + std::filesystem::path(target).filename().string();
  for (int attempt = 0; attempt < 100; ++attempt) {
    out.temporary = stem + ".neu" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    errno = 0;
    const int fd = ::open(out.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      const int number = OpenErrorNumber(out.temporary, kWriteError);
      out.temporary.clear();
      return {number, 0};
    }
    out.file = ::fdopen(fd, "wb");
    if (out.file == nullptr) {
      ::close(fd);
      ::unlink(out.temporary.c_str());
      out.temporary.clear();
      return {kWriteError, 0};
    }
    // stdio takes the size only together with a buffer: given none, it keeps its own few KiB
    // and would write the file in that many system calls.
    out.buffer = std::make_unique_for_overwrite<char[]>(kBufferBytes);
    std::setvbuf(out.file, out.buffer.get(), _IOFBF, kBufferBytes);
    return {};
  }
  out.temporary.clear();
  return {kWriteError, 0};
}

FileResult WriteOutput(OutputFile& out, const void* bytes, std::size_t count) {
  if (count != 0 && std::fwrite(bytes, count, 1, out.file) != 1) return {kWriteError, 0};
  return {};
}

FileResult WriteOutputLine(OutputFile& out, std::string_view cp437) {
  const FileResult result = WriteOutput(out, cp437.data(), cp437.size());
  if (!result.ok()) return result;
  return WriteOutput(out, "\r\n", 2);
}

FileResult FinishOutputFile(OutputFile& out) {
  if (out.file == nullptr) return {kWriteError, 0};
  bool failed = std::fflush(out.file) != 0;
  failed = ::fsync(::fileno(out.file)) != 0 || failed;
  failed = std::fclose(out.file) != 0 || failed;
  out.file = nullptr;
  out.buffer.reset();
  return failed ? FileResult{kWriteError, 0} : FileResult{};
}

FileResult ReplaceTarget(OutputFile& out, const std::string& backup) {
  if (out.file != nullptr || out.temporary.empty()) return {kWriteError, 0};
  struct stat info {};
  bool movedAway = false;
  if (!backup.empty() && ::stat(out.target.c_str(), &info) == 0) {
    // The old file gets a second name first, so the target never goes missing. Where the file
    // system has no hard links, the old file is renamed to the backup instead.
    ::unlink(backup.c_str());
    if (::link(out.target.c_str(), backup.c_str()) != 0) {
      if (::rename(out.target.c_str(), backup.c_str()) != 0) {
        const int number = OpenErrorNumber(backup, kWriteError);
        DiscardOutputFile(out);
        return {number, 0};
      }
      movedAway = true;
    }
  }
  if (::rename(out.temporary.c_str(), out.target.c_str()) != 0) {
    const int number = OpenErrorNumber(out.target, kWriteError);
    if (movedAway) ::rename(backup.c_str(), out.target.c_str());  // the old file back in place
    DiscardOutputFile(out);
    return {number, 0};
  }
  out.temporary.clear();
  SyncDirectory(DirectoryOf(out.target));
  return {};
}

OutputFile::~OutputFile() {
  DiscardOutputFile(*this);
}

void DiscardOutputFile(OutputFile& out) {
  if (out.file != nullptr) std::fclose(out.file);
  out.file = nullptr;
  out.buffer.reset();
  if (!out.temporary.empty()) ::unlink(out.temporary.c_str());
  out.temporary.clear();
}

}  // namespace sl
