// The calls of os.h that change files and folders (os_posix_writes.cpp's), for the power-cut
// tests: they work on the real file system, and beside it they keep for every file and folder
// they touch what a disk would hold of it after a power cut. At the Nth call (the environment's
// SPIELLEITER_CUT_AT) the power goes before that call is made: every file and folder touched is
// brought back to what the disk holds, and the process ends at once with status 137.
//
// What the disk holds is what POSIX promises, no more:
// - a file's bytes and length as of its last flush (FlushToDisk, FlushAppendFile). What was
//   written after that is lost, or torn: the first k of those bytes are kept, in the order they
//   were written (a cut of the length in its turn), with k chosen from N and the file, so that
//   a run cut at N gives the same disk every time;
// - a folder's names as of its last flush (FlushFolder, FlushFolderOfAppendFile, and the one
//   PutInPlace makes before it returns). A name made, renamed, linked or removed after that is
//   undone: a new name goes, a name removed or renamed over comes back with the file it named,
//   as the disk holds that file. A folder whose own name is not on the disk goes with
//   everything in it;
// - what was there before the run.
// So no call needs the system's own flush: the simulated disk has it, and none is made.
//
// Each call that changes something counts once: a write (WriteAt, CutTo, or a write of the
// stdio stream CreateNewFile gives, which is what the bytes of a new file pass through), a
// flush, a create (a file or a folder), a rename, a link and a remove; PutInPlace counts as the
// steps it takes. With SPIELLEITER_CUT_LOG set, each call is written into that file as a line
// "N<TAB>what<TAB>path" as it is made, so that a test sees which call came when.
//
// Linked in front of the core in the power-cut runner, these definitions are the ones taken:
// the core's os_posix_writes.o is never drawn from its library (a call missing here would draw
// it, and the link fails on the calls defined twice).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "platform/os.h"
#include "platform/posix_errors.h"

namespace sl::os {

namespace {

using posix::DirectoryOf;
using posix::OpenErrorNumber;
using posix::WriteErrorNumber;

constexpr int kCutStatus = 137;

// One change of a file's bytes not yet flushed: bytes written at offset, or the length cut to
// offset.
struct Piece {
  std::uint64_t offset = 0;
  std::string bytes;
  bool cut = false;
};

// A file or a folder of the simulated disk.
struct Node {
  bool folder = false;
  // A file: its bytes on the disk, known once the run made it or is about to change a name of
  // it (a file that was there before the run is read then), and what was written since.
  bool known = false;
  std::string durable;
  std::vector<Piece> pending;
  // A folder: its names on the disk and as the run sees them; tracked once the run has looked
  // into it (a folder found inside a tracked one is a node before that, left as it is).
  bool tracked = false;
  bool inTrackedFolder = false;
  std::string path;  // as the run named it when it was tracked
  std::map<std::string, std::size_t> durableNames;
  std::map<std::string, std::size_t> currentNames;
};

// Where a name is: its folder's node (none when the folder cannot be looked at) and the name.
struct Where {
  std::size_t folder = 0;
  bool known = false;
  std::string name;
};

// A stream of CreateNewFile, or an append file: the file's node and its path.
struct Stream {
  int fd = -1;
  std::size_t node = 0;
  std::uint64_t offset = 0;
  std::string path;
  std::FILE* file = nullptr;
};
struct Appending {
  std::size_t node = 0;
  Where where;
  std::string path;
};

struct Disk {
  std::deque<Node> nodes;
  std::vector<std::size_t> roots;
  std::map<std::pair<dev_t, ino_t>, std::size_t> liveFolders;
  std::map<std::FILE*, Stream*> streams;
  std::map<std::intptr_t, Appending> appending;
  std::uint64_t calls = 0;
  std::uint64_t cutAt = 0;
  int log = -1;

