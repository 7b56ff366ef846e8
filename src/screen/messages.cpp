// The messages about files.
#include "screen/messages.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "screen/panel.h"
#include "storage/game_folder.h"

namespace sl {

namespace {

// A predicate for Reason to put after the file's name, where KindName gives a noun with its
// article. Link and Regular have no case here and get the general text. Texts with umlauts go
// through _cp, because the messages are in code page 437; ASCII letters have the same bytes there.
std::string KindText(FileKind kind) {
  switch (kind) {
    case FileKind::Directory:
      return "ist ein Ordner";
    case FileKind::Pipe:
      return "ist eine Pipe";
    case FileKind::Device:
      return std::string("ist ein Gerät"_cp);
    case FileKind::Socket:
      return "ist ein Socket";
    default:
      return std::string("ist keine gewöhnliche Datei"_cp);
  }
}

// Looks at the problem first and at the error number only when the problem has no text of its own.
// FailureText uses it for the failures that it gives no sentence of their own.
std::string Reason(const StorageResult& r) {
  const std::string record = std::to_string(r.record);
  switch (r.problem) {
    case FileProblem::EndsEarly:
      return std::string("Datei endet zu früh, in Datensatz "_cp) + record;
    case FileProblem::Damaged:
      return std::string("Datensatz "_cp) + record + std::string(" ist beschädigt"_cp);
    case FileProblem::TooDeep:
      return "Datensatz " + record + " zu tief verschachtelt";
    case FileProblem::TooLong:
      return std::string("zu lang für ein Spiel"_cp);
    case FileProblem::NotAFile:
      return KindText(r.kind);
    case FileProblem::ReadOnly:
      return std::string("schreibgeschützt"_cp);
    default:
      break;
  }
  switch (r.error) {
    case kFileNotFound:
      return "Datei nicht gefunden";
    case kPathNotFound:
      return "Verzeichnis nicht gefunden";
    case kAccessDenied:
      return "Zugriff verweigert";
    case kReadError:
      return "Lesefehler";
    case kWriteError:
      return "Schreibfehler, ist die Platte voll?";
    default:
      return "Dateifehler";
  }
}

// The participle for "nicht ..." and "nichts ...". Write leaves the switch and shares the last
// return, which also catches a value outside the enum, so the result is never null.
const char* Done(FileAction action) {
  switch (action) {
    case FileAction::Load:
      return "geladen";
    case FileAction::Save:
      return "gespeichert";
    case FileAction::Write:
      break;
  }
  return "geschrieben";
}

}  // namespace

// With RealmFault::None the result is just the named realm, without a reason. No text ends in a
// full stop, so that FailureText can add ", nichts gespeichert" to it.
std::string RealmText(const RealmCheck& check, std::string_view reich) {
  std::string named = "Reich \"" + std::string(reich) + "\"";
  switch (check.fault) {
    case RealmFault::None:
      break;
    case RealmFault::Empty:
      return "Ein Reich braucht einen Namen";
    case RealmFault::BadCharacter:
      return named + ": das Zeichen " + std::string(1, check.character) +
             " geht in keinen Dateinamen";
    case RealmFault::Dropped:
      // The literal is made a string first: adding a char to a bare literal would move its pointer
      // instead of appending the character.
      return std::string("Das Zeichen ") + check.character +
             std::string(" kann ein Reich nicht haben, es fiele weg"_cp);
    case RealmFault::BadEnd:
      return named + " endet mit Leerzeichen oder Punkt, das fiele im Dateinamen weg";
    case RealmFault::DeviceName:
      return named + std::string(" ist ein Gerätename, kein Dateiname"_cp);
    case RealmFault::GameFile:
      return named + std::string(" hieße wie "_cp) + check.other + " des Spiels";
    case RealmFault::OtherRealm:
      return named + std::string(" hieße wie das Reich "_cp) + check.other;
  }
  return named;
}

// Problems that need their own wording return from the switch; the rest share the last line. A
// damaged record 12 with error 0 on loading gives "NAME nicht geladen: Datensatz 12 ist beschädigt
// (Fehler 0)".
std::string FailureText(const StorageResult& r, FileAction action) {
  // The name is turned from UTF-8 into the screen's code page; if that fails, its bytes are shown
  // as they are rather than losing the name.
  const std::string file = Cp437FromUtf8(r.file).value_or(r.file);
  const std::string what = Done(action);
  switch (r.problem) {
    case FileProblem::ClosingName:
      // Tells the place of the object instead of the file, as that is what the user needs to find
      // and rename it.
      return "Objekt auf " + PositionLabel(r.x, r.y) +
             std::string(" heißt 0Objekt: bitte umbenennen, nichts gespeichert"_cp);
    case FileProblem::BadName:
      // Here the file member is shown as the name of the realm.
      return std::string("Reich \"") + file + "\" taugt nicht als Dateiname, nichts " + what;
    case FileProblem::BadRealm:
      return RealmText(r.realm, r.realmName) + ", nichts " + what;
    case FileProblem::Locked:
      // Without a file name there is nothing to list as not written, so the general read-only text
      // is used.
      return file.empty() ? LockedText(r.otherProcess) : LockedText(r.otherProcess, file, action);
    case FileProblem::GameFile:
      return file + " nicht " + what + ": " + std::string("gehört zum Spiel ("_cp) +
             Cp437FromUtf8(r.gameFile).value_or(r.gameFile) + ")";
    case FileProblem::NotOurFolder:
      return KeptFolderText(file, r.kind);
    case FileProblem::OutOfStore:
      return file + " nicht " + what + ": Objektspeicher voll (" + std::to_string(r.storeMib) +
             " MiB): SPIELLEITER_STORE_MIB";
    default:
      break;
  }
  // The error number is given even where the problem alone supplied the reason.
  return file + " nicht " + what + ": " + Reason(r) + " (Fehler " + std::to_string(r.error) + ")";
}

// Derives the backup's path from the saved file and shows only its last part, converted like the
// names in FailureText. The save itself has succeeded, hence "Gespeichert, aber".
std::string BackupBlockedText(const StorageResult& result) {
  const std::string bak = FileNameOf(BackupPath(result.file));
  return "Gespeichert, aber " + Cp437FromUtf8(bak).value_or(bak) +
         std::string(" ist keine Datei und bleibt, wie es ist"_cp);
}

// Gives one message at most: trouble with the dated copy comes first, and a blocked backup is told
// only when the copy had no problem. An empty result means there is nothing to report.
std::string AfterSaveText(const StorageResult& result) {
  switch (result.copyProblem) {
    case FileProblem::None:
      break;
    case FileProblem::NotOurFolder:
      return "Gespeichert, aber " + KeptFolderText(kDatedCopiesFolder, result.copyKind);
    default:
      return "Gespeichert, aber keine Kopie in " + std::string(kDatedCopiesFolder) + " (Fehler " +
             std::to_string(result.copyError) + ")";
  }
  return result.backupBlocked ? BackupBlockedText(result) : std::string();
}

// Names Link and Regular too, unlike KindText: where a folder is expected, an ordinary file is
// also in the way.
std::string KindName(FileKind kind) {
  switch (kind) {
    case FileKind::Link:
      return "ein Verweis";
    case FileKind::Regular:
      return "eine Datei";
    case FileKind::Directory:
      return "ein Ordner";
    case FileKind::Pipe:
      return "eine Pipe";
    case FileKind::Device:
      return std::string("ein Gerät"_cp);
    case FileKind::Socket:
      return "ein Socket";
    default:
      return "etwas anderes";
  }
}

// Shared by FailureText and AfterSaveText. The folder's name is put in unconverted, so it must
// already be in code page 437.
std::string KeptFolderText(std::string_view folder, FileKind kind) {
  return std::string(folder) + " ist " + KindName(kind) +
         std::string(", kein Ordner: bitte wegräumen"_cp);
}

std::string NoActivePlayerText() {
  return std::string("Kein aktiver Spieler: erst mit ? einen Spieler wählen"_cp);
}

namespace {

// Short enough that line 7 holds the start's text with any process number a long holds on
// Windows, ten digits.
std::string HeldBy(long otherProcess) {
  // Zero or a negative number means that the process is not known, and the text then does without
  // it.
  return otherProcess > 0 ? "Ordner wird von Prozess " + std::to_string(otherProcess) + " benutzt"
                          : "Ordner wird von anderem Prozess benutzt";
}

}  // namespace

std::string LockedText(long otherProcess) {
  return HeldBy(otherProcess) + ": nur lesen, nichts wird gespeichert";
}

// The files are shown as passed, already in code page 437; FailureText converts them before the
// call.
std::string LockedText(long otherProcess, std::string_view files, FileAction action) {
  return HeldBy(otherProcess) + ": " + std::string(files) + " nicht " + Done(action);
}

// Takes the whole clause after the colon ready-made, for things that are not files and have no
// FileAction.
std::string LockedText(long otherProcess, std::string_view notDone) {
  return HeldBy(otherProcess) + ": " + std::string(notDone);
}

}  // namespace sl
