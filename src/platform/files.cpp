// Files: whole-file reads, and writes through a temporary file that replaces its target only
// when it is complete on the disk.
#include "platform/files.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <utility>

#include "platform/errors.h"
#include "platform/os.h"
#include "platform/paths.h"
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
  const auto slash = path.find_last_of(os::kPathSeparators);
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

FileResult NotAFile(FileKind kind) {
  FileResult result{kAccessDenied, 0};
  result.refusal = FileRefusal::NotAFile;
  result.kind = kind;
  return result;
}

// A data file opened for reading, as its result: whatever is not a regular file is refused.
FileResult Refusal(const os::Opened& opened) {
  if (opened.error == 0) return {};
  if (opened.kind != FileKind::Missing && opened.kind != FileKind::Regular) {
    return NotAFile(opened.kind);
  }
  return {opened.error, 0};
}

// The whole content of an opened file of at most limit bytes; the file is closed.
FileResult ReadWhole(const os::Opened& opened, std::vector<std::uint8_t>& bytes,
                     std::size_t limit) {
  bytes.clear();
  if (opened.error != 0) return Refusal(opened);
  std::FILE* file = opened.file;
  FileResult tooLarge{kReadError, 0};
  tooLarge.refusal = FileRefusal::TooLarge;
  if (opened.size > limit) {
    std::fclose(file);
    return tooLarge;
  }
  if (opened.size > 0) bytes.reserve(static_cast<std::size_t>(opened.size));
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
  const std::tm local = os::LocalTime(std::time(nullptr));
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
  const fs::path file = NativePath(path);
  const std::string stem = Utf8Path(file.stem());
  const std::string extension = Utf8Path(file.extension());
  const fs::path folder = NativePath(DataPath(kDatedCopiesFolder));
  std::error_code ec;
  fs::create_directories(folder, ec);
  const std::string stamp = DateStamp();
  const std::string dated = stem + "-" + stamp;
  fs::path copy = folder / NativePath(dated + extension);
  for (int n = 2; fs::exists(copy, ec) && n < 1000; ++n) {
    copy = folder / NativePath(dated);
    copy += "-" + std::to_string(n);
    copy += NativePath(extension);
  }
  if (!os::KeepCopy(path, Utf8Path(copy))) return;
  // The copies of this file by their time: the stamp, then the number of a second save in the
  // same second.
  struct Copy {
    std::string stamp;
    long n = 1;
    std::string name;
  };
  std::vector<Copy> copies;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = Utf8Path(entry.path().filename());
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
  for (std::size_t i = 0; i + kept < copies.size(); ++i)
    fs::remove(folder / NativePath(copies[i].name), ec);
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
  if (std::string stored = os::StoredName(DataPath(exact), exact); !stored.empty()) return stored;
  std::vector<std::string> names;
  if (!os::ListFolder(dataDirectory, names)) return exact;
  std::string found;
  int matches = 0;
  for (const std::string& name : names) {
    if (SameButForCase(name, fileName)) {
      found = name;
      ++matches;
    }
  }
  // Two files that differ only in case: neither is taken on a guess.
  return matches == 1 ? found : exact;
}

FileKind KindOf(const std::string& path) {
  return os::KindOf(path);
}

FileResult ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes,
                         std::size_t limit) {
  return ReadWhole(os::OpenToRead(path), bytes, limit);
}

FileResult ReadWholeStandardInput(std::vector<std::uint8_t>& bytes, std::size_t limit) {
  return ReadWhole(os::OpenStandardInput(), bytes, limit);
}

