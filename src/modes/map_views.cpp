// The map views and the cursor loop they share with the copy mode: the table of commands, by
// key, extended mark and mode, each with what it does, whether the map is drawn anew after it
// and whether it ends the mode.
#include "modes/map_views.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

#include "editing/creation.h"
#include "editing/editor.h"
#include "modes/copy_mode.h"
#include "modes/finding.h"
#include "modes/game_files.h"
#include "modes/journal_session.h"
#include "modes/statistics_pages.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "reports/player_report.h"
#include "reports/statistics.h"
#include "rules/catalogues.h"
#include "rules/rule_values.h"
#include "screen/help.h"
#include "screen/hexmap.h"
#include "screen/messages.h"
#include "screen/panel.h"
#include "screen/shell.h"
#include "storage/game_folder.h"
#include "storage/realm_files.h"
#include "storage/result.h"

namespace sl {

namespace {

// The modes a command belongs to.
enum Modes : unsigned {
  kTerrainView = 1u << static_cast<unsigned>(CursorMode::Terrain),
  kPoliticalView = 1u << static_cast<unsigned>(CursorMode::Political),
  kCopyMode = 1u << static_cast<unsigned>(CursorMode::Copy),
  kViews = kTerrainView | kPoliticalView,
  kEveryMode = kViews | kCopyMode,
};

// Which keys a command is: by character alone, or only as a plain or an extended key.
enum class Mark { Any, Plain, Extended };
enum class Redraw { No, Map };
enum class Leaves { No, Yes };

using Action = void (*)(ModeState&);

struct Command {
  std::uint8_t key = 0;
  Mark mark{};
  unsigned modes = 0;
  Action action = nullptr;  // none: the key only ends the mode
  Redraw redraw{};
  Leaves leaves{};
};

// "?": the active player by number. A number that names no player (0, Esc and an empty entry
// among them) chooses the first one, and line 7 says so. A player chosen for the first time
// gets its map, from its map file when there is one.
void ChooseActivePlayer(World& world, History& history) {
  StatusLine(6, "Aktiver Spieler>"_cp);
  const int n = ReadNumber(136, StatusLineTop(6));
  const auto number = static_cast<std::int16_t>(std::min<int>(n, kLargestNumber));
  world.AktiverSpieler = SpielerByNumber(world, number);
  JournalChosen(world, history);
  Spieler* chosen = world.AktiverSpieler;
  std::string said;
  if (chosen == nullptr) {
    said = "Kein Spieler da: erst mit $ einen hinzufügen"_cp;
  } else if (n < 1 || n > PlayerCount(world)) {
    said = (n < 1 ? std::string("Keine Spielernummer") : "Kein Spieler " + std::to_string(n)) +
           ": " + chosen->Reich.str() + std::string(" gewählt"_cp);
  }
  if (chosen != nullptr && !HasSpielfeld(*chosen)) {
    const std::string given = GiveFirstMap(world, history, *chosen);
    said += (said.empty() || given.empty() ? "" : ", ") + given;
  }
  if (!said.empty()) StatusLine(7, said);
}

// "!": the report of the active player into its realm followed by ".TXT"; without an active
// player there is no report to write, and the game master is told so. Gives the file written.
std::optional<std::string> WriteReportOfActivePlayer(const World& world) {
  const Spieler* spieler = world.AktiverSpieler;
  if (spieler == nullptr) {
    StatusLine(7, NoActivePlayerText());
    WaitKey();
    return std::nullopt;
  }
  const std::string fileName = spieler->Reich.str() + ".TXT";
  StorageResult result = RealmRefusal(world, *spieler);
  if (result.ok()) result = MayWriteIntoGameFolder(Utf8FromCp437(fileName));
  if (result.ok()) result = WritePlayerReport(world, *spieler, fileName);
  if (!result.ok()) {
    StatusLine(7, FailureText(result, FileAction::Write));
    WaitKey();
    return std::nullopt;
  }
  return fileName;
}

void CursorCommand(ModeState& s) {
  MoveCursor(s.key, s.column, s.row);
}

void ReportCommand(ModeState& s) {
  if (const auto written = WriteReportOfActivePlayer(s.world)) {
    Say(s, "Auswertung geschrieben: " + *written);
  }
}

void PlayerCommand(ModeState& s) {
  AddSpieler(s.world, s.history);
}

void SeedCommand(ModeState& s) {
  SetPopulations change{s.shown, {}};
  for (const SeededField& field : DrawPopulations(MapOf(s.world, s.shown))) {
    change.fields.push_back({CellIndex(field.x, field.y), field.anzahl});
  }
  if (change.fields.empty()) {
    return Say(s, std::string("Bevölkerung für kein Feld: jedes hat eine oder trägt keine"_cp));
  }
  const std::size_t seeded = change.fields.size();
  Record(s.world, s.history, std::string("Bevölkerung"_cp), s.shown, {std::move(change)});
  Say(s, std::string("Bevölkerung für "_cp) + FieldsText(seeded));
}

void TerrainCommand(ModeState& s) {
  const Objekt& feld = *MapOf(s.world, s.shown).at(s.column, s.row);
  // Counted without a 16-bit wrap: 32767 goes on to 0 like every number above 15.
  const int next = feld.Typ + 1;
  const ObjektPath at = FieldPath(s.shown, s.column, s.row);
  const auto typ = static_cast<std::int16_t>(next > 15 ? 0 : next);
  const std::string what = "Terrain auf " + PositionLabel(s.column, s.row);
  Record(s.world, s.history, what, s.shown, {SetNumber{at, NumberField::Typ, typ}});
  Say(s, what + ": " + std::string(TerrainName(static_cast<std::uint8_t>(typ))));
}

void ChooseCommand(ModeState& s) {
  ChooseActivePlayer(s.world, s.history);
}

void StatisticsCommand(ModeState& s) {
  if (ShowStatistics(s.world)) {
    Say(s, "Statistik geschrieben: " + std::string(kStatisticsFileName));
  }
}

// Where the cursor stood when the mode was last left.
MapPosition& LastLeft(ModeState& s) {
  return s.memory.left[static_cast<std::size_t>(s.mode)];
}

bool IsPositionCharacter(std::uint8_t k) {
  return (k >= '0' && k <= '9') || (k >= 'A' && k <= 'Z') || (k >= 'a' && k <= 'z') || k == ',' ||
         k == ' ';
}

void GoToCommand(ModeState& s) {
  StatusLine(6, "Gehe zu>");
  const std::optional<std::string> typed = ReadEntry(72, StatusLineTop(6), 7, IsPositionCharacter);
  if (!typed) return;
  std::optional<MapPosition> at;
  if (typed->find_first_not_of(' ') == std::string::npos) {
    at = LastLeft(s);
  } else {
    at = ParsePosition(*typed);
  }
  if (!at) return Say(s, "Keine Position: \"" + *typed + "\" (so: U12, hh5 oder 21,12)");
  s.column = static_cast<std::int16_t>(at->x);
  s.row = static_cast<std::int16_t>(at->y);
}

void ShowMatch(ModeState& s, std::size_t index) {
  ModeMemory::Search& search = s.memory.search;
  const std::vector<Match> matches = FindMatches(s.world, s.shown, search.text);
  if (matches.empty()) return Say(s, "Nichts gefunden: " + search.text);
  index %= matches.size();
  search.shown = index;
  s.column = static_cast<std::int16_t>(matches[index].at.x);
  s.row = static_cast<std::int16_t>(matches[index].at.y);
  const std::string found =
      "Treffer " + std::to_string(index + 1) + " von " + std::to_string(matches.size()) + ": ";
  const std::string& where = matches[index].where;
  // A way too long for line 7 keeps its first step and the match itself.
  const std::size_t first = where.find(" > ");
  const std::size_t last = where.rfind(" > ");
  if (FitsLine7(found + where) || first == last) return Say(s, found + where);
  Say(s, found + where.substr(0, first) + " > ..." + where.substr(last));
}

void FindCommand(ModeState& s) {
  StatusLine(6, "Suche>");
  const std::optional<NameText> typed = ReadText(56, StatusLineTop(6));
  if (!typed || typed->empty()) return;
  s.memory.search = {typed->str(), s.shown, 0};
  const std::vector<Match> matches = FindMatches(s.world, s.shown, typed->view());
  ShowMatch(s, FirstMatchAfter(matches, {s.column, s.row}));
}

void NextMatchCommand(ModeState& s) {
  ModeMemory::Search& search = s.memory.search;
  if (search.text.empty()) return Say(s, "Erst mit / suchen");
  // On another map than the one searched, the search starts from the cursor there.
  if (!(search.map == s.shown)) {
    search.map = s.shown;
    const auto matches = FindMatches(s.world, s.shown, search.text);
    return ShowMatch(s, FirstMatchAfter(matches, {s.column, s.row}));
  }
  ShowMatch(s, search.shown + 1);
}

// "Z": the current turn closed after the question on line 7; the title says the next turn.
void CloseTurnCommand(ModeState& s) {
  Say(s, CloseTurnAsked(s.world, s.history));
}

// F1: the keys of the mode over the map; F2: the colours by owner over the political map.
void HelpCommand(ModeState& s) {
  constexpr std::array<HelpMode, 3> kHelpOf = {HelpMode::Terrain, HelpMode::Political,
                                               HelpMode::Copy};
  ShowHelp(s.world, kHelpOf[static_cast<std::size_t>(s.mode)], s.shown.owner);
}

void OwnerColoursCommand(ModeState& s) {
  ShowOwnerColours(s.world, s.shown.owner);
}

// F3: the changes since the last closed turn marked on the map, or the marks taken away.
void MarksCommand(ModeState& s) {
  Say(s, ToggleChangeMarks(s.world, s.memory.marks, s.shown));
}

// After steps taken back or done again: a player taken off with its map leaves the map on
// screen or the copy mode's target gone.
void LeaveWhereTheMapIsGone(ModeState& s) {
  const Spieler* active = s.world.AktiverSpieler;
  if (s.shown.owner != nullptr && s.shown.owner != active) s.leave = 'T';
  if (s.mode == CursorMode::Copy && active == nullptr) s.leave = 'T';
}

void EditCommand(ModeState& s) {
  ObjektPath at = FieldPath(s.shown, s.column, s.row);
  std::uint8_t key = s.key.key;
  // Steps taken back or done again in the child editor may have changed any field.
  if (EditObjekt(s.world, s.history, at, key)) {
    s.redraw = true;
    LeaveWhereTheMapIsGone(s);
  }
}

// Each key carries out at most one command; a key without one does nothing. The editor's
// keys are known by their character alone, as are the other commands but the cursor keys and
// the plain "P" and "T" that end a view; the keys of undo and redo are plain control keys.
constexpr std::array<Command, 40> kCommands = {{
    {kScanUp, Mark::Extended, kEveryMode, CursorCommand, Redraw::No, Leaves::No},
    {kScanDown, Mark::Extended, kEveryMode, CursorCommand, Redraw::No, Leaves::No},
    {kScanLeft, Mark::Extended, kEveryMode, CursorCommand, Redraw::No, Leaves::No},
    {kScanRight, Mark::Extended, kEveryMode, CursorCommand, Redraw::No, Leaves::No},
    {'!', Mark::Any, kTerrainView, ReportCommand, Redraw::No, Leaves::No},
    {'$', Mark::Any, kViews, PlayerCommand, Redraw::No, Leaves::No},
    {'&', Mark::Any, kTerrainView, SeedCommand, Redraw::No, Leaves::No},
    {'*', Mark::Any, kViews, TerrainCommand, Redraw::No, Leaves::No},
    {'?', Mark::Any, kViews, ChooseCommand, Redraw::No, Leaves::No},
    {'R', Mark::Any, kViews, StatisticsCommand, Redraw::Map, Leaves::No},
    {'1', Mark::Any, kViews, EditCommand, Redraw::No, Leaves::No},
    // The move: the map is drawn anew whether or not the Objekt went anywhere.
    {'2', Mark::Any, kViews, EditCommand, Redraw::Map, Leaves::No},
    {'3', Mark::Any, kViews, EditCommand, Redraw::No, Leaves::No},
    {'4', Mark::Any, kViews, EditCommand, Redraw::No, Leaves::No},
    {'5', Mark::Any, kViews, EditCommand, Redraw::No, Leaves::No},
    {'6', Mark::Any, kViews, EditCommand, Redraw::No, Leaves::No},
    {'7', Mark::Any, kViews, EditCommand, Redraw::No, Leaves::No},
    {'8', Mark::Any, kViews, EditCommand, Redraw::No, Leaves::No},
    {'9', Mark::Any, kViews, EditCommand, Redraw::No, Leaves::No},
    {'@', Mark::Any, kViews, EditCommand, Redraw::No, Leaves::No},
    {kReturn, Mark::Any, kCopyMode, CopyAndRevealCommand, Redraw::No, Leaves::No},
    {'F', Mark::Any, kCopyMode, CopyFieldCommand, Redraw::No, Leaves::No},
    {kUndo, Mark::Plain, kEveryMode, UndoCommand, Redraw::No, Leaves::No},
    {kRedo, Mark::Plain, kEveryMode, RedoCommand, Redraw::No, Leaves::No},
    // Beyond the keys of old, plain keys only: Home (the scan code of "G") and F7 ("A") stay
    // what they were.
    {'G', Mark::Plain, kEveryMode, GoToCommand, Redraw::No, Leaves::No},
    {'/', Mark::Plain, kViews, FindCommand, Redraw::No, Leaves::No},
    {'N', Mark::Plain, kViews, NextMatchCommand, Redraw::No, Leaves::No},
    {'A', Mark::Plain, kCopyMode, RevealAllCommand, Redraw::No, Leaves::No},
    {'Z', Mark::Plain, kViews, CloseTurnCommand, Redraw::No, Leaves::No},
    // F1 and F2 as extended keys only: their scan codes, ";" and "<", stay no commands.
    {kScanF1, Mark::Extended, kEveryMode, HelpCommand, Redraw::No, Leaves::No},
    {kScanF2, Mark::Extended, kPoliticalView, OwnerColoursCommand, Redraw::No, Leaves::No},
    // F3 as an extended key only: "=", its scan code, stays no command.
    {kScanF3, Mark::Extended, kViews, MarksCommand, Redraw::Map, Leaves::No},
    {'P', Mark::Plain, kTerrainView | kCopyMode, nullptr, Redraw::No, Leaves::Yes},
    {'T', Mark::Plain, kPoliticalView, nullptr, Redraw::No, Leaves::Yes},
    {'T', Mark::Any, kCopyMode, nullptr, Redraw::No, Leaves::Yes},
    {kEsc, Mark::Any, kEveryMode, nullptr, Redraw::No, Leaves::Yes},
    {'\\', Mark::Any, kEveryMode, nullptr, Redraw::No, Leaves::Yes},
    {'S', Mark::Any, kEveryMode, nullptr, Redraw::No, Leaves::Yes},
    {'L', Mark::Any, kViews, nullptr, Redraw::No, Leaves::Yes},
    {'C', Mark::Any, kViews, nullptr, Redraw::No, Leaves::Yes},
}};

bool Matches(const Command& c, CursorMode mode, const ViewKey& key) {
  if (c.key != key.key || (c.modes & (1u << static_cast<unsigned>(mode))) == 0) return false;
  switch (c.mark) {
    case Mark::Any:
      return true;
    case Mark::Plain:
      return !key.extended;
    case Mark::Extended:
      return key.extended;
  }
  return false;
}

const Command* Lookup(CursorMode mode, const ViewKey& key) {
  for (const Command& c : kCommands) {
    if (Matches(c, mode, key)) return &c;
  }
  return nullptr;
}

// The map as a whole redraw gives it: only what changed is drawn.
void DrawMap(const ModeState& s) {
  ShowMap(s.S, MapOf(s.world, s.shown),
          s.mode == CursorMode::Political ? Colouring::Political : Colouring::Terrain);
}

// The mouse on the map: a click puts the cursor on the field under it, and a double click
// there then is Return (in the copy mode: the field copied and revealed). A click outside
// every field does nothing, nor does its double click.
void PointAt(ModeState& s) {
  if (!s.key.extended || (s.key.key != kScanClick && s.key.key != kScanDoubleClick)) return;
  const bool twice = s.key.key == kScanDoubleClick;
  s.key = {};  // no command's key
  const PicturePoint at = ClickPosition();
  const std::optional<HexCell> cell = CellAt(at.x, at.y);
  if (!cell) return;
  s.column = cell->column;
  s.row = cell->row;
  if (twice) s.key = {kReturn, false};
}

void RestoreCell(const ModeState& s) {
  const Spielfeld& spielfeld = MapOf(s.world, s.shown);
  if (s.mode == CursorMode::Political) {
    DrawPoliticalCell(spielfeld, s.column, s.row, s.S);
  } else {
    DrawTerrainCell(spielfeld, s.column, s.row, s.S);
  }
}

// What the mode said, on line 7.
void ShowMessage(ModeState& s) {
  if (s.message.empty()) return;
  StatusLine(7, s.message);
  s.message.clear();
}

// With the changes marked, line 7 tells those of the field under the cursor; but what the mode
// says, and whatever else was written there since the last key (a load's word, an answer),
// stands until the next key. Marks gone or on another map take their word away with them.
void TellChangesHere(ModeState& s) {
  ChangeMarks& marks = s.memory.marks;
  if (!s.message.empty() || marks.line7 != Line7Writes()) {
    marks.told = false;
    return;
  }
  if (ChangeMarksShown(marks, s.shown)) {
    StatusLine(7, ChangesHereText(marks.changes, s.column, s.row));
    marks.told = true;
  } else if (marks.told) {
    StatusLine(7, {});
    marks.told = false;
  }
}

// The panel: the field under the cursor; in the copy mode always the Master's, with the
// target and the prompt on lines 6 and 7. What the mode said stands on line 7.
void ShowPanel(ModeState& s) {
  if (s.mode != CursorMode::Copy) {
    ShowObjekt(s.world, *MapOf(s.world, s.shown).at(s.column, s.row));
    TellChangesHere(s);
    ShowMessage(s);
    s.memory.marks.line7 = Line7Writes();
    return;
  }
  ShowObjekt(s.world, *s.world.Master.at(s.column, s.row));
  StatusLine(6, "Copy-Mode: Master -> " + s.world.AktiverSpieler->Reich.str());
  if (s.message.empty()) StatusLine(7, "Feld kopieren mit <Return>");
  ShowMessage(s);
}

void Said(ModeState& s, const std::string& line, const std::optional<StepReport>& report) {
  if (report && report->map == s.shown) s.redraw = true;
  LeaveWhereTheMapIsGone(s);
  Say(s, line);
}

}  // namespace

void PrepareChangeMarks(World& world, ModeMemory& memory, MapRef shown, bool view) {
  bool redraw = false;
  const std::string said = FollowChangeMarks(world, memory.marks, shown, true, redraw);
  ShowChangeMarks(world, memory.marks, shown, view);
  if (!said.empty()) StatusLine(7, said);
}

bool HasCommand(CursorMode mode, const ViewKey& key) {
  return Lookup(mode, key) != nullptr;
}

void Say(ModeState& state, std::string text) {
  state.message = std::move(text);
}

std::string FieldsText(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " Feld" : " Felder");
}