  Disk() {
    if (const char* at = std::getenv("SPIELLEITER_CUT_AT"); at != nullptr) {
      cutAt = std::strtoull(at, nullptr, 10);
    }
    if (const char* path = std::getenv("SPIELLEITER_CUT_LOG"); path != nullptr && *path != '\0') {
      log = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }
  }
};

// Never destroyed: a stream that the end of the program flushes still finds it.
Disk& TheDisk() {
  static Disk* disk = new Disk;
  return *disk;
}

std::string InFolder(const std::string& folder, const std::string& name) {
  return folder + "/" + name;
}

std::string NameOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ReadAll(const std::string& path, std::string& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bytes.clear();
  char piece[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, piece, sizeof piece);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(piece, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += static_cast<std::size_t>(n);
  }
  return true;
}

std::size_t NewNode(Disk& disk, bool folder) {
  disk.nodes.emplace_back();
  disk.nodes.back().folder = folder;
  return disk.nodes.size() - 1;
}

// Looks into a folder the run is about to change: every name in it is on the disk, as it was
// there before the run.
void Track(Disk& disk, std::size_t folder, const std::string& path) {
  Node& node = disk.nodes[folder];
  node.tracked = true;
  node.path = path;
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info {};
    if (::lstat(InFolder(path, name).c_str(), &info) != 0) continue;
    std::size_t child = 0;
    if (S_ISDIR(info.st_mode)) {
      const auto found = disk.liveFolders.find({info.st_dev, info.st_ino});
      if (found != disk.liveFolders.end()) {
        child = found->second;
      } else {
        child = NewNode(disk, true);
        disk.liveFolders[{info.st_dev, info.st_ino}] = child;
      }
      disk.nodes[child].inTrackedFolder = true;
    } else {
      child = NewNode(disk, false);
    }
    disk.nodes[folder].durableNames[name] = child;
    disk.nodes[folder].currentNames[name] = child;
  }
  ::closedir(dir);
}

// The node of the folder at path, tracked; false when there is no folder to look at.
bool FolderAt(Disk& disk, const std::string& path, std::size_t& folder) {
  const std::string at = path.empty() ? "." : path;
  struct stat info {};
  if (::stat(at.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  const auto found = disk.liveFolders.find({info.st_dev, info.st_ino});
  if (found != disk.liveFolders.end()) {
    folder = found->second;
  } else {
    folder = NewNode(disk, true);
    disk.liveFolders[{info.st_dev, info.st_ino}] = folder;
  }
  if (!disk.nodes[folder].tracked) {
    Track(disk, folder, at);
    if (!disk.nodes[folder].inTrackedFolder) disk.roots.push_back(folder);
  }
  return true;
}

// Where the name of path is, looked at before the call that changes it.
Where Locate(Disk& disk, const std::string& path) {
  Where where;
  where.name = NameOf(path);
  where.known = FolderAt(disk, DirectoryOf(path), where.folder);
  return where;
}

// The node a name stands for now, or none.
bool NodeAt(Disk& disk, const Where& where, std::size_t& node) {
  if (!where.known) return false;
  const auto& names = disk.nodes[where.folder].currentNames;
  const auto found = names.find(where.name);
  if (found == names.end()) return false;
  node = found->second;
  return true;
}

// Reads the bytes of a file that was there before the run while its name still leads to them.
void Capture(Disk& disk, const Where& where, const std::string& path) {
  std::size_t node = 0;
  if (!NodeAt(disk, where, node) || disk.nodes[node].folder || disk.nodes[node].known) return;
  disk.nodes[node].known = ReadAll(path, disk.nodes[node].durable);
}

void Named(Disk& disk, const Where& where, std::size_t node) {
  if (where.known) disk.nodes[where.folder].currentNames[where.name] = node;
}

void Unnamed(Disk& disk, const Where& where) {
  if (where.known) disk.nodes[where.folder].currentNames.erase(where.name);
}

void Apply(std::string& bytes, const Piece& piece, std::size_t count) {
  const auto offset = static_cast<std::size_t>(piece.offset);
  if (piece.cut) {
    bytes.resize(offset);
    return;
  }
  if (bytes.size() < offset + count) bytes.resize(offset + count);
  bytes.replace(offset, count, piece.bytes, 0, count);
}

// What the disk holds of a file after the cut: its flushed bytes, and of what was written since
// the first k bytes, k from the cut and the file.
std::string Surviving(const Disk& disk, std::size_t node) {
  const Node& file = disk.nodes[node];
  std::string bytes = file.durable;
  std::uint64_t unflushed = 0;
  for (const Piece& piece : file.pending) unflushed += piece.bytes.size();
  std::uint64_t mix = disk.cutAt * 0x9E3779B97F4A7C15ULL + (node + 1) * 0xBF58476D1CE4E5B9ULL;
  mix ^= mix >> 29;
  mix *= 0x94D049BB133111EBULL;
  mix ^= mix >> 32;
  std::uint64_t keep = mix % (unflushed + 1);
  for (const Piece& piece : file.pending) {
    if (piece.cut) {
      Apply(bytes, piece, 0);
      continue;
    }
    const std::uint64_t count = std::min<std::uint64_t>(keep, piece.bytes.size());
    Apply(bytes, piece, static_cast<std::size_t>(count));
    keep -= count;
    if (count < piece.bytes.size()) break;
  }
  return bytes;
}

void RemoveTree(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return;
  if (S_ISDIR(info.st_mode)) {
    if (DIR* dir = ::opendir(path.c_str())) {
      std::vector<std::string> names;
      while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
      }
      ::closedir(dir);
      for (const std::string& name : names) RemoveTree(InFolder(path, name));
    }
    ::rmdir(path.c_str());
    return;
  }
  ::unlink(path.c_str());
}

// Brings the folder at path to what the disk holds of it: the names the run made or renamed
// since its last flush go, those it removed or renamed over come back, and each file in it gets
// what the disk holds of its bytes. Names the run never touched stay as they are.
void Restore(const Disk& disk, std::size_t folder, const std::string& path) {
  const Node& node = disk.nodes[folder];
  for (const auto& [name, now] : node.currentNames) {
    const auto durable = node.durableNames.find(name);
    if (durable == node.durableNames.end() || durable->second != now) {
      RemoveTree(InFolder(path, name));
    }
  }
  for (const auto& [name, child] : node.durableNames) {
    const std::string at = InFolder(path, name);
    const auto now = node.currentNames.find(name);
    const bool same = now != node.currentNames.end() && now->second == child;
    const Node& entry = disk.nodes[child];
    if (entry.folder) {
      if (!same) ::mkdir(at.c_str(), 0777);
      if (entry.tracked) Restore(disk, child, at);
      continue;
    }
    if (!entry.known || (same && entry.pending.empty())) continue;  // as it was
    const int fd = ::open(at.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) continue;
    WriteAll(fd, Surviving(disk, child));
    ::close(fd);
  }
}

// The power goes: the disk is what remains, and the process ends on the spot.
[[noreturn]] void CutThePower(Disk& disk) {
  for (const std::size_t root : disk.roots) {
    // A folder looked into before the folder around it is brought back with that one.
    if (!disk.nodes[root].inTrackedFolder) Restore(disk, root, disk.nodes[root].path);
  }
  ::_exit(kCutStatus);
}

// Counts a call that changes something, before it is made; the cut comes instead of the call.
void Count(const char* what, const std::string& path) {
  Disk& disk = TheDisk();
  const int saved = errno;
  ++disk.calls;
  if (disk.log >= 0) {
    WriteAll(disk.log, std::to_string(disk.calls) + "\t" + what + "\t" + path + "\n");
  }
  if (disk.calls == disk.cutAt) CutThePower(disk);
  errno = saved;
}

void Written(Disk& disk, std::size_t node, std::uint64_t offset, const char* bytes,
             std::size_t count) {
  disk.nodes[node].pending.push_back({offset, std::string(bytes, count), false});
}

void Flushed(Disk& disk, std::size_t node) {
  Node& file = disk.nodes[node];
  for (const Piece& piece : file.pending) Apply(file.durable, piece, piece.bytes.size());
  file.pending.clear();
}

void FolderFlushed(Disk& disk, const std::string& path) {
  std::size_t folder = 0;
  if (FolderAt(disk, path, folder)) {
    disk.nodes[folder].durableNames = disk.nodes[folder].currentNames;
  }
}

// The stdio stream of a new file: every write it makes is one call.
ssize_t StreamWrite(void* cookie, const char* bytes, std::size_t count) {
  auto* stream = static_cast<Stream*>(cookie);
  Count("write", stream->path);
  const ssize_t n = ::write(stream->fd, bytes, count);
  if (n > 0) {
    Written(TheDisk(), stream->node, stream->offset, bytes, static_cast<std::size_t>(n));
    stream->offset += static_cast<std::uint64_t>(n);
  }
  return n;
}

int StreamClose(void* cookie) {
  auto* stream = static_cast<Stream*>(cookie);
  const int closed = ::close(stream->fd);
  TheDisk().streams.erase(stream->file);
  delete stream;  // made with the stream, gone with it
  return closed;
}

}  // namespace

bool MakeFolder(const std::string& path) {
  Disk& disk = TheDisk();
  Count("create", path);
  const Where where = Locate(disk, path);
  if (::mkdir(path.c_str(), 0777) != 0) return false;
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) {
    const std::size_t folder = NewNode(disk, true);
    disk.nodes[folder].tracked = true;
    disk.nodes[folder].inTrackedFolder = where.known;
    disk.nodes[folder].path = path;
    disk.liveFolders[{info.st_dev, info.st_ino}] = folder;
    Named(disk, where, folder);
    if (!where.known) disk.roots.push_back(folder);
  }
  return true;
}

