// The operating system on Windows: the Win32 calls, every path turned from UTF-8 into UTF-16.
//
// File modes, groups and symbolic links are POSIX notions: here a new file takes the rights
// every new file of its folder takes, and a path is taken as it is written. The read-only
// attribute stands for the write bits: a read-only file is not replaced.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iostream>
#include <streambuf>

#include "platform/errors.h"
#include "platform/os.h"

namespace sl::os {

namespace {

// A handle that the C runtime, or a folder's hold, keeps as a number.
HANDLE AsHandle(std::intptr_t number) {
  return reinterpret_cast<HANDLE>(number);  // NOLINT(performance-no-int-to-ptr): it is one
}

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
  if (n <= 0) return {};  // no UTF-8: a name no file has
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), n);
  return wide;
}

std::string Utf8(const wchar_t* wide) {
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return {};
  std::string utf8(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), n, nullptr, nullptr);
  utf8.pop_back();  // the terminating zero
  return utf8;
}

// The error number of the system's last failure, as on every other system: 2 a missing file,
// 3 a missing folder on its way (or a name no path can have), 5 a file that may not be used;
// anything else is the operation's own failure (100 read, 101 write).
int ErrorNumber(DWORD error, int failure) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return kPathNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_PRIVILEGE_NOT_HELD:
      return kAccessDenied;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return kOutOfMemory;
    default:
      return failure;
  }
}

FileKind KindOfHandle(HANDLE handle) {
  switch (::GetFileType(handle)) {
    case FILE_TYPE_DISK: {
      BY_HANDLE_FILE_INFORMATION info{};
      if (::GetFileInformationByHandle(handle, &info) == 0) return FileKind::Regular;
      return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::Directory
                                                                     : FileKind::Regular;
    }
    case FILE_TYPE_CHAR:
      return FileKind::Device;
    case FILE_TYPE_PIPE:
      return FileKind::Pipe;
    default:
      return FileKind::Other;
  }
}

// A handle opened for reading as a stream, if it is a regular file; closed otherwise.
Opened Streamed(HANDLE handle) {
  Opened opened;
  opened.kind = KindOfHandle(handle);
  if (opened.kind != FileKind::Regular) {
    ::CloseHandle(handle);
    opened.error = kAccessDenied;
    return opened;
  }
  LARGE_INTEGER size{};
  const int fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (::GetFileSizeEx(handle, &size) == 0 || fd < 0) {
    if (fd >= 0) {
      ::_close(fd);
    } else {
      ::CloseHandle(handle);
    }
    opened.error = kReadError;
    return opened;
  }
  opened.size = static_cast<std::uint64_t>(size.QuadPart);
  opened.file = ::_fdopen(fd, "rb");
  if (opened.file == nullptr) {
    ::_close(fd);
    opened.error = kReadError;
  }
  return opened;
}

std::atomic<int> pendingSignal{0};
// The thread that waits for keys: a wait of it in a read is cut short by the signal to end.
HANDLE waitingThread = nullptr;

void NoteEndSignal(int signal) {
  pendingSignal = signal;
  if (waitingThread != nullptr) ::CancelSynchronousIo(waitingThread);
}

// Called by the system on a thread of its own.
BOOL WINAPI NoteConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      NoteEndSignal(2);
      return TRUE;
    case CTRL_CLOSE_EVENT:
      NoteEndSignal(1);
      break;
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      NoteEndSignal(15);
      break;
    default:
      return FALSE;
  }
  // Once this returns the system ends the process at once: it waits here (the system gives it
  // some seconds) while the program keeps what is unsaved and ends.
  ::Sleep(INFINITE);
  return TRUE;
}

// The name of a game folder's lock among the system's objects (see HoldFolder): the folder's
// volume and its number there, which every spelling of its path shares, or where the file
// system numbers no folders, its full path; empty when there is no such folder.
std::wstring LockName(const std::string& folder) {
  const std::wstring wide = Wide(folder);
  const HANDLE handle = ::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {};
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = ::GetFileInformationByHandle(handle, &info) != 0;
  ::CloseHandle(handle);
  if (known && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return {};
  wchar_t name[80];
  if (known && (info.nFileIndexHigh != 0 || info.nFileIndexLow != 0)) {
    std::swprintf(name, 80, L"Local\\spielleiter-Ordner-%08lx-%08lx%08lx",
                  info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow);
    return name;
  }
  std::wstring full(MAX_PATH, L'\0');
  DWORD n = ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (n >= full.size()) {
    full.resize(n);
    n = ::GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  }
  full.resize(n);
  ::CharUpperBuffW(full.data(), n);
  std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a of the path
  for (const wchar_t c : full) hash = (hash ^ static_cast<std::uint16_t>(c)) * 1099511628211ULL;
  std::swprintf(name, 80, L"Local\\spielleiter-Ordner-%016llx",
                static_cast<unsigned long long>(hash));
  return name;
}

}  // namespace