ViewKey ReadViewKey() {
  ViewKey key;
  key.key = UpperCase(ReadKey());
  if (key.key == 0) {
    key.key = UpperCase(ReadKey());
    key.extended = true;
    // The wheel moves the cursor as the cursor keys do, a row, or with Shift a column.
    switch (key.key) {
      case kScanWheelUp:
        key.key = kScanUp;
        break;
      case kScanWheelDown:
        key.key = kScanDown;
        break;
      case kScanWheelLeft:
        key.key = kScanLeft;
        break;
      case kScanWheelRight:
        key.key = kScanRight;
        break;
      default:
        break;
    }
  }
  return key;
}

bool MoveCursor(const ViewKey& key, std::int16_t& column, std::int16_t& row) {
  if (!key.extended) return false;
  switch (key.key) {
    case kScanUp:
      if (row > 1) --row;
      return true;
    case kScanDown:
      if (row < kRows) ++row;
      return true;
    case kScanLeft:
      if (column > 1) --column;
      return true;
    case kScanRight:
      if (column < kColumns) ++column;
      return true;
    default:
      return false;
  }
}

void UndoCommand(ModeState& state) {
  const std::optional<StepReport> report = Undo(state.world, state.history);
  Said(state, UndoText(state.history, report, state.shown), report);
}

