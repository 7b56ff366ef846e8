// The operating system on Linux and other POSIX systems: the calls that change files and
// folders, and the flushes that put those changes on the disk. They are a part of their own so
// that the power-cut tests can link a simulated disk in their place
// (tests/support/os_powercut.cpp); everything else is os_posix.cpp.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>

#include "platform/errors.h"
#include "platform/os.h"
#include "platform/posix_errors.h"

namespace sl::os {

namespace {

using posix::DirectoryOf;
using posix::OpenErrorNumber;
using posix::WriteErrorNumber;

void SyncDirectory(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);  // the renames are then on the disk too; a failure here loses nothing
  ::close(fd);
}

// A file of this size or more takes the system a while to remove: it forgets every page of
// the file that it holds (about 60 ms for a map of 115 MB).
constexpr off_t kBigFile = off_t{16} << 20;

// Removes the backup a newer one replaces. A big one is given a name of the leftovers first
// (".NAME.neuPID-N", which a later start removes should this process end before it is gone)
// and removed on a thread of its own, so that the save does not wait for it.
void RemoveOldBackup(const std::string& backup) {
  struct stat info {};
  if (::lstat(backup.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= kBigFile) {
    static std::atomic<unsigned> aside{0};
    const std::size_t slash = backup.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : backup.substr(0, slash);
    const std::string name = slash == std::string::npos ? backup : backup.substr(slash + 1);
    const std::string gone = folder + "/." + name + ".neu" + std::to_string(ProcessId()) + "-" +
                             std::to_string(1000 + aside++);
    // Where the file system has no hard links, or the name is taken, it is removed here.
    if (::link(backup.c_str(), gone.c_str()) == 0) {
      ::unlink(backup.c_str());
      std::thread([gone] { ::unlink(gone.c_str()); }).detach();
      return;
    }
  }
  ::unlink(backup.c_str());
}

}  // namespace

bool MakeFolder(const std::string& path) {
  return ::mkdir(path.c_str(), 0777) == 0;
}

void RemoveEmptyFolder(const std::string& path) {
  ::rmdir(path.c_str());  // refuses a link, a file and a folder that holds anything
}

Created CreateNewFile(const std::string& path, const std::string& like) {
  Created created;
  errno = 0;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) {
      created.taken = true;
    } else {
      created.error = OpenErrorNumber(path, kWriteError);
    }
    return created;
  }
  struct stat info {};
  if (!like.empty() && ::stat(like.c_str(), &info) == 0) {
    // The new file is what the old one was to the system.
    ::fchmod(fd, info.st_mode & 07777);
    if (::fchown(fd, static_cast<uid_t>(-1), info.st_gid) != 0) {
      // A group the user is not in cannot be given; the mode still is.
    }
  }
  created.file = ::fdopen(fd, "wb");
  if (created.file == nullptr) {
    ::close(fd);
    ::unlink(path.c_str());
    created.error = kWriteError;
  }
  return created;
}

bool FlushToDisk(std::FILE* file) {
  return ::fsync(::fileno(file)) == 0;
}

bool FlushFolder(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // Some file systems cannot flush a folder (EINVAL): there the names go with the files.
  const bool flushed = ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
  ::close(fd);
  return flushed;
}

int PutInPlace(const std::string& replacement, const std::string& target,
               const std::string& backup) {
  bool movedAway = false;
  if (!backup.empty()) {
    // The old file gets a second name first, so the target never goes missing. Where the file
    // system has no hard links, the old file is renamed to the backup instead.
    RemoveOldBackup(backup);
    if (::link(target.c_str(), backup.c_str()) != 0) {
      if (::rename(target.c_str(), backup.c_str()) != 0) {
        return OpenErrorNumber(backup, kWriteError);
      }
      movedAway = true;
    }
  }
  if (::rename(replacement.c_str(), target.c_str()) != 0) {
    const int number = OpenErrorNumber(target, kWriteError);
    if (movedAway) ::rename(backup.c_str(), target.c_str());  // the old file back in place
    return number;
  }
  SyncDirectory(DirectoryOf(target));
  return 0;
}

void RemoveFile(const std::string& path) {
  ::unlink(path.c_str());
}

AppendCreated CreateAppendFile(const std::string& folder, const std::string& name,
                               const std::string& like, AppendFile& file) {
  AppendCreated created;
  errno = 0;
  // The folder opened as itself: a link of its name is refused, not followed, and the file is
  // made in the folder that was looked at, whatever takes its name meanwhile.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) {
    created.notAFolder = errno == ELOOP || errno == ENOTDIR;
    created.error = created.notAFolder ? kAccessDenied : OpenErrorNumber(folder, kWriteError);
    return created;
  }
  const int fd =
      ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) {
      created.taken = true;
    } else {
      created.error = OpenErrorNumber(folder + "/" + name, kWriteError);
    }
    ::close(dir);
    return created;
  }
  struct stat info {};
  if (!like.empty() && ::stat(like.c_str(), &info) == 0) {
    ::fchmod(fd, (info.st_mode & 0777) | S_IWUSR);  // its writer goes on writing it
    if (::fchown(fd, static_cast<uid_t>(-1), info.st_gid) != 0) {
      // A group the user is not in cannot be given; the mode still is.
    }
  }
  file.handle = fd;
  file.folder = dir;
  return created;
}

int OpenToAppend(const std::string& path, AppendFile& file) {
  errno = 0;
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return OpenErrorNumber(path, kWriteError);
  file.handle = fd;
  return 0;
}

int WriteAt(AppendFile& file, std::uint64_t offset, const void* bytes, std::size_t count) {
  const auto* at = static_cast<const char*>(bytes);
  while (count > 0) {
    const ssize_t n =
        ::pwrite(static_cast<int>(file.handle), at, count, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0 ? kWriteError : WriteErrorNumber();
    at += n;
    count -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return 0;
}

int CutTo(AppendFile& file, std::uint64_t size) {
  return ::ftruncate(static_cast<int>(file.handle), static_cast<off_t>(size)) == 0
             ? 0
             : WriteErrorNumber();
}

int FlushAppendFile(AppendFile& file) {
#ifdef __linux__
  // The bytes and the length; the times of the file can wait.
  const int flushed = ::fdatasync(static_cast<int>(file.handle));
#else
  const int flushed = ::fsync(static_cast<int>(file.handle));
#endif
  return flushed == 0 ? 0 : WriteErrorNumber();
}

int FlushFolderOfAppendFile(AppendFile& file) {
  if (file.folder < 0) return 0;
  const int dir = static_cast<int>(file.folder);
  // Some file systems cannot flush a folder (EINVAL): there the name goes with the file.
  const bool failed = ::fsync(dir) != 0 && errno != EINVAL && errno != ENOTSUP;
  const int number = failed ? WriteErrorNumber() : 0;
  if (!failed) {
    ::close(dir);
    file.folder = -1;
  }
  return number;
}

void CloseAppendFile(AppendFile& file) {
  if (file.handle >= 0) ::close(static_cast<int>(file.handle));
  if (file.folder >= 0) ::close(static_cast<int>(file.folder));
  file = AppendFile{};
}

}  // namespace sl::os