FileKind KindOf(const std::string& path) {
  // Opened for its attributes only, a link followed as the system follows it.
  const HANDLE handle = ::CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return FileKind::Missing;
  const FileKind kind = KindOfHandle(handle);
  ::CloseHandle(handle);
  return kind;
}

FileKind KindOfEntry(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return FileKind::Missing;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return FileKind::Link;
  return KindOf(path);
}

namespace {

bool IdentityOfHandle(HANDLE handle, FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(handle) != FILE_TYPE_DISK || ::GetFileInformationByHandle(handle, &info) == 0) {
    return false;
  }
  identity = {info.dwVolumeSerialNumber,
              (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  return true;
}

}  // namespace

bool IdentityOf(const std::string& path, FileIdentity& identity) {
  const HANDLE handle = ::CreateFileW(Wide(path.empty() ? "." : path).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool known = IdentityOfHandle(handle, identity);
  ::CloseHandle(handle);
  return known;
}

bool StandardOutputIdentity(FileIdentity& identity) {
  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE) return false;
  return KindOfHandle(output) == FileKind::Regular && IdentityOfHandle(output, identity);
}

bool MakeFolder(const std::string& path) {
  return ::CreateDirectoryW(Wide(path).c_str(), nullptr) != 0;
}

void RemoveEmptyFolder(const std::string& path) {
  // Only a folder of its own: a link of the name is left as it is.
  if (KindOfEntry(path) == FileKind::Directory) ::RemoveDirectoryW(Wide(path).c_str());
}

std::string StoredName(const std::string& path, const std::string& /*name*/) {
  WIN32_FIND_DATAW entry{};
  const HANDLE find = ::FindFirstFileExW(Wide(path).c_str(), FindExInfoBasic, &entry,
                                         FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return {};
  ::FindClose(find);
  return Utf8(entry.cFileName);
}

bool OtherThanAFile(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

bool ListFolder(const std::string& folder, std::vector<std::string>& names) {
  names.clear();
  const std::wstring pattern = Wide(folder.empty() ? "." : folder) + L"\\*";
  WIN32_FIND_DATAW entry{};
  const HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry,
                                         FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    const std::string name = Utf8(entry.cFileName);
    if (name != "." && name != ".." && !name.empty()) names.push_back(name);
  } while (::FindNextFileW(find, &entry) != 0);
  ::FindClose(find);
  return true;
}

bool ReadOnly(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

std::string FileBehindLinks(const std::string& path) {
  return path;  // links are not followed here (see the top of this file)
}

Opened OpenToRead(const std::string& path) {
  const std::wstring wide = Wide(path);
  // A folder cannot be opened as a file; it is said to be one, as everything else is.
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    Opened folder;
    folder.error = kAccessDenied;
    folder.kind = FileKind::Directory;
    return folder;
  }
  // Shared for deleting too: a save of another program may replace the file while it is read.
  const HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    Opened failed;
    failed.error = ErrorNumber(::GetLastError(), kReadError);
    return failed;
  }
  return Streamed(handle);
}

void StartWritingToDisk(std::FILE* /*file*/, std::size_t /*count*/) {
  // No start without a wait: FlushToDisk does it all.
}

Opened OpenStandardInput() {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  HANDLE own = nullptr;
  if (input == nullptr || input == INVALID_HANDLE_VALUE ||
      ::DuplicateHandle(::GetCurrentProcess(), input, ::GetCurrentProcess(), &own, 0, FALSE,
                        DUPLICATE_SAME_ACCESS) == 0) {
    Opened missing;
    missing.error = kFileNotFound;
    return missing;
  }
  return Streamed(own);
}

FileKind StandardInputKind() {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) return FileKind::Missing;
  if (::GetFileType(input) == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR) {
    return FileKind::Missing;
  }
  return KindOfHandle(input);
}