void RedoCommand(ModeState& state) {
  const std::optional<StepReport> report = Redo(state.world, state.history);
  Said(state, RedoText(report, state.shown), report);
}

std::uint8_t RunCursorMode(World& world, History& history, ModeMemory& memory, CursorMode mode,
                           std::int16_t S, MapRef shown) {
  ModeState s{world, history, memory, mode, S, shown, kStartColumn, kStartRow, {}, false, 0, {}};
  const std::int16_t cursorColour = mode == CursorMode::Political ? 14 : 15;
  for (;;) {
    DrawHex(s.column, s.row, S, cursorColour);
    ShowPanel(s);
    ShowUnsavedInTitle(world, history, shown);
    s.key = ReadViewKey();
    RestoreCell(s);
    PointAt(s);
    const Command* command = Lookup(mode, s.key);
    if (command == nullptr) continue;
    if (command->action != nullptr) command->action(s);
    if (std::string warning = TakeJournalWarning(); !warning.empty()) Say(s, std::move(warning));
    // The marks follow what the command changed; a cursor key changes nothing of the map, and
    // a mode that ends leaves them to the next one (the map on screen may be gone).
    const bool leaving = s.leave != 0 || command->leaves == Leaves::Yes;
    if (mode != CursorMode::Copy && command->action != CursorCommand && !leaving) {
      if (command->action != MarksCommand) {
        if (std::string said = FollowChangeMarks(world, memory.marks, shown, true, s.redraw);
            !said.empty()) {
          Say(s, std::move(said));
        }
      }
      ShowChangeMarks(world, memory.marks, shown, true);
    }
    if (command->redraw == Redraw::Map || s.redraw) DrawMap(s);
    s.redraw = false;
    if (s.leave != 0 || command->leaves == Leaves::Yes) {
      LastLeft(s) = {s.column, s.row};
      ShowMessage(s);  // said on the way out: the next mode shows it
      return s.leave != 0 ? s.leave : s.key.key;
    }
  }
}

std::uint8_t TerrainView(World& world, History& history, ModeMemory& memory, std::int16_t S,
                         MapRef shown) {
  return RunCursorMode(world, history, memory, CursorMode::Terrain, S, shown);
}

std::uint8_t PoliticalView(World& world, History& history, ModeMemory& memory, std::int16_t S,
                           MapRef shown) {
  return RunCursorMode(world, history, memory, CursorMode::Political, S, shown);
}

}  // namespace sl