void RemoveEmptyFolder(const std::string& path) {
  Disk& disk = TheDisk();
  Count("remove", path);
  const Where where = Locate(disk, path);
  struct stat info {};
  const bool there = ::lstat(path.c_str(), &info) == 0;
  if (::rmdir(path.c_str()) != 0) return;
  if (there) disk.liveFolders.erase({info.st_dev, info.st_ino});
  Unnamed(disk, where);
}

Created CreateNewFile(const std::string& path, const std::string& like) {
  Disk& disk = TheDisk();
  Count("create", path);
  const Where where = Locate(disk, path);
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
    ::fchmod(fd, info.st_mode & 07777);
    if (::fchown(fd, static_cast<uid_t>(-1), info.st_gid) != 0) {
      // A group the user is not in cannot be given; the mode still is.
    }
  }
  const std::size_t node = NewNode(disk, false);
  disk.nodes[node].known = true;
  Named(disk, where, node);
  auto* stream = new Stream{fd, node, 0, path, nullptr};  // the stream's until it is closed
  created.file = ::fopencookie(stream, "wb", {nullptr, StreamWrite, nullptr, StreamClose});
  if (created.file == nullptr) {
    delete stream;
    ::close(fd);
    ::unlink(path.c_str());
    Unnamed(disk, where);
    created.error = kWriteError;
    return created;
  }
  stream->file = created.file;
  disk.streams[created.file] = stream;
  return created;
}

