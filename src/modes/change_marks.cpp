// The marks of what changed since the last closed turn, and line 7's word of the field under
// the cursor.
#include "modes/change_marks.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/paths.h"
#include "platform/text.h"
#include "screen/hexmap.h"
#include "screen/messages.h"
#include "screen/panel.h"
#include "screen/shell.h"
#include "turns/turns.h"

namespace sl {

namespace {

std::uint32_t NewestStamp(const Spielfeld& spielfeld) {
  return *std::max_element(spielfeld.changes.begin(), spielfeld.changes.end());
}

std::string Cp437(std::string_view utf8) {
  return Cp437FromUtf8(utf8).value_or(std::string(utf8));
}

std::string Since(int turn) {
  return "Seit Zug " + std::to_string(turn);
}

std::vector<std::uint16_t> MarkedCells(const ChangeMarks& marks) {
  std::vector<std::uint16_t> cells;
  if (!marks.on) return cells;
  for (const FieldChanges& field : marks.changes.fields) {
    cells.push_back(CellIndex(field.x, field.y));
  }
  return cells;
}

// No marks; what the panel knows of line 7 stays.
void Forget(ChangeMarks& marks) {
  marks.on = false;
  marks.map = {};
  marks.changes = {};
  marks.seen = 0;
}

// The marks worked out against the last closed turn; what line 7 says when there is nothing
// to compare with (the marks then stay as they were).
std::string Compare(World& world, ChangeMarks& marks, MapRef shown) {
  const int last = LastClosedTurn();
  KeptTurn turn;
  if (last == 0 || !FindTurn(last, turn)) {
    return "Noch kein Zug abgeschlossen: nichts zu vergleichen";
  }
  ChangesSince since = ChangesSinceTurn(world, turn, shown.owner);
  if (!since.result.ok()) {
    // The file named as it stands in the game folder: Züge/3/QAMObjek.dat.
    StorageResult failed = since.result;
    failed.file = Utf8Path(NativePath(std::string(kTurnsFolder)) / std::to_string(last) /
                           NativePath(FileNameOf(failed.file)));
    return FailureText(failed, FileAction::Load);
  }
  marks.on = true;
  marks.map = shown;
  marks.changes = std::move(since.changes);
  marks.changes.since = last;
  marks.seen = NewestStamp(MapOf(world, shown));
  return {};
}

// Line 7 has no arrow, and no room for parentheses.
constexpr ChangeWording kLine7Wording{" -> ", false};

// A path too long for the line keeps its first step and the Objekt itself.
std::string ShortPath(const std::string& path) {
  const std::size_t first = path.find(" > ");
  const std::size_t last = path.rfind(" > ");
  if (first == last) return path;
  return path.substr(0, first) + " > ..." + path.substr(last);
}

}  // namespace

bool ChangeMarksShown(const ChangeMarks& marks, MapRef shown) {
  return marks.on && marks.map == shown;
}

std::string ToggleChangeMarks(World& world, ChangeMarks& marks, MapRef shown) {
  if (ChangeMarksShown(marks, shown)) {
    Forget(marks);
    return std::string("Markierung der Änderungen aufgehoben"_cp);
  }
  Forget(marks);
  return Compare(world, marks, shown);
}

std::string FollowChangeMarks(World& world, ChangeMarks& marks, MapRef shown, bool turnToo,
                              bool& redraw) {
  if (!ChangeMarksShown(marks, shown)) return {};
  const bool mapChanged = NewestStamp(MapOf(world, shown)) > marks.seen;
  if (!mapChanged && !(turnToo && LastClosedTurn() != marks.changes.since)) return {};
  const std::vector<std::uint16_t> before = MarkedCells(marks);
  if (std::string said = Compare(world, marks, shown); !said.empty()) {
    Forget(marks);
    redraw = redraw || !before.empty();
    return said;
  }
  redraw = redraw || MarkedCells(marks) != before;
  return {};
}

void ShowChangeMarks(const World& world, const ChangeMarks& marks, MapRef shown, bool view) {
  if (!view || !ChangeMarksShown(marks, shown)) return ClearMarks();
  MarkFields(MapOf(world, shown), MarkedCells(marks));
}

std::string ChangesHereText(const Changes& changes, int x, int y) {
  const FieldChanges* field = ChangesOn(changes, x, y);
  if (field == nullptr) return Since(changes.since) + std::string(" hier nichts geändert"_cp);
  const std::size_t count = field->field.size() + field->objekte.size();
  const std::string more = count > 1 ? ", und " + std::to_string(count - 1) + " weitere" : "";
  const std::string since = Since(changes.since) + ": ";
  if (!field->field.empty()) {
    return FitLine7(since + Cp437(ValuesText({field->field.front()}, kLine7Wording)) + more);
  }
  const ObjektChange& first = field->objekte.front();
  std::string text = since + Cp437(ObjektChangeText(first, first.path, kLine7Wording)) + more;
  if (FitsLine7(text)) return text;
  text = since + Cp437(ObjektChangeText(first, ShortPath(first.path), kLine7Wording)) + more;
  return FitsLine7(text) ? text : FitLine7(text);
}

}  // namespace sl
