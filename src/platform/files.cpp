// Files: whole-file reads, and writes through a temporary file that replaces its target only
// when it is complete on the disk.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <utility>

#include "platform/errors.h"
#include "platform/text.h"

#ifndef SPIELLEITER_DATA_DIR
#define SPIELLEITER_DATA_DIR ""
#endif

namespace sl {

namespace {

// The folder the build names, empty for the working directory.
std::string dataDirectory = SPIELLEITER_DATA_DIR;  // NOLINT(readability-redundant-string-init)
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

FileKind KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::Regular;
  if (S_ISDIR(mode)) return FileKind::Directory;
  if (S_ISFIFO(mode)) return FileKind::Pipe;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return FileKind::Device;
  if (S_ISSOCK(mode)) return FileKind::Socket;
  return FileKind::Other;
}

FileResult NotAFile(mode_t mode) {
  FileResult result{kAccessDenied, 0};
  result.refusal = FileRefusal::NotAFile;
  result.kind = KindOfMode(mode);
  return result;
}

// Opens a data file for reading, refusing whatever is not a regular file before a read could
// wait on it (a pipe without a writer, a device).
FileResult OpenRegular(const std::string& path, int& fd, struct stat& info) {
  errno = 0;
  fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {OpenErrorNumber(path, kReadError), 0};
  if (::fstat(fd, &info) != 0) {
    ::close(fd);
    fd = -1;
    return {kReadError, 0};
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    fd = -1;
    return NotAFile(info.st_mode);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return {};
}

// The file a path names in the end: a chain of symbolic links followed to its last target.
std::string Resolved(const std::string& path) {
  std::string at = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return at;
    std::vector<char> buffer(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
    const ssize_t n = ::readlink(at.c_str(), buffer.data(), buffer.size());
    if (n <= 0) return at;
    std::string link(buffer.data(), static_cast<std::size_t>(n));
    if (link.front() == '/') {
      at = link;
    } else {
      at = DirectoryOf(at);
      at += '/';
      at += link;
    }
  }
  return at;
}

bool ReadOnly(const struct stat& info, const std::string& path) {
  // The write bits count even for a user whom the system would let write anyway.
  return (info.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

bool IsDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The date part of a dated copy: YYYY-MM-DD-HHMMSS, perhaps with "-N" after it.
bool IsDateStamp(std::string_view text) {
  if (text.size() < 17) return false;
  const std::string_view date = text.substr(0, 17);
  for (std::size_t i = 0; i < date.size(); ++i) {
    const bool dash = i == 4 || i == 7 || i == 10;
    if (dash ? date[i] != '-' : (date[i] < '0' || date[i] > '9')) return false;
  }
  const std::string_view rest = text.substr(17);
  return rest.empty() || (rest.front() == '-' && IsDigits(rest.substr(1)));
}

std::string DateStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
  return stamp;
}

// The file about to be replaced, kept in Sicherung/ under its name and the time; only the
// newest copies of each file stay. A copy that cannot be made costs the save nothing.
void KeepDatedCopy(const std::string& path) {
  const std::size_t kept = DatedCopiesKept();
  if (kept == 0) return;
  namespace fs = std::filesystem;
  const fs::path file(path);
  const std::string stem = file.stem().string();
  const std::string extension = file.extension().string();
  const fs::path folder = DataPath(kDatedCopiesFolder);
  std::error_code ec;
  fs::create_directories(folder, ec);
  const std::string stamp = DateStamp();
  const std::string dated = stem + "-" + stamp;
  fs::path copy = folder / (dated + extension);
  for (int n = 2; fs::exists(copy, ec) && n < 1000; ++n) {
    copy = folder / dated;
    copy += "-" + std::to_string(n);
    copy += extension;
  }
  if (::link(path.c_str(), copy.c_str()) != 0) {
    fs::copy_file(path, copy, ec);
    if (ec) return;
  }
  // The copies of this file by their time: the stamp, then the number of a second save in the
  // same second.
  struct Copy {
    std::string stamp;
    long n = 1;
    std::string name;
  };
  std::vector<Copy> copies;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() <= stem.size() + 1 + extension.size() || name.rfind(stem + "-", 0) != 0 ||
        name.substr(name.size() - extension.size()) != extension) {
      continue;
    }
    const std::string middle =
        name.substr(stem.size() + 1, name.size() - stem.size() - 1 - extension.size());
    if (!IsDateStamp(middle)) continue;
    const long n = middle.size() > 17 ? std::strtol(middle.c_str() + 18, nullptr, 10) : 1;
    copies.push_back({middle.substr(0, 17), n, name});
  }
  std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) {
    return a.stamp != b.stamp ? a.stamp < b.stamp : a.n < b.n;
  });
  for (std::size_t i = 0; i + kept < copies.size(); ++i) fs::remove(folder / copies[i].name, ec);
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
  std::string exact(fileName);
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

