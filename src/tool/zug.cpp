// The tool's zug: closes the current turn, keeping the game's files under Züge/<Nummer>/, or
// keeps only the last turns and removes the others.
#include <string>

#include "platform/text.h"
#include "screen/messages.h"
#include "storage/game_folder.h"
#include "tool/problem.h"
#include "tool/tool.h"
#include "turns/turns.h"

namespace sl::tool {

namespace {

// Whether another process holds the game folder: then nothing is done, and the line says what.
bool Held(std::string_view notDone, std::ostream& err) {
  const StorageResult held = MayWriteIntoGameFolder(std::string(notDone));
  if (held.ok()) return false;
  Problem(err, Utf8FromCp437(LockedText(held.otherProcess, notDone)), kFolderHeld);
  return true;
}

}  // namespace

int Zug(std::ostream& out, std::ostream& err) {
  if (Held("Zug nicht abgeschlossen", err)) return kFolderHeld;
  if (!HoldsAGame()) {
    return Problem(err, "kein Spiel im Ordner (QAMObjek.dat fehlt): Zug nicht abgeschlossen",
                   kFileNotFound);
  }
  const TurnClosed closed = CloseTurn();
  if (!closed.result.ok()) {
    return Problem(err,
                   "Zug " + std::to_string(closed.turn.number) + " nicht abgeschlossen: " +
                       Utf8FromCp437(FailureText(closed.result, FileAction::Write)),
                   FileStatus(closed.result));
  }
  out << ClosedTurnText(closed) << "\n";
  return out.good() ? kDone : kWriteError;
}

int TidyTurns(std::size_t keep, std::ostream& out, std::ostream& err) {
  if (Held("nichts entfernt", err)) return kFolderHeld;
  const TurnsRemoved removed = KeepLastTurns(keep);
  // What went before a failure is gone all the same, and said.
  if (!removed.removed.empty() || removed.result.ok()) out << RemovedTurnsText(removed) << "\n";
  if (!removed.result.ok()) return Failed(removed.result, FileAction::Write, err);
  return out.good() ? kDone : kWriteError;
}

}  // namespace sl::tool