bool FlushToDisk(std::FILE* file) {
  Disk& disk = TheDisk();
  const auto found = disk.streams.find(file);
  if (found == disk.streams.end()) return false;
  Count("flush", found->second->path);
  Flushed(disk, found->second->node);
  return true;
}

bool FlushFolder(const std::string& folder) {
  const std::string at = folder.empty() ? "." : folder;
  Count("flush", at);
  const int fd = ::open(at.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  FolderFlushed(TheDisk(), at);
  return true;
}

int PutInPlace(const std::string& replacement, const std::string& target,
               const std::string& backup) {
  Disk& disk = TheDisk();
  const Where from = Locate(disk, replacement);
  const Where to = Locate(disk, target);
  bool movedAway = false;
  if (!backup.empty()) {
    const Where kept = Locate(disk, backup);
    Count("remove", backup);
    Capture(disk, kept, backup);
    if (::unlink(backup.c_str()) == 0) Unnamed(disk, kept);
    Count("link", backup);
    std::size_t old = 0;
    const bool oldKnown = NodeAt(disk, to, old);
    if (::link(target.c_str(), backup.c_str()) == 0) {
      if (oldKnown) Named(disk, kept, old);
    } else {
      Count("rename", backup);
      if (::rename(target.c_str(), backup.c_str()) != 0) {
        return OpenErrorNumber(backup, kWriteError);
      }
      if (oldKnown) Named(disk, kept, old);
      Unnamed(disk, to);
      movedAway = true;
    }
  }
  Count("rename", target);
  Capture(disk, to, target);
  std::size_t fresh = 0;
  const bool freshKnown = NodeAt(disk, from, fresh);
  if (::rename(replacement.c_str(), target.c_str()) != 0) {
    const int number = OpenErrorNumber(target, kWriteError);
    if (movedAway) {
      Count("rename", target);
      std::size_t old = 0;
      const Where kept = Locate(disk, backup);
      const bool oldKnown = NodeAt(disk, kept, old);
      if (::rename(backup.c_str(), target.c_str()) == 0 && oldKnown) {
        Named(disk, to, old);
        Unnamed(disk, kept);
      }
    }
    return number;
  }
  Unnamed(disk, from);
  if (freshKnown) {
    Named(disk, to, fresh);
    for (auto& [handle, appending] : disk.appending) {
      if (appending.node == fresh) appending.path = target;  // logged under its new name
    }
  } else {
    Unnamed(disk, to);  // a file the run did not make: its name is left to the real disk
  }
  Count("flush", DirectoryOf(target));
  FolderFlushed(disk, DirectoryOf(target));
  return 0;
}

void RemoveFile(const std::string& path) {
  Disk& disk = TheDisk();
  Count("remove", path);
  const Where where = Locate(disk, path);
  Capture(disk, where, path);
  if (::unlink(path.c_str()) == 0) Unnamed(disk, where);
}

AppendCreated CreateAppendFile(const std::string& folder, const std::string& name,
                               const std::string& like, AppendFile& file) {
  Disk& disk = TheDisk();
  const std::string path = InFolder(folder, name);
  Count("create", path);
  AppendCreated created;
  errno = 0;
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dir < 0) {
    created.notAFolder = errno == ELOOP || errno == ENOTDIR;
    created.error = created.notAFolder ? kAccessDenied : OpenErrorNumber(folder, kWriteError);
    return created;
  }
  Where where;
  where.name = name;
  where.known = FolderAt(disk, folder, where.folder);
  const int fd =
      ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == EEXIST) {
      created.taken = true;
    } else {
      created.error = OpenErrorNumber(path, kWriteError);
    }
    ::close(dir);
    return created;
  }
  struct stat info {};
  if (!like.empty() && ::stat(like.c_str(), &info) == 0) {
    ::fchmod(fd, (info.st_mode & 0777) | S_IWUSR);
    if (::fchown(fd, static_cast<uid_t>(-1), info.st_gid) != 0) {
      // A group the user is not in cannot be given; the mode still is.
    }
  }
  const std::size_t node = NewNode(disk, false);
  disk.nodes[node].known = true;
  Named(disk, where, node);
  file.handle = fd;
  file.folder = dir;
  disk.appending[fd] = {node, where, path};
  return created;
}