FileKind KindOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return FileKind::Missing;
  return KindOfMode(info.st_mode);
}

FileResult ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes,
                         std::size_t limit) {
  bytes.clear();
  int fd = -1;
  struct stat info {};
  const FileResult opened = OpenRegular(path, fd, info);
  if (!opened.ok()) return opened;
  FileResult tooLarge{kReadError, 0};
  tooLarge.refusal = FileRefusal::TooLarge;
  if (static_cast<std::uint64_t>(info.st_size) > limit) {
    ::close(fd);
    return tooLarge;
  }
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) {
    ::close(fd);
    return {kReadError, 0};
  }
  if (info.st_size > 0) bytes.reserve(static_cast<std::size_t>(info.st_size));
  std::vector<std::uint8_t> chunk(kBufferBytes);
  bool failed = false;
  bool grew = false;
  for (;;) {
    const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), file);
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
    if (bytes.size() > limit) {
      grew = true;  // the file grew while it was read
      break;
    }
    if (n < chunk.size()) {
      failed = std::ferror(file) != 0;
      break;
    }
  }
  std::fclose(file);
  if (grew) {
    bytes.clear();
    return tooLarge;
  }
  return failed ? FileResult{kReadError, 0} : FileResult{};
}

FileResult OpenInputFile(InputFile& in, const std::string& path) {
  int fd = -1;
  struct stat info {};
  const FileResult opened = OpenRegular(path, fd, info);
  if (!opened.ok()) return opened;
  in.file = ::fdopen(fd, "rb");
  if (in.file == nullptr) {
    ::close(fd);
    return {kReadError, 0};
  }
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
  out.target = Resolved(target);
  struct stat info {};
  const bool exists = ::stat(out.target.c_str(), &info) == 0;
  if (exists && !S_ISREG(info.st_mode)) return NotAFile(info.st_mode);
  if (exists && ReadOnly(info, out.target)) {
    FileResult refused{kAccessDenied, 0};
    refused.refusal = FileRefusal::ReadOnly;
    return refused;
  }
  const std::string directory = DirectoryOf(out.target);
  RemoveLeftovers(directory);
  // A name of our own beside the target, so that the rename stays within one directory.
  const std::string stem = directory + "/." + std::filesystem::path(out.target).filename().string();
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
    if (exists) {
      // The new file is what the old one was to the system: a private world stays private.
      ::fchmod(fd, info.st_mode & 07777);
      if (::fchown(fd, static_cast<uid_t>(-1), info.st_gid) != 0) {
        // A group the user is not in cannot be given; the mode still is.
      }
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

FileResult FinishOutputFile(OutputFile& out) {
  if (out.file == nullptr) return {kWriteError, 0};
  bool failed = std::fflush(out.file) != 0;
  failed = ::fsync(::fileno(out.file)) != 0 || failed;
  failed = std::fclose(out.file) != 0 || failed;
  out.file = nullptr;
  out.buffer.reset();
  return failed ? FileResult{kWriteError, 0} : FileResult{};
}

FileResult ReplaceTarget(OutputFile& out, Keep keep) {
  if (out.file != nullptr || out.temporary.empty()) return {kWriteError, 0};
  FileResult result;
  struct stat info {};
  const bool exists = ::stat(out.target.c_str(), &info) == 0;
  if (exists && !S_ISREG(info.st_mode)) {
    // It became something else while the file was written: it is not moved aside.
    DiscardOutputFile(out);
    return NotAFile(info.st_mode);
  }
  bool movedAway = false;
  const std::string backup = BackupPath(out.target);
  if (keep == Keep::Copies && exists) {
    KeepDatedCopy(out.target);
    struct stat old {};
    if (::lstat(backup.c_str(), &old) == 0 && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode)) {
      result.backupBlocked = true;  // a folder or a device named like the backup stays
    } else {
      // The old file gets a second name first, so the target never goes missing. Where the
      // file system has no hard links, the old file is renamed to the backup instead.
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
  }
  if (::rename(out.temporary.c_str(), out.target.c_str()) != 0) {
    const int number = OpenErrorNumber(out.target, kWriteError);
    if (movedAway) ::rename(backup.c_str(), out.target.c_str());  // the old file back in place
    DiscardOutputFile(out);
    return {number, 0};
  }
  out.temporary.clear();
  SyncDirectory(DirectoryOf(out.target));
  return result;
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

std::string BackupPath(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  std::string tail = path.size() >= nameAt + 4 ? path.substr(path.size() - 4) : std::string();
  std::transform(tail.begin(), tail.end(), tail.begin(), LowerAscii);
  const bool dat = tail == ".dat" && path.size() > nameAt + 4;
  return (dat ? path.substr(0, path.size() - 4) : path) + ".bak";
}

std::size_t DatedCopiesKept() {
  const char* kept = std::getenv("SPIELLEITER_SICHERUNGEN");
  if (kept == nullptr || *kept == '\0') return 20;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(kept, &end, 10);
  return end != nullptr && *end == '\0' ? static_cast<std::size_t>(value) : 20;
}

void RemoveLeftovers(const std::string& directory) {
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> gone;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    // ".NAME.neuPID-N", exactly as CreateOutputFile names them.
    const std::size_t neu = name.rfind(".neu");
    if (name.size() < 2 || name.front() != '.' || neu == std::string_view::npos || neu == 0) {
      continue;
    }
    const std::string_view rest = name.substr(neu + 4);
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos || !IsDigits(rest.substr(0, dash)) ||
        !IsDigits(rest.substr(dash + 1)) || dash > 9) {
      continue;
    }
    const long pid = std::strtol(std::string(rest.substr(0, dash)).c_str(), nullptr, 10);
    if (pid <= 0 || pid == ::getpid()) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // still running
    gone.emplace_back(name);
  }
  ::closedir(dir);
  for (const std::string& name : gone) {
    ::unlink(((directory.empty() ? std::string(".") : directory) + "/" + name).c_str());
  }
}

namespace {

// The process that holds a lock on the file of this device and inode, by the system's table
// of locks; 0 when it cannot be told.
long LockHolder(const struct stat& info) {
  std::ifstream locks("/proc/locks");
  const std::string wanted = [&] {
    char text[64];
    std::snprintf(text, sizeof text, "%02x:%02x:%llu", major(info.st_dev), minor(info.st_dev),
                  static_cast<unsigned long long>(info.st_ino));
    return std::string(text);
  }();
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string number, kind, advisory, mode, pid, where;
    fields >> number >> kind;
    if (kind == "->") fields >> kind;  // a waiter, not the holder
    fields >> advisory >> mode >> pid >> where;
    if (where == wanted && line.find("->") == std::string::npos) {
      return std::strtol(pid.c_str(), nullptr, 10);
    }
  }
  return 0;
}

}  // namespace

FolderLock LockDataDirectory() {
  static std::string lockedFolder;
  static int lockFd = -1;
  const std::string folder = DataDirectory().empty() ? "." : DataDirectory();
  if (lockFd >= 0 && folder == lockedFolder) return {true, 0};
  if (lockFd >= 0) ::close(lockFd);
  lockFd = -1;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {true, 0};  // no folder to keep others out of
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int failure = errno;
    // A file system without locks cannot keep anyone out: the folder counts as held.
    if (failure != EWOULDBLOCK) {
      ::close(fd);
      return {true, 0};
    }
    FolderLock refused{false, 0};
    struct stat info {};
    if (::fstat(fd, &info) == 0) refused.other = LockHolder(info);
    ::close(fd);
    return refused;
  }
  // Held on the folder itself for the whole run: nothing is added to the game folder, and the
  // system lets go when the process ends, however it ends.
  lockFd = fd;
  lockedFolder = folder;
  return {true, 0};
}

}  // namespace sl