// A file made under a name nobody has, for writing by this handle alone: shared for reading
// (a look at it while it is written) and deleting (it is renamed or pruned), never for writing.
// INVALID_HANDLE_VALUE when the name is taken (taken set) or the file cannot be made (error).
HANDLE CreateNewHandle(const std::string& path, bool& taken, int& error) {
  const HANDLE handle =
      ::CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD why = ::GetLastError();
    if (why == ERROR_FILE_EXISTS || why == ERROR_ALREADY_EXISTS) {
      taken = true;
    } else {
      error = ErrorNumber(why, kWriteError);
    }
  }
  return handle;
}

Created CreateNewFile(const std::string& path, const std::string& /*like*/) {
  Created created;
  const HANDLE handle = CreateNewHandle(path, created.taken, created.error);
  if (handle == INVALID_HANDLE_VALUE) return created;
  const int fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_WRONLY | _O_BINARY);
  created.file = fd < 0 ? nullptr : ::_fdopen(fd, "wb");
  if (created.file == nullptr) {
    if (fd >= 0) {
      ::_close(fd);
    } else {
      ::CloseHandle(handle);
    }
    ::DeleteFileW(Wide(path).c_str());
    created.error = kWriteError;
  }
  return created;
}

bool FlushToDisk(std::FILE* file) {
  const auto handle = AsHandle(::_get_osfhandle(::_fileno(file)));
  return ::FlushFileBuffers(handle) != 0;
}

bool FlushFolder(const std::string& /*folder*/) {
  // A folder is not flushed on its own here: a file's name goes to the disk with the file
  // (FlushFileBuffers), and the renames are written through (PutInPlace).
  return true;
}

int PutInPlace(const std::string& replacement, const std::string& target,
               const std::string& backup) {
  // As everywhere: the old file gets the backup's name as a second name (a hard link), then
  // the new one is renamed over the target, which so exists at every moment (ReplaceFileW
  // would rename the target away first). Where the file system has no hard links, the old
  // file is renamed to the backup. Written through, the renames are on the disk on return.
  const std::wstring from = Wide(replacement);
  const std::wstring to = Wide(target);
  const std::wstring kept = Wide(backup);
  bool movedAway = false;
  if (!backup.empty()) {
    // An old backup goes, even one made read-only by hand, as it would elsewhere.
    ::SetFileAttributesW(kept.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(kept.c_str());
    if (::CreateHardLinkW(kept.c_str(), to.c_str(), nullptr) == 0) {
      if (::MoveFileExW(to.c_str(), kept.c_str(), MOVEFILE_WRITE_THROUGH) == 0) {
        return ErrorNumber(::GetLastError(), kWriteError);
      }
      movedAway = true;
    }
  }
  if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ==
      0) {
    const int number = ErrorNumber(::GetLastError(), kWriteError);
    if (movedAway) ::MoveFileExW(kept.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH);
    return number;
  }
  return 0;
}

void RemoveFile(const std::string& path) {
  ::DeleteFileW(Wide(path).c_str());
}

AppendCreated CreateAppendFile(const std::string& folder, const std::string& name,
                               const std::string& /*like*/, AppendFile& file) {
  AppendCreated created;
  // A junction or a link of the folder's name is not followed: only a folder of its own is.
  const DWORD attributes = ::GetFileAttributesW(Wide(folder).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
                                                (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)) {
    created.notAFolder = true;
    created.error = kAccessDenied;
    return created;
  }
  const HANDLE handle = CreateNewHandle(folder + "\\" + name, created.taken, created.error);
  if (handle == INVALID_HANDLE_VALUE) return created;
  file.handle = reinterpret_cast<std::intptr_t>(handle);
  return created;
}

int OpenToAppend(const std::string& path, AppendFile& file) {
  const std::wstring name = Wide(path);
  // A link of the file's name is not followed, as elsewhere.
  const DWORD attributes = ::GetFileAttributesW(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return kAccessDenied;
  }
  const HANDLE handle =
      ::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return ErrorNumber(::GetLastError(), kWriteError);
  file.handle = reinterpret_cast<std::intptr_t>(handle);
  return 0;
}

int WriteAt(AppendFile& file, std::uint64_t offset, const void* bytes, std::size_t count) {
  const auto* at = static_cast<const char*>(bytes);
  while (count > 0) {
    // The offset of a write on a handle opened without overlapping is the OVERLAPPED's.
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(offset & 0xffffffffU);
    where.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(count, 1U << 30));
    DWORD written = 0;
    if (::WriteFile(AsHandle(file.handle), at, piece, &written, &where) == 0) {
      return ErrorNumber(::GetLastError(), kWriteError);
    }
    if (written == 0) return kWriteError;
    at += written;
    count -= written;
    offset += written;
  }
  return 0;
}

