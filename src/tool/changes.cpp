// The tool's änderungen: what changed in the world since a closed turn, field by field in the
// order of the cells, for the game master or as a realm is shown it on its own map.
#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/text.h"
#include "screen/messages.h"
#include "storage/map_file.h"
#include "tool/game.h"
#include "tool/problem.h"
#include "tool/tool.h"
#include "turns/changes.h"
#include "turns/turns.h"

namespace sl::tool {

namespace {

// The turns there are, for the refusal of one that is not: "1 bis 4", or "1" alone.
std::string TurnsKept(const std::vector<KeptTurn>& turns) {
  const std::string first = std::to_string(turns.front().number);
  if (turns.size() == 1) return "nur Zug " + first;
  return "Züge " + first + " bis " + std::to_string(turns.back().number);
}

std::string FirstLine(const Changes& changes) {
  const std::string since = " seit Zug " + std::to_string(changes.since);
  if (changes.fields.empty()) return "keine Änderungen" + since;
  return "Änderungen" + since +
         (changes.source == ChangesSource::Journal ? ", aus dem Journal"
                                                   : ", durch Vergleich der Welten");
}

}  // namespace

int ListChanges(int since, const std::optional<std::string>& realm, bool json, std::ostream& out,
                std::ostream& err) {
  World world;
  if (const int status = LoadGame(world, err); status != kDone) return status;
  const std::vector<KeptTurn> turns = KeptTurns();
  if (turns.empty()) {
    return Problem(err, "noch kein Zug abgeschlossen: nichts, womit verglichen werden könnte",
                   kUnusable);
  }
  // The turns are read already: the one asked for is looked up among them.
  const auto asked = since == 0
                         ? std::prev(turns.end())
                         : std::find_if(turns.begin(), turns.end(),
                                        [since](const KeptTurn& t) { return t.number == since; });
  if (asked == turns.end()) {
    return Problem(
        err,
        "kein Zug " + std::to_string(since) + " abgeschlossen (es gibt " + TurnsKept(turns) + ")",
        kUnusable);
  }
  Spieler* spieler = nullptr;
  if (realm) {
    spieler = FindRealm(world, *realm, err);
    if (spieler == nullptr) return kUnusable;
    const StorageResult loaded = LoadMap(world, spieler->Reich.view(), spieler->spielfeld);
    if (!loaded.ok()) return Failed(loaded, FileAction::Load, err);
  }
  const KeptTurn& turn = *asked;
  const ChangesSince made = ChangesSinceTurn(world, turn, spieler);
  if (!made.result.ok()) {
    return Problem(err,
                   "Zug " + std::to_string(turn.number) + ": " +
                       Utf8FromCp437(FailureText(made.result, FileAction::Load)),
                   FileStatus(made.result));
  }
  if (json) {
    out << ChangesJson(made.changes);
  } else {
    out << FirstLine(made.changes) << "\n";
    for (const std::string& line : ChangeLines(made.changes)) out << line << "\n";
  }
  return out.good() ? kDone : kWriteError;
}

}  // namespace sl::tool