int OpenToAppend(const std::string& path, AppendFile& file) {
  Disk& disk = TheDisk();
  const Where where = Locate(disk, path);
  errno = 0;
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return OpenErrorNumber(path, kWriteError);
  Capture(disk, where, path);
  std::size_t node = 0;
  if (!NodeAt(disk, where, node)) {
    node = NewNode(disk, false);  // a file that could not be looked at: written as it goes
  }
  file.handle = fd;
  disk.appending[fd] = {node, where, path};
  return 0;
}

int WriteAt(AppendFile& file, std::uint64_t offset, const void* bytes, std::size_t count) {
  Disk& disk = TheDisk();
  const Appending& appending = disk.appending[file.handle];
  Count("write", appending.path);
  const auto* at = static_cast<const char*>(bytes);
  while (count > 0) {
    const ssize_t n =
        ::pwrite(static_cast<int>(file.handle), at, count, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0 ? kWriteError : WriteErrorNumber();
    Written(disk, appending.node, offset, at, static_cast<std::size_t>(n));
    at += n;
    count -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return 0;
}

int CutTo(AppendFile& file, std::uint64_t size) {
  Disk& disk = TheDisk();
  const Appending& appending = disk.appending[file.handle];
  Count("cut", appending.path);
  if (::ftruncate(static_cast<int>(file.handle), static_cast<off_t>(size)) != 0) {
    return WriteErrorNumber();
  }
  disk.nodes[appending.node].pending.push_back({size, {}, true});
  return 0;
}

int FlushAppendFile(AppendFile& file) {
  Disk& disk = TheDisk();
  const Appending& appending = disk.appending[file.handle];
  Count("flush", appending.path);
  Flushed(disk, appending.node);
  return 0;
}

int FlushFolderOfAppendFile(AppendFile& file) {
  if (file.folder < 0) return 0;
  Disk& disk = TheDisk();
  const Appending& appending = disk.appending[file.handle];
  Count("flush", DirectoryOf(appending.path));
  if (appending.where.known) {
    Node& folder = disk.nodes[appending.where.folder];
    folder.durableNames = folder.currentNames;
  }
  ::close(static_cast<int>(file.folder));
  file.folder = -1;
  return 0;
}

void CloseAppendFile(AppendFile& file) {
  if (file.handle >= 0) {
    ::close(static_cast<int>(file.handle));
    TheDisk().appending.erase(file.handle);
  }
  if (file.folder >= 0) ::close(static_cast<int>(file.folder));
  file = AppendFile{};
}

}  // namespace sl::os