int CutTo(AppendFile& file, std::uint64_t size) {
  LARGE_INTEGER end{};
  end.QuadPart = static_cast<LONGLONG>(size);
  if (::SetFilePointerEx(AsHandle(file.handle), end, nullptr, FILE_BEGIN) == 0 ||
      ::SetEndOfFile(AsHandle(file.handle)) == 0) {
    return ErrorNumber(::GetLastError(), kWriteError);
  }
  return 0;
}

int FlushAppendFile(AppendFile& file) {
  return ::FlushFileBuffers(AsHandle(file.handle)) != 0
             ? 0
             : ErrorNumber(::GetLastError(), kWriteError);
}

int FlushFolderOfAppendFile(AppendFile& /*file*/) {
  return 0;  // programs are offered no flush of a folder's names here
}

void CloseAppendFile(AppendFile& file) {
  if (file.handle >= 0) ::CloseHandle(AsHandle(file.handle));
  file = AppendFile{};
}

std::tm LocalTime(std::time_t moment) {
  std::tm local{};
  ::localtime_s(&local, &moment);
  return local;
}

void TakeArgumentsAsUtf8(int& argc, char**& argv) {
  static std::vector<std::string> arguments;
  static std::vector<char*> pointers;
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return;
  arguments.clear();
  for (int i = 0; i < count; ++i) arguments.push_back(Utf8(wide[i]));
  ::LocalFree(wide);
  pointers.clear();
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  argc = count;
  argv = pointers.data();
}

namespace {

// Whether the last character written into the console ended a line (see ReachStartingConsole).
bool consoleAtLineStart = true;

// Standard output or error in a console: the program's UTF-8 text goes in as UTF-16 through
// WriteConsoleW, which shows every character whatever code page the console has. Bytes written
// through the C runtime come out in the console's code page, and a console that is told to take
// UTF-8 still shows them garbled ("fÃ¼r"). A character whose bytes are cut between two writes
// waits for its rest; a line end goes out as CR LF, as the C runtime writes it.
class ConsoleText final : public std::streambuf {
 public:
  enum class Flush { EachWrite, EachLine };
  ConsoleText(HANDLE into, Flush when) : console(into), flushing(when) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
      return sync() == 0 ? traits_type::not_eof(c) : traits_type::eof();
    }
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
  }

  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    pending.append(bytes, static_cast<std::size_t>(count));
    const bool now = flushing == Flush::EachWrite || pending.size() >= kHeldAtMost ||
                     std::memchr(bytes, '\n', static_cast<std::size_t>(count)) != nullptr;
    return now && !writeOut() ? 0 : count;
  }

  int sync() override { return writeOut() ? 0 : -1; }

 private:
  static constexpr std::size_t kHeldAtMost = 4096;

  // How many of the pending bytes are whole characters: a lead byte at the end without all of
  // its continuation bytes waits. Bytes that are no UTF-8 go out (as U+FFFD) and are not held.
  std::size_t wholeCharacters() const {
    const std::size_t n = pending.size();
    std::size_t continuation = 0;
    while (continuation < 3 && continuation < n &&
           (static_cast<unsigned char>(pending[n - 1 - continuation]) & 0xC0U) == 0x80U) {
      ++continuation;
    }
    if (continuation == n) return n;
    const auto lead = static_cast<unsigned char>(pending[n - 1 - continuation]);
    const std::size_t length = lead >= 0xF0U ? 4 : lead >= 0xE0U ? 3 : lead >= 0xC0U ? 2 : 1;
    return length > continuation + 1 ? n - 1 - continuation : n;
  }

  bool writeOut() {
    const std::size_t whole = wholeCharacters();
    if (whole == 0) return true;
    const int size = static_cast<int>(whole);
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, pending.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(n, 0)), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, pending.data(), size, wide.data(), n);
    pending.erase(0, whole);
    std::wstring text;
    text.reserve(wide.size() + wide.size() / 16);
    wchar_t before = L'\0';
    for (const wchar_t c : wide) {
      if (c == L'\n' && before != L'\r') text.push_back(L'\r');
      text.push_back(c);
      before = c;
    }
    // In pieces that a console of every version takes, never between the halves of a pair.
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t piece = std::min<std::size_t>(text.size() - at, 8192);
      if (at + piece < text.size() && text[at + piece - 1] >= 0xD800 &&
          text[at + piece - 1] <= 0xDBFF) {
        --piece;
      }
      DWORD written = 0;
      if (::WriteConsoleW(console, text.data() + at, static_cast<DWORD>(piece), &written,
                          nullptr) == 0 ||
          written == 0) {
        return false;
      }
      at += written;
    }
    if (!text.empty()) consoleAtLineStart = text.back() == L'\n';
    return true;
  }

  HANDLE console;
  Flush flushing;
  std::string pending;
};

