// What came of reading or writing a data file: the problem, its error number and where it
// happened, for the caller to say on the screen or on standard error.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files.h"

namespace sl {

enum class FileProblem {
  None,
  Failed,     // the file could not be opened, read or written: see the error number
  EndsEarly,  // the file ends before the last block is complete
  Damaged,    // a length byte beyond its field
  TooDeep,    // nested deeper than any world
  TooLong,    // longer than any game: a player file of more records than players can be
  BadName,    // the base name would leave the data directory
  // An Objekt below a field is named "0Objekt": a reader would take its record for the end
  // of its block and read the rest of the world shifted, so such a world is not written.
  ClosingName,
  NotAFile,    // a folder, a pipe, a device ... has the file's name: see kind
  ReadOnly,    // the file may not be written, so it is not replaced
  OutOfStore,  // the object store cannot hold what the file holds: see storeMib
  Locked,      // another process holds the game folder: see otherProcess
  BadRealm,    // the realm cannot name a file of its own: see realm
  GameFile,    // an output would replace a file of the game: see gameFile
  // A folder the programs keep (Sicherung, Rettung ...) has a link, a file or anything else
  // than a folder under its name: see file (the folder's name) and kind.
  NotOurFolder,
};

// Why a realm cannot name files of its own.
enum class RealmFault {
  None,
  Empty,
  BadCharacter,  // a character no file name may hold (on any system): see character
  Dropped,       // a character typed that a realm cannot have: see character
  BadEnd,        // ends in a blank or a dot, which a file name loses
  DeviceName,    // a name the system keeps for a device (CON, NUL, COM1 ...)
  GameFile,      // its files would be the game's own: see other
  OtherRealm,    // its files would be another player's: see other
};

struct RealmCheck {
  RealmFault fault = RealmFault::None;
  std::string other;   // the game file or the other realm (code page 437)
  char character = 0;  // the character that cannot go into a file name
  [[nodiscard]] bool ok() const { return fault == RealmFault::None; }
};

struct StorageResult {
  FileProblem problem = FileProblem::None;
  int error = 0;             // the error number (100 for a file that ends early or is damaged)
  std::uint64_t record = 0;  // the record it happened at, counted from 1, when known
  std::string file;          // the file's name (UTF-8)
  std::uint8_t x = 0;        // for ClosingName: the field the Objekt lies on
  std::uint8_t y = 0;
  FileKind kind = FileKind::Regular;  // for NotAFile
  std::size_t storeMib = 0;           // for OutOfStore
  long otherProcess = 0;              // for Locked
  RealmCheck realm;                   // for BadRealm
  std::string realmName;              // for BadRealm (code page 437)
  std::string gameFile;               // for GameFile: the game's file, as the game folder names it
  // Saved, but BASE.bak could not be kept: something other than a file has its name.
  bool backupBlocked = false;
  // Saved, but the dated copy of the replaced file could not be kept: Sicherung is no folder
  // of the game (NotOurFolder, with what it is in copyKind), or the copy failed (Failed, with
  // its error number).
  FileProblem copyProblem = FileProblem::None;
  int copyError = 0;
  FileKind copyKind = FileKind::Regular;
  // ID texts that did not come back as themselves when the file was read.
  std::uint64_t unrebuiltIds = 0;
  [[nodiscard]] bool ok() const { return problem == FileProblem::None; }
};

enum class FileAction { Load, Save, Write };

// A problem of a file with its error number and the record it was found at.
StorageResult Problem(FileProblem problem, int error, std::uint64_t record = 0);
// A base name that would leave the data directory, refused.
StorageResult BadNameResult(std::string file);
// The problem a failed file operation is, with its error number.
StorageResult FromFile(const FileResult& result, std::string file = {});
// The result of writing a file: after a failure at any step the unfinished file is discarded
// and the failure noted.
StorageResult Written(StorageResult result, OutputFile& out, const FileResult& written);

}  // namespace sl
