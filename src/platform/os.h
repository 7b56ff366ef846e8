// The operating system, in the program's terms: files and folders, the object store's memory,
// the game folder's lock, processes and the signal to end. Nothing else of the program calls
// the system; os_win32.cpp provides all of this, and on POSIX systems os_posix.cpp with
// os_posix_writes.cpp (the calls that change files and folders, and their flushes); the build
// links the one of its target. Paths are UTF-8 throughout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace sl {

// What a path names, a symbolic link followed (Link only where the name itself is asked about).
enum class FileKind { Missing, Regular, Directory, Pipe, Device, Socket, Link, Other };

// Which file a path names, whatever the spelling of the path and the links on the way: the
// device and the file's number there (on Windows the volume and the file ID).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

namespace os {

// The characters that separate the folders of a path.
#ifdef _WIN32
inline constexpr std::string_view kPathSeparators = "/\\";
#else
inline constexpr std::string_view kPathSeparators = "/";
#endif

// Files and folders -------------------------------------------------------------------------

FileKind KindOf(const std::string& path);
// What stands under the name itself: a symbolic link is Link, not what it names.
FileKind KindOfEntry(const std::string& path);
// The identity of the file or folder a path names, links followed; false when there is none.
bool IdentityOf(const std::string& path, FileIdentity& identity);
// The identity of the file standard output writes into; false when it is no file on a disk.
bool StandardOutputIdentity(FileIdentity& identity);
// The name under which its folder keeps the file at path, asked for as name; empty when there
// is none. Where the file system is blind to case, that is the name in the case it was made.
std::string StoredName(const std::string& path, const std::string& name);
// Whether something other than a file or a symbolic link stands under the name (a folder, a
// device ...): it is left as it is.
bool OtherThanAFile(const std::string& path);
// Makes a folder; false when it cannot be made (or something is there already).
bool MakeFolder(const std::string& path);
// Removes a folder when it is empty, and only a folder: never a link or a file of its name.
void RemoveEmptyFolder(const std::string& path);
// The names in a folder, without "." and ".."; false when it cannot be read.
bool ListFolder(const std::string& folder, std::vector<std::string>& names);
// Whether the file may not be written: such a file is not replaced.
bool ReadOnly(const std::string& path);
// The file a path names in the end: a chain of symbolic links followed to its last target.
std::string FileBehindLinks(const std::string& path);

// A file opened to be read from its start: only a regular file is opened, anything else is
// refused with its kind (error 5) before a read could wait on it.
struct Opened {
  int error = 0;  // 0, or the error number
  FileKind kind = FileKind::Missing;
  std::uint64_t size = 0;
  std::FILE* file = nullptr;  // only when error is 0
};
Opened OpenToRead(const std::string& path);
// The same for what standard input is redirected from.
Opened OpenStandardInput();
// What standard input is: a pipe, a file, the terminal (a device) ...; Missing without one.
FileKind StandardInputKind();
// A file made under a name that must not exist yet, for writing; when like names a file, the
// new one gets its mode and group, so that a private world stays private.
struct Created {
  int error = 0;       // 0, or the error number
  bool taken = false;  // the name exists already: try another
  std::FILE* file = nullptr;
};
Created CreateNewFile(const std::string& path, const std::string& like);
// Flushes a file's bytes to the disk (after fflush); false on a failure.
bool FlushToDisk(std::FILE* file);
// Starts putting the last count bytes written into a file on the disk, without waiting for
// them: the disk works while the program goes on writing, and FlushToDisk finds less left to
// do. Only those bytes are asked for, as the ones before them are on their way already. It
// promises nothing (only FlushToDisk does) and changes nothing the program sees, so it is no
// part of os_posix_writes.cpp; where the system offers no such start, nothing happens.
void StartWritingToDisk(std::FILE* file, std::size_t count);
// Flushes the names of a folder (the files made, renamed and removed in it) to the disk; false
// on a failure. Where the system offers no flush of a folder, its renames are written through
// and there is nothing to do.
bool FlushFolder(const std::string& folder);
// Puts the complete file replacement in the place of target, which exists at every moment;
// when backup is not empty the file that was there stays under that name. Everything is on the
// disk when it returns 0; otherwise the error number, and target is as it was.
int PutInPlace(const std::string& replacement, const std::string& target,
               const std::string& backup);
// Removes a file; a failure goes unsaid.
void RemoveFile(const std::string& path);

// A file that only grows at its end, each piece on the disk before the program goes on (a
// session's journal). Written unbuffered: what a call wrote is with the system when it returns.
struct AppendFile {
  std::intptr_t handle = -1;  // the open file
  std::intptr_t folder = -1;  // its folder, held until the file's name is on the disk too
};
struct AppendCreated {
  int error = 0;            // 0, or the error number
  bool taken = false;       // the name exists already: try another
  bool notAFolder = false;  // folder is no folder of its own (a link, a file ...): error 5
};
// Makes the file name in folder, a name that must not exist yet. The folder itself must be a
// folder, not a link to one: it is never followed. When like names a file, the new one gets its
// mode and group, so that a private world's journal stays private.
AppendCreated CreateAppendFile(const std::string& folder, const std::string& name,
                               const std::string& like, AppendFile& file);
// Opens a file that is there to write into it as into an append file (an ended session's
// journal, to mark it), never through a link of its name; its name is on the disk already, so
// no folder is held. 0, or the error number.
int OpenToAppend(const std::string& path, AppendFile& file);
// Writes count bytes at offset: 0, or the error number (5 no right, 101 the disk full or any
// other failure).
int WriteAt(AppendFile& file, std::uint64_t offset, const void* bytes, std::size_t count);
// Cuts the file to its first size bytes (what a failed write left behind them goes).
int CutTo(AppendFile& file, std::uint64_t size);
// Flushes the file's bytes and its length to the disk: 0, or the error number.
int FlushAppendFile(AppendFile& file);
// Flushes the folder's names to the disk, so that the file's own name is there after a power
// cut, and lets go of the folder; 0 also where the system offers no such flush.
int FlushFolderOfAppendFile(AppendFile& file);
void CloseAppendFile(AppendFile& file);

// The local time of a moment.
std::tm LocalTime(std::time_t moment);

// Processes -----------------------------------------------------------------------------------

// Points argv at the program's arguments in UTF-8 (on Windows they arrive in a code page of
// their own); they live as long as the program.
void TakeArgumentsAsUtf8(int& argc, char**& argv);

// What the programs print is UTF-8, through std::cout and std::cerr. Where standard output or
// error is a Windows console, the stream writes its text there as UTF-16, which the console
// shows right whatever its code page; to a file or a pipe the bytes go out as they are. Called
// once at the start, before anything is printed; elsewhere there is nothing to do.
void PrintUtf8ToTheConsole();

// The path of the running program's own executable (UTF-8); empty when it cannot be told.
std::string ExecutablePath();
// The user's own folder: HOME, on Windows USERPROFILE; empty when it is not set.
std::string HomeFolder();
// The folder of the user's settings of every program: XDG_CONFIG_HOME when it names a folder
// by its whole path, else .config in the user's own folder; on Windows APPDATA. Empty when
// none is known.
std::string UserSettingsFolder();

// A program of the window subsystem (Windows) has no standard streams of its own: started from
// a console, what it prints (the help, the version, a fatal error's line) goes to that console,
// ending with a line end; started with redirected streams, it stays where it was sent; started
// without a console (from Explorer), none is made. Called before PrintUtf8ToTheConsole.
// Elsewhere nothing to do.
void ReachStartingConsole();

long ProcessId();
// Whether the process is still running (true also when that cannot be told).
bool ProcessAlive(long process);

// A hold on a game folder that keeps a second workbench out; the system lets go of it when the
// process ends, however it ends.
struct FolderHold {
  bool held = false;          // this hold has the folder, or nobody could be kept out
  long other = 0;             // the process that holds it when this one could not, 0 if unknown
  std::intptr_t handle = -1;  // what keeps the folder while it is held
};
FolderHold HoldFolder(const std::string& folder);
void LetGoOfFolder(FolderHold& hold);

// The object store's memory ---------------------------------------------------------------

// Address space for the whole store, none of it in use yet; nullptr when there is none.
void* ReserveStore(std::size_t bytes);
// Makes part of the reserved store usable; false when the system has no memory for it.
bool CommitStore(void* start, std::size_t bytes);

// The signal to end ---------------------------------------------------------------------------

// The system's ways of telling the program to end: SIGTERM, SIGHUP, SIGINT; on Windows Ctrl+C
// or Ctrl+Break (2, as SIGINT), the console closed (1, as SIGHUP), and log-off or shut-down
// (15, as SIGTERM).
void CatchEndSignals();
// The signal caught, or 0.
int PendingEndSignal();
void ForgetEndSignal();
// Tells this process to end as the system would (for tests).
void RaiseEndSignal();
// Ends this process at once, as a kill from outside would: no handler, no flush (for tests).
[[noreturn]] void KillThisProcess();

// One byte of a stream (the runner's standard input, by descriptor), waiting for it.
enum class StreamRead { Got, End, Interrupted };
StreamRead ReadStreamByte(int stream, char& byte);
inline constexpr int kStandardInput = 0;

}  // namespace os
}  // namespace sl
