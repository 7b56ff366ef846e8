// Files: whole-file reads, and writes through a temporary file that replaces its target only
// when it is complete on the disk.
#include "platform/files.h"

#include <algorithm>
#include <cstdlib>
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

}  // namespace

const std::string& DataDirectory() {
  return dataDirectory;
}
void SetDataDirectory(std::string directory) {
  dataDirectory = std::move(directory);
}

std::string InFolder(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (!path.empty() && os::kPathSeparators.find(path.back()) == std::string_view::npos) {
    path.push_back('/');
  }
  path.append(name);
  return path;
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

FileResult CreateOutputFile(OutputFile& out, const std::string& target, const std::string& like) {
  out.target = target;
  const FileKind kind = os::KindOfEntry(target);
  const bool regular = kind == FileKind::Regular;
  if (kind != FileKind::Missing && kind != FileKind::Link && !regular) return NotAFile(kind);
  if (regular && os::ReadOnly(target)) {
    FileResult refused{kAccessDenied, 0};
    refused.refusal = FileRefusal::ReadOnly;
    return refused;
  }
  // A name of our own beside the target, so that the rename stays within one directory.
  const std::string stem = DirectoryOf(target) + "/." + FileNameOf(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    out.temporary = stem + ".neu" + std::to_string(os::ProcessId()) + "-" + std::to_string(attempt);
    const os::Created created = os::CreateNewFile(out.temporary, !like.empty() ? like
                                                                 : regular     ? target
                                                                               : "");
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

void WriteThrough(OutputFile& out) {
  std::setvbuf(out.file, nullptr, _IONBF, 0);
  out.buffer.reset();
}

void StartOutputToDisk(OutputFile& out, std::size_t count) {
  os::StartWritingToDisk(out.file, count);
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

FileResult PutOutputInPlace(OutputFile& out, const std::string& backup) {
  if (out.file != nullptr || out.temporary.empty()) return {kWriteError, 0};
  const FileKind kind = os::KindOfEntry(out.target);
  if (kind != FileKind::Missing && kind != FileKind::Link && kind != FileKind::Regular) {
    // It became something else while the file was written: it is not moved aside.
    DiscardOutputFile(out);
    return NotAFile(kind);
  }
  // Only a file that is there can stay as the backup.
  const std::string kept = kind == FileKind::Regular ? backup : std::string();
  if (const int number = os::PutInPlace(out.temporary, out.target, kept); number != 0) {
    DiscardOutputFile(out);
    return {number, 0};
  }
  out.temporary.clear();
  return {};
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

bool IsTemporaryName(std::string_view name, long& process) {
  // ".NAME.neuPID-N", exactly as CreateOutputFile names them.
  const std::size_t neu = name.rfind(".neu");
  if (name.size() < 2 || name.front() != '.' || neu == std::string_view::npos || neu == 0) {
    return false;
  }
  const std::string_view rest = name.substr(neu + 4);
  const std::size_t dash = rest.find('-');
  if (dash == std::string_view::npos || dash > 9 || !IsDigits(rest.substr(0, dash)) ||
      !IsDigits(rest.substr(dash + 1))) {
    return false;
  }
  process = std::strtol(std::string(rest.substr(0, dash)).c_str(), nullptr, 10);
  return process > 0;
}

}  // namespace sl
