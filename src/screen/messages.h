// The messages of the screen about files: what went wrong with a data file, and why a realm
// cannot name files of its own, in code page 437 for line 7 (the batch tool converts them).
#pragma once

#include <string>
#include <string_view>

#include "storage/result.h"

namespace sl {

// The message of a failure: the file, what went wrong, the error number.
std::string FailureText(const StorageResult& result, FileAction action);
// Why a realm cannot name files: "Reich "QAMObjek" hieße wie QAMObjek.dat des Spiels".
std::string RealmText(const RealmCheck& check, std::string_view reich);
// After a save that could not keep BASE.bak.
std::string BackupBlockedText(const StorageResult& result);
// After a save that went through: what of the file it replaced could not be kept (the dated
// copy, BASE.bak), or empty.
std::string AfterSaveText(const StorageResult& result);
// What stands under a name, with its article: "ein Verweis", "eine Datei", "ein Ordner" ...
std::string KindName(FileKind kind);
// A folder the programs keep that has something else under its name: "Sicherung ist ein
// Verweis, kein Ordner: bitte wegräumen".
std::string KeptFolderText(std::string_view folder, FileKind kind);
// A key that needs an active player while there is none.
std::string NoActivePlayerText();
// The game folder held by another process, at the start: the workbench may only read it
// ("Ordner wird von Prozess 4711 benutzt: nur lesen, nichts wird gespeichert").
std::string LockedText(long otherProcess);
// The same when files were not written for it ("...: Statisti.txt nicht geschrieben").
std::string LockedText(long otherProcess, std::string_view files, FileAction action);
// The same with what was not done for it ("...: Zug nicht abgeschlossen").
std::string LockedText(long otherProcess, std::string_view notDone);

}  // namespace sl