// The stream's handle when it is a console, else nullptr.
HANDLE ConsoleOf(DWORD stream) {
  const HANDLE handle = ::GetStdHandle(stream);
  DWORD mode = 0;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
  return ::GetConsoleMode(handle, &mode) != 0 ? handle : nullptr;
}

}  // namespace

void PrintUtf8ToTheConsole() {
  static bool done = false;
  if (done) return;
  done = true;
  // The buffers are never destroyed: the streams are flushed at the very end of the program,
  // after every static object of this file is gone.
  if (const HANDLE output = ConsoleOf(STD_OUTPUT_HANDLE); output != nullptr) {
    std::cout.flush();
    std::cout.rdbuf(new ConsoleText(output, ConsoleText::Flush::EachLine));
  }
  if (const HANDLE error = ConsoleOf(STD_ERROR_HANDLE); error != nullptr) {
    std::cerr.flush();
    std::clog.flush();
    // Unbuffered, as the C runtime's standard error.
    std::cerr.rdbuf(new ConsoleText(error, ConsoleText::Flush::EachWrite));
    std::clog.rdbuf(std::cerr.rdbuf());
  }
}

std::string ExecutablePath() {
  // A path longer than MAX_PATH is cut short by the system: the buffer grows until it fits.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return Utf8(path.c_str());
    }
    if (path.size() >= 32768) return {};
    path.resize(path.size() * 2);
  }
}

std::string HomeFolder() {
  const wchar_t* home = ::_wgetenv(L"USERPROFILE");
  return home == nullptr ? std::string() : Utf8(home);
}

std::string UserSettingsFolder() {
  const wchar_t* appData = ::_wgetenv(L"APPDATA");
  return appData == nullptr ? std::string() : Utf8(appData);
}

void ReachStartingConsole() {
  static bool tried = false;  // the window's opening asks again
  if (tried) return;
  tried = true;
  // A stream that is a console, a file or a pipe stays where it is. Started from a console
  // without a redirect, a program of the window subsystem has no standard streams, or the
  // console's handles, of no use while it is not attached to that console: those streams get
  // the console (Wine attaches such a program to the starting console by itself).
  const auto sent = [](DWORD stream) {
    const HANDLE handle = ::GetStdHandle(stream);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
    DWORD mode = 0;
    if (::GetConsoleMode(handle, &mode) != 0) return true;  // a console it can write into
    const DWORD type = ::GetFileType(handle);
    return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
  };
  const bool output = sent(STD_OUTPUT_HANDLE);
  const bool error = sent(STD_ERROR_HANDLE);
  if (output && error) return;
  // Started from Explorer there is no console to attach to, and none is made.
  if (::AttachConsole(ATTACH_PARENT_PROCESS) == 0) return;
  const auto reach = [](DWORD stream) {
    DWORD mode = 0;
    const HANDLE handle = ::GetStdHandle(stream);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE &&
        (::GetConsoleMode(handle, &mode) != 0 || ::GetFileType(handle) == FILE_TYPE_CHAR)) {
      return;  // the console's handle, usable now; or a device such as NUL
    }
    const HANDLE console =
        ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (console != INVALID_HANDLE_VALUE) ::SetStdHandle(stream, console);
  };
  if (!output) reach(STD_OUTPUT_HANDLE);
  if (!error) reach(STD_ERROR_HANDLE);
  // The shell does not wait for a program of the window subsystem: its prompt is on the screen
  // before this program's text. The text ends with a line end, so that the next command is
  // typed at the start of a line of its own (the prompt comes back with Return); a Return put
  // into the console's input instead would go to whatever reads the console next.
  std::atexit([] {
    std::cout.flush();
    std::cerr.flush();
    const HANDLE console = ConsoleOf(STD_OUTPUT_HANDLE) != nullptr ? ConsoleOf(STD_OUTPUT_HANDLE)
                                                                   : ConsoleOf(STD_ERROR_HANDLE);
    DWORD written = 0;
    if (console != nullptr && !consoleAtLineStart) {
      ::WriteConsoleW(console, L"\r\n", 2, &written, nullptr);
    }
  });
}

