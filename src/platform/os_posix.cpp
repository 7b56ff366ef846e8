// The operating system on Linux and other POSIX systems: what a program may look at and ask
// for. The calls that change files and folders are os_posix_writes.cpp.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/errors.h"
#include "platform/os.h"
#include "platform/posix_errors.h"

namespace sl::os {

namespace posix {

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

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

int WriteErrorNumber() {
  switch (errno) {
    case EACCES:
    case EPERM:
    case EROFS:
      return kAccessDenied;
    default:
      return kWriteError;
  }
}

}  // namespace posix

namespace {

using posix::DirectoryOf;
using posix::OpenErrorNumber;

FileKind KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::Regular;
  if (S_ISDIR(mode)) return FileKind::Directory;
  if (S_ISFIFO(mode)) return FileKind::Pipe;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return FileKind::Device;
  if (S_ISSOCK(mode)) return FileKind::Socket;
  return FileKind::Other;
}

// A descriptor opened for reading as a stream, if it is a regular file; closed otherwise.
Opened Streamed(int fd) {
  Opened opened;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    ::close(fd);
    opened.error = kReadError;
    return opened;
  }
  opened.kind = KindOfMode(info.st_mode);
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    opened.error = kAccessDenied;
    return opened;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  opened.size = static_cast<std::uint64_t>(info.st_size);
  opened.file = ::fdopen(fd, "rb");
  if (opened.file == nullptr) {
    ::close(fd);
    opened.error = kReadError;
  }
  return opened;
}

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

volatile std::sig_atomic_t pendingSignal = 0;

extern "C" void NoteEndSignal(int signal) {
  pendingSignal = signal;
}

}  // namespace

FileKind KindOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return FileKind::Missing;
  return KindOfMode(info.st_mode);
}

FileKind KindOfEntry(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return FileKind::Missing;
  return S_ISLNK(info.st_mode) ? FileKind::Link : KindOfMode(info.st_mode);
}

bool IdentityOf(const std::string& path, FileIdentity& identity) {
  struct stat info {};
  if (::stat(path.empty() ? "." : path.c_str(), &info) != 0) return false;
  identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  return true;
}

bool StandardOutputIdentity(FileIdentity& identity) {
  struct stat info {};
  if (::fstat(STDOUT_FILENO, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  identity = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
  return true;
}

std::string StoredName(const std::string& path, const std::string& name) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? name : std::string();
}

bool OtherThanAFile(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode);
}

bool ListFolder(const std::string& folder, std::vector<std::string>& names) {
  names.clear();
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return false;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return true;
}

bool ReadOnly(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  // The write bits count even for a user whom the system would let write anyway.
  return (info.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

std::string FileBehindLinks(const std::string& path) {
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

Opened OpenToRead(const std::string& path) {
  errno = 0;
  // Without waiting: a pipe without a writer or a device is refused, not waited on.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    Opened failed;
    failed.error = OpenErrorNumber(path, kReadError);
    return failed;
  }
  return Streamed(fd);
}

void StartWritingToDisk(std::FILE* file, std::size_t count) {
#ifdef __linux__
  // The bytes just written end at the file's position (it is written through, unbuffered).
  const off_t end = ::ftello(file);
  if (end < 0) return;
  const off_t from = std::max<off_t>(0, end - static_cast<off_t>(count));
  ::sync_file_range(::fileno(file), from, end - from, SYNC_FILE_RANGE_WRITE);
#else
  (void)file;
  (void)count;
#endif
}

Opened OpenStandardInput() {
  return OpenToRead("/dev/stdin");
}

FileKind StandardInputKind() {
  struct stat input {};
  if (::fstat(STDIN_FILENO, &input) != 0) return FileKind::Missing;
  return KindOfMode(input.st_mode);
}

std::tm LocalTime(std::time_t moment) {
  std::tm local{};
  ::localtime_r(&moment, &local);
  return local;
}

void TakeArgumentsAsUtf8(int& /*argc*/, char**& /*argv*/) {
  // They are already: the system passes the bytes as they were typed.
}

void PrintUtf8ToTheConsole() {}

void ReachStartingConsole() {}

std::string ExecutablePath() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.string();
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  return home == nullptr ? std::string() : std::string(home);
}

std::string UserSettingsFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return config;
  const std::string home = HomeFolder();
  return home.empty() ? std::string() : home + "/.config";
}

long ProcessId() {
  return ::getpid();
}

bool ProcessAlive(long process) {
  return ::kill(static_cast<pid_t>(process), 0) == 0 || errno != ESRCH;
}

FolderHold HoldFolder(const std::string& folder) {
  FolderHold hold;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    hold.held = true;  // no folder to keep others out of
    return hold;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // A file system without locks cannot keep anyone out: the folder counts as held.
    hold.held = errno != EWOULDBLOCK;
    struct stat info {};
    if (!hold.held && ::fstat(fd, &info) == 0) hold.other = LockHolder(info);
    ::close(fd);
    return hold;
  }
  // Held on the folder itself: nothing is added to the game folder, and the system lets go
  // when the process ends, however it ends.
  hold.held = true;
  hold.handle = fd;
  return hold;
}

void LetGoOfFolder(FolderHold& hold) {
  if (hold.handle >= 0) ::close(static_cast<int>(hold.handle));
  hold = FolderHold{};
}

void* ReserveStore(std::size_t bytes) {
  // Address space only: the system gives pages as they are first touched.
  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) return nullptr;
#ifdef MADV_HUGEPAGE
  // In the system's large pages where it has them: a walk over many Objekte (the map's symbols
  // drawn afresh, a save) then waits far less for the translation of their addresses.
  ::madvise(p, bytes, MADV_HUGEPAGE);
#endif
  return p;
}

bool CommitStore(void* /*start*/, std::size_t /*bytes*/) {
  return true;  // the pages come when they are first touched
}

void CatchEndSignals() {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    struct sigaction action {};
    action.sa_handler = NoteEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a blocked read returns, and the key read sees the signal
    sigaction(signal, &action, nullptr);
  }
}

int PendingEndSignal() {
  return pendingSignal;
}

void ForgetEndSignal() {
  pendingSignal = 0;
}

void KillThisProcess() {
  ::kill(::getpid(), SIGKILL);
  ::_exit(137);  // not reached: SIGKILL cannot be caught
}

void RaiseEndSignal() {
  // To the process, not to this thread: the thread that waits in a read is the one told.
  ::kill(::getpid(), SIGTERM);
}

StreamRead ReadStreamByte(int stream, char& byte) {
  const ssize_t got = ::read(stream, &byte, 1);
  if (got == 1) return StreamRead::Got;
  return got < 0 && errno == EINTR ? StreamRead::Interrupted : StreamRead::End;
}

}  // namespace sl::os