FileResult OpenInputFile(InputFile& in, const std::string& path) {
  const os::Opened opened = os::OpenToRead(path);
  if (opened.error != 0) return Refusal(opened);
  in.file = opened.file;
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
  out.target = os::FileBehindLinks(target);
  const FileKind kind = os::KindOf(out.target);
  const bool exists = kind != FileKind::Missing;
  if (exists && kind != FileKind::Regular) return NotAFile(kind);
  if (exists && os::ReadOnly(out.target)) {
    FileResult refused{kAccessDenied, 0};
    refused.refusal = FileRefusal::ReadOnly;
    return refused;
  }
  const std::string directory = DirectoryOf(out.target);
  RemoveLeftovers(directory);
  // A name of our own beside the target, so that the rename stays within one directory.
  const std::string stem = directory + "/." + FileNameOf(out.target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    out.temporary = stem + ".neu" + std::to_string(os::ProcessId()) + "-" + std::to_string(attempt);
    const os::Created created = os::CreateNewFile(out.temporary, exists ? out.target : "");
    if (created.taken) continue;
    if (created.error != 0) {
      out.temporary.clear();
      return {created.error, 0};
    }
    out.file = created.file;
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
  failed = !os::FlushToDisk(out.file) || failed;
  failed = std::fclose(out.file) != 0 || failed;
  out.file = nullptr;
  out.buffer.reset();
  return failed ? FileResult{kWriteError, 0} : FileResult{};
}

FileResult ReplaceTarget(OutputFile& out, Keep keep) {
  if (out.file != nullptr || out.temporary.empty()) return {kWriteError, 0};
  FileResult result;
  const FileKind kind = os::KindOf(out.target);
  const bool exists = kind != FileKind::Missing;
  if (exists && kind != FileKind::Regular) {
    // It became something else while the file was written: it is not moved aside.
    DiscardOutputFile(out);
    return NotAFile(kind);
  }
  std::string backup;
  if (keep == Keep::Copies && exists) {
    KeepDatedCopy(out.target);
    backup = BackupPath(out.target);
    if (os::OtherThanAFile(backup)) {
      result.backupBlocked = true;  // a folder or a device named like the backup stays
      backup.clear();
    }
  }
  if (const int number = os::PutInPlace(out.temporary, out.target, backup); number != 0) {
    DiscardOutputFile(out);
    return {number, 0};
  }
  out.temporary.clear();
  return result;
}

OutputFile::~OutputFile() {
  DiscardOutputFile(*this);
}

void DiscardOutputFile(OutputFile& out) {
  if (out.file != nullptr) std::fclose(out.file);
  out.file = nullptr;
  out.buffer.reset();
  if (!out.temporary.empty()) os::RemoveFile(out.temporary);
  out.temporary.clear();
}

std::string BackupPath(const std::string& path) {
  const std::size_t slash = path.find_last_of(os::kPathSeparators);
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
  std::vector<std::string> names;
  if (!os::ListFolder(directory, names)) return;
  const std::string folder = directory.empty() ? std::string(".") : directory;
  for (const std::string& name : names) {
    // ".NAME.neuPID-N", exactly as CreateOutputFile names them.
    const std::size_t neu = name.rfind(".neu");
    if (name.size() < 2 || name.front() != '.' || neu == std::string::npos || neu == 0) {
      continue;
    }
    const std::string_view rest = std::string_view(name).substr(neu + 4);
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos || !IsDigits(rest.substr(0, dash)) ||
        !IsDigits(rest.substr(dash + 1)) || dash > 9) {
      continue;
    }
    const long pid = std::strtol(std::string(rest.substr(0, dash)).c_str(), nullptr, 10);
    if (pid <= 0 || pid == os::ProcessId() || os::ProcessAlive(pid)) continue;
    std::string path = folder;
    path += '/';
    path += name;
    os::RemoveFile(path);
  }
}

FolderLock LockDataDirectory() {
  static std::string lockedFolder;
  static os::FolderHold hold;
  const std::string folder = DataDirectory().empty() ? "." : DataDirectory();
  if (hold.handle >= 0 && folder == lockedFolder) return {true, 0};
  os::LetGoOfFolder(hold);
  const os::FolderHold asked = os::HoldFolder(folder);
  if (!asked.held) return {false, asked.other};
  // Held for the whole run (a folder that cannot be kept from others is not kept).
  if (asked.handle >= 0) {
    hold = asked;
    lockedFolder = folder;
  }
  return {true, 0};
}

}  // namespace sl