long ProcessId() {
  return static_cast<long>(::GetCurrentProcessId());
}

bool ProcessAlive(long process) {
  const HANDLE handle = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                                      static_cast<DWORD>(process));
  if (handle == nullptr) {
    // No such process; one that may not be looked at is there all the same.
    return ::GetLastError() != ERROR_INVALID_PARAMETER;
  }
  // A process that has ended stays known while someone holds a handle of it.
  const bool running = ::WaitForSingleObject(handle, 0) == WAIT_TIMEOUT;
  ::CloseHandle(handle);
  return running;
}

// The lock on a game folder is a named object of the system, named for the folder, that holds
// the holder's number. Two other ways were weighed: a handle on the folder that shares no
// writing would keep a second workbench out, but on Windows it may keep out this one's own
// renames into the folder too (a rename opens the folder of its target for writing), which
// Wine does not check, so the tests here could not tell; a lock file would add a file to the
// game folder, left behind by a killed workbench. The object adds nothing, tells who holds it,
// and the system removes it when the process ends, however it ends. It keeps out the
// workbenches of one Windows session, which is where a second one is started by mistake.
FolderHold HoldFolder(const std::string& folder) {
  FolderHold hold;
  const std::wstring name = LockName(folder);
  if (name.empty()) {
    hold.held = true;  // no folder to keep others out of
    return hold;
  }
  const HANDLE lock = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                           sizeof(DWORD), name.c_str());
  if (lock == nullptr) {
    // Another user's, or some other object of the name: held, by whom cannot be told.
    hold.held = ::GetLastError() != ERROR_ACCESS_DENIED;
    return hold;
  }
  const bool taken = ::GetLastError() == ERROR_ALREADY_EXISTS;
  void* view = ::MapViewOfFile(lock, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(DWORD));
  auto* holder = static_cast<volatile DWORD*>(view);
  if (taken) {
    if (holder != nullptr) hold.other = static_cast<long>(*holder);
  } else if (holder != nullptr) {
    *holder = ::GetCurrentProcessId();
  }
  if (view != nullptr) ::UnmapViewOfFile(view);
  if (taken) {
    ::CloseHandle(lock);
    return hold;
  }
  hold.held = true;
  hold.handle = reinterpret_cast<std::intptr_t>(lock);
  return hold;
}

void LetGoOfFolder(FolderHold& hold) {
  if (hold.handle >= 0) ::CloseHandle(AsHandle(hold.handle));
  hold = FolderHold{};
}

void* ReserveStore(std::size_t bytes) {
  return ::VirtualAlloc(nullptr, bytes, MEM_RESERVE, PAGE_NOACCESS);
}

bool CommitStore(void* start, std::size_t bytes) {
  return ::VirtualAlloc(start, bytes, MEM_COMMIT, PAGE_READWRITE) != nullptr;
}

void CatchEndSignals() {
  if (waitingThread == nullptr) {
    ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(),
                      &waitingThread, 0, FALSE, DUPLICATE_SAME_ACCESS);
    ::SetConsoleCtrlHandler(NoteConsoleEvent, TRUE);
  }
}

int PendingEndSignal() {
  return pendingSignal;
}

void ForgetEndSignal() {
  pendingSignal = 0;
}

void KillThisProcess() {
  ::TerminateProcess(::GetCurrentProcess(), 137);
  std::_Exit(137);
}

void RaiseEndSignal() {
  NoteEndSignal(15);
}

StreamRead ReadStreamByte(int stream, char& byte) {
  const auto handle = AsHandle(::_get_osfhandle(stream));
  DWORD got = 0;
  if (::ReadFile(handle, &byte, 1, &got, nullptr) != 0) {
    if (got == 1) return StreamRead::Got;
    // Nothing read is the end; under Wine it is also a read of a pipe that Ctrl+C cut short,
    // before the handler, on its own thread, has noted the signal: it gets a moment for that.
    for (int wait = 0; wait < 20 && pendingSignal == 0; ++wait) ::Sleep(5);
    return pendingSignal != 0 ? StreamRead::Interrupted : StreamRead::End;
  }
  // Cut short by the signal to end; anything else (the writer gone) is the end.
  return ::GetLastError() == ERROR_OPERATION_ABORTED ? StreamRead::Interrupted : StreamRead::End;
}

}  // namespace sl::os
