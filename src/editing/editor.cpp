// The object editor.
#include "editing/editor.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "editing/creation.h"
#include "platform/keyboard.h"
#include "screen/help.h"
#include "screen/panel.h"
#include "screen/shell.h"

namespace sl {

namespace {

int Top(int line) {
  return StatusLineTop(line);
}

std::string At(const ObjektPath& at) {
  return " auf " + PositionLabel(at.x, at.y);
}

std::size_t ChildCount(const Objekt& o) {
  std::size_t n = 0;
  for (const Objekt* node = o.Inhalt; node != nullptr; node = node->next) ++n;
  return n;
}

// Whether a name reads completely as a whole number other than 0: blanks in front, an
// optional minus, digits, nothing after them. Digits of any length count: the name is only
// looked at, never turned into a number.
bool NamesANumberOtherThanZero(std::string_view name) {
  std::size_t at = name.find_first_not_of(' ');
  if (at == std::string_view::npos) return false;
  if (name[at] == '-') ++at;
  if (at == name.size()) return false;
  bool nonZero = false;
  for (; at < name.size(); ++at) {
    if (name[at] < '0' || name[at] > '9') return false;
    nonZero = nonZero || name[at] != '0';
  }
  return nonZero;
}

void RenameCommand(World& world, History& history, const ObjektPath& at) {
  StatusLine(1, "1) Name    >");
  const std::optional<NameText> typed = ReadText(104, Top(1));
  const Objekt& objekt = Find(world, at);
  const NameText name = typed.value_or(objekt.Name);
  Rename change;
  if (typed) change.names.push_back({at, name});
  bool block = false;
  const std::size_t firstOfBlock = change.names.size();
  if (objekt.parent == nullptr && NamesANumberOtherThanZero(name.view())) {
    block = true;
    for (const BlockName& field : BlockNames(objekt.x, objekt.y, name.view())) {
      change.names.push_back({FieldPath(at.map, field.x, field.y), field.name});
    }
  }
  // A step only where some Objekt ends up with another name than it had: the last name given
  // to each is the one it keeps.
  bool changes = false;
  for (std::size_t i = 0; i < change.names.size() && !changes; ++i) {
    const Rename::Name& entry = change.names[i];
    bool namedAgain = false;
    for (std::size_t j = i + 1; j < change.names.size(); ++j) {
      namedAgain = namedAgain || change.names[j].at == entry.at;
    }
    changes = !namedAgain && !(Find(world, entry.at).Name == entry.name);
  }
  if (!changes) return;
  const std::string what = block ? "Namen ab " + PositionLabel(at.x, at.y) : "Name" + At(at);
  const std::string said = block && firstOfBlock < change.names.size()
                               ? what + ": " + change.names[firstOfBlock].name.str() + " bis " +
                                     change.names.back().name.str()
                               : what + ": " + name.str();
  Record(world, history, what, at.map, {std::move(change)});
  StatusLine(7, said);
}

void MoveCommand(World& world, History& history, ObjektPath& at) {
  const Objekt& objekt = Find(world, at);
  if (objekt.parent == nullptr) {
    StatusLine(2, "2) Das Feld bleibt wo es ist!");
    WaitKey();
    return;
  }
  StatusLine(2, "2) Neue Position (0..6) >");
  const int d = ReadNumber(208, Top(2));
  if (d <= 0) return;
  // A direction above 6 has no neighbour, whatever its low bits would say.
  const auto direction = static_cast<std::uint8_t>(d > 6 ? 0 : d);
  const std::uint8_t nx = NeighbourX(objekt.x, objekt.y, direction);
  const std::uint8_t ny = NeighbourY(objekt.x, objekt.y, direction);
  if (nx == 0 || ny == 0) {
    StatusLine(3, "Bitte auf dem Spielfeld bleiben.");
    WaitKey();
    return;
  }
  const ObjektPath to = FieldPath(at.map, nx, ny);
  const std::string way = " von " + PositionLabel(at.x, at.y) + " nach " + PositionLabel(nx, ny);
  Record(world, history, "Bewegung" + way, at.map, {Move{at, to, kAtTheEnd, {}}});
  StatusLine(7, "Bewegt" + way);
  // It went to the end of the field's Inhalt.
  at = ChildPath(to, ChildCount(Find(world, to)) - 1);
}

// The position of the child of the Objekt at the path whose number is typed; none when it has
// no such child.
std::optional<std::size_t> AskChild(const World& world, const ObjektPath& at) {
  StatusLine(4, "Edit Nummer>");
  const int k = ReadNumber(104, Top(4));
  const std::size_t index = k <= 1 ? 0 : static_cast<std::size_t>(k - 1);
  if (index >= ChildCount(Find(world, at))) return std::nullopt;
  return index;
}

// Where the Objekt stands in the map now, found through its containers; none when it is in no
// container of the map any more (taken out by a step taken back, or its field replaced).
std::optional<ObjektPath> WhereNow(const World& world, MapRef map, const Objekt& objekt) {
  std::vector<std::uint16_t> below;
  const Objekt* o = &objekt;
  while (o->parent != nullptr) {
    std::uint16_t index = 0;
    const Objekt* node = o->parent->Inhalt;
    for (; node != nullptr && node != o; node = node->next) ++index;
    if (node == nullptr) return std::nullopt;
    below.push_back(index);
    o = o->parent;
  }
  if (o->x < 1 || o->x > kColumns || o->y < 1 || o->y > kRows ||
      MapOf(world, map).at(o->x, o->y) != o) {
    return std::nullopt;
  }
  std::reverse(below.begin(), below.end());
  return ObjektPath{map, o->x, o->y, std::move(below)};
}

// Ctrl+Z or Ctrl+Y in the child editor: the step taken back or done again, said on line 7 as
// the views say it. The levels whose Objekt left the map end, from the outermost of them on,
// and all of them when the map's player was taken off with it; the path follows the innermost
// level left.
void UndoInChild(World& world, History& history, std::uint8_t key, const ObjektPath& base,
                 std::vector<const Objekt*>& levels, ObjektPath& at) {
  if (key == kUndo) {
    StatusLine(7, UndoText(history, Undo(world, history), base.map));
  } else {
    StatusLine(7, RedoText(Redo(world, history), base.map));
  }
  if (base.map.owner != nullptr && base.map.owner != world.AktiverSpieler) {
    levels.clear();
    return;
  }
  std::size_t kept = 0;
  std::optional<ObjektPath> innermost;
  for (; kept < levels.size(); ++kept) {
    std::optional<ObjektPath> where = WhereNow(world, base.map, *levels[kept]);
    if (!where) break;
    innermost = std::move(where);
  }
  levels.resize(kept);
  if (innermost) at = std::move(*innermost);
}

// The child editor: every level keeps its own key, Return or Esc ends the level and the one
// above goes on; a destroyed child turns the key into Return, so the level never sees it
// again. The levels are a stack of the Objekte they edit, and one path follows the innermost,
// so that a deep tree costs memory in proportion to its depth and no stack of calls; each
// level stays with its Objekt wherever a move or a step taken back or done again puts it.
// True when steps were taken back or done again.
bool EditChild(World& world, History& history, const ObjektPath& base) {
  const std::optional<std::size_t> first = AskChild(world, base);
  if (!first) return false;
  ObjektPath at = ChildPath(base, *first);
  // The editor reads an extended key as two keys, its 0 and its scan code, as ever; only F1,
  // the 0 followed by the scan code 59, shows the editor's keys instead of being the ";".
  bool afterZero = false;
  std::vector<const Objekt*> levels{&Find(world, at)};
  bool stepsMoved = false;
  while (!levels.empty()) {
    ShowObjekt(world, Find(world, at));
    if (history.showUnsaved != nullptr) history.showUnsaved(world, history, at.map);
    std::uint8_t key = UpperCase(ReadKey());
    if (afterZero && key == kScanF1) {
      afterZero = false;
      ShowHelp(world, HelpMode::Editor, at.map.owner);
      continue;
    }
    afterZero = key == 0;
    if (key == '3') {
      if (const std::optional<std::size_t> index = AskChild(world, at)) {
        at.below.push_back(static_cast<std::uint16_t>(*index));
        levels.push_back(&Find(world, at));
      }
      continue;
    }
    if (key == kUndo || key == kRedo) {
      UndoInChild(world, history, key, base, levels, at);
      stepsMoved = true;
      continue;
    }
    EditObjekt(world, history, at, key);
    if (key != kReturn && key != kEsc) continue;
    levels.pop_back();
    if (levels.empty()) break;
    at = *WhereNow(world, base.map, *levels.back());
  }
  return stepsMoved;
}

constexpr std::size_t kOwnerChars = 15;  // as long as a realm

// The owner field of "4": a number, or a realm's name or its start, completed on Return.
std::optional<std::int16_t> ReadOwner(const World& world, int line) {
  const std::optional<std::string> typed = ReadEntry(104, Top(line), kOwnerChars, InTextSet);
  // Esc stores 0, as the number field gives it.
  if (!typed) return 0;
  OwnerEntry entry = OwnerOf(world, *typed);
  if (!entry.said.empty()) StatusLine(7, entry.said);
  return entry.owner;
}

// "4" to "7": the number typed, unless its field cannot hold it; then line 7 says the range and
// the Objekt keeps its number.
void SetNumberCommand(World& world, History& history, const ObjektPath& at, int line,
                      std::string_view prompt, NumberField field, std::string_view what) {
  StatusLine(static_cast<std::int16_t>(line), prompt);
  std::int16_t value = 0;
  if (field == NumberField::Besitz) {
    const std::optional<std::int16_t> owner = ReadOwner(world, line);
    if (!owner) return;
    value = *owner;
  } else {
    const int typed = ReadNumber(104, Top(line));
    if (const std::optional<std::string> refused = RangeRefusal(Int16Range(what), typed)) {
      StatusLine(7, *refused);
      return;
    }
    value = static_cast<std::int16_t>(typed);
  }
  const Objekt& o = Find(world, at);
  std::int16_t old = 0;
  switch (field) {
    case NumberField::Besitz:
      old = o.Besitz;
      break;
    case NumberField::Typ:
      old = o.Typ;
      break;
    case NumberField::Anzahl:
      old = o.Anzahl;
      break;
    case NumberField::Wert:
      old = o.Wert;
      break;
  }
  if (value == old) return;
  Record(world, history, std::string(what) + At(at), at.map, {SetNumber{at, field, value}});
  std::string said = std::string(what) + At(at) + ": " + std::to_string(value);
  // An owner by its realm too, unless the realm is only the number.
  if (field == NumberField::Besitz) {
    const Text<15> realm = OwnerLabel(world, value);
    if (realm.str() != std::to_string(value)) said += " (" + realm.str() + ")";
  }
  StatusLine(7, said);
}

void AddIdCommand(World& world, History& history, const ObjektPath& at) {
  ClearStatusLines();
  StatusLine(2, "1 - ID vorne hinzufügen"_cp);
  StatusLine(3, "2 - ID hinten hinzufügen"_cp);
  StatusLine(5, "Nr.    >");
  const int choice = ReadNumber(104, Top(5));
  if (choice == 1 || choice == 2) {
    StatusLine(5, "Neue ID>");
    const NameText id = ReadText(104, Top(5)).value_or(NameText{});
    const Objekt& objekt = Find(world, at);
    const std::string joined = JoinIds(objekt.Ids).str();
    std::string text = choice == 1 ? id.str() + "|" + joined : joined + id.str() + "|";
    if (text.size() > 255) text.resize(255);
    // A fresh list of this Objekt alone (also when it holds the same IDs): the others that
    // shared the old list keep it.
    Record(world, history, "ID" + At(at), at.map, {SetIds{at, ParseIdText(text)}});
    StatusLine(7, std::string(choice == 1 ? "ID vorne" : "ID hinten") + At(at) + ": " + id.str());
  } else {
    StatusLine(7, std::string("Keine ID hinzugefügt"_cp));
  }
  WaitKey();
}

void CreateChild(World& world, History& history, const ObjektPath& at) {
  // A child deeper than a load takes would make a world that cannot be loaded again: refused
  // before the menu, since there is nothing to choose.
  if (at.below.size() >= static_cast<std::size_t>(kDeepestNesting)) {
    StatusLine(7, std::string("Zu tief verschachtelt: höchstens "_cp) +
                      std::to_string(kDeepestNesting) + " Ebenen unter einem Feld");
    WaitKey();
    return;
  }
  Objekt* made = CreateObjekt(world);
  if (made == nullptr) {
    StatusLine(7, std::string("Nichts hinzugefügt"_cp));
    return;
  }
  const Objekt& objekt = Find(world, at);
  made->x = objekt.x;
  made->y = objekt.y;
  made->Besitz = objekt.Besitz;
  const std::string kind = NthId(*made, 1).str();
  Record(world, history, "Neues Objekt" + At(at), at.map, {Create{at, kAtTheEnd, made}});
  StatusLine(7, "Neues Objekt" + At(at) + ": " + kind);
}

void DestroyCommand(World& world, History& history, const ObjektPath& at, std::uint8_t& key) {
  if (Find(world, at).parent == nullptr) {
    StatusLine(7, "*** Objekt unzerstörbar ***"_cp);
  } else {
    Record(world, history, std::string("Zerstörung"_cp) + At(at), at.map, {Destroy{at}});
    StatusLine(7, "*** Objekt zerstört ***"_cp);
  }
  WaitKey();
  key = kReturn;
}

}  // namespace

bool EditObjekt(World& world, History& history, ObjektPath& at, std::uint8_t& key) {
  switch (key) {
    case '1':
      RenameCommand(world, history, at);
      break;
    case '2':
      MoveCommand(world, history, at);
      break;
    case '3':
      return EditChild(world, history, at);
    case '4':
      SetNumberCommand(world, history, at, 4, "4) Besitz  >", NumberField::Besitz, "Besitz");
      break;
    case '5':
      SetNumberCommand(world, history, at, 5, "5) Typ     >", NumberField::Typ, "Typ");
      break;
    case '6':
      SetNumberCommand(world, history, at, 6, "6) Anzahl  >", NumberField::Anzahl, "Anzahl");
      break;
    case '7':
      SetNumberCommand(world, history, at, 6, "7) Wert    >", NumberField::Wert, "Wert");
      break;
    case '8':
      AddIdCommand(world, history, at);
      break;
    case '9':
      CreateChild(world, history, at);
      break;
    case '@':
      DestroyCommand(world, history, at, key);  // the path leads nowhere now
      break;
    default:
      break;
  }
  return false;
}

OwnerEntry OwnerOf(const World& world, std::string_view entry) {
  constexpr NumberRange kOwners = ByteRange("Besitz");
  const std::string label(kOwners.what);
  if (entry.empty()) return {0, {}};
  if (entry.find_first_not_of("0123456789") == std::string_view::npos) {
    const long long n = std::stoll(std::string(entry));
    if (std::optional<std::string> refused = RangeRefusal(kOwners, n)) {
      return {std::nullopt, std::move(*refused)};
    }
    return {static_cast<std::int16_t>(n), {}};
  }
  const std::string quoted = "\"" + std::string(entry) + "\"";
  const std::vector<int> named = RealmsNamed(world, entry);
  if (named.empty()) return {std::nullopt, label + ": kein Reich beginnt mit " + quoted};
  // A realm with the number that stands for it, as the owner field takes it.
  const auto called = [&world](int n) {
    const Spieler* spieler = world.SpielerList;
    for (int i = 1; i < n; ++i) spieler = spieler->next;
    return std::to_string(n) + " " + spieler->Reich.str();
  };
  if (named.size() > 1) {
    // As many as line 7 holds, and how many more there are.
    constexpr std::size_t kLine = 79;
    const auto more = [&named](std::size_t listed) {
      const std::size_t rest = named.size() - listed;
      return rest == 0 ? std::string() : " und " + std::to_string(rest) + " weitere";
    };
    std::string text = label + ": " + quoted + " passt auf " + called(named[0]);
    std::size_t listed = 1;
    for (; listed < named.size(); ++listed) {
      const std::string next = ", " + called(named[listed]);
      if (text.size() + next.size() + more(listed + 1).size() > kLine) break;
      text += next;
    }
    text += more(listed);
    return {std::nullopt, std::move(text)};
  }
  const int n = named.front();
  if (std::optional<std::string> refused = RangeRefusal(kOwners, n)) {
    return {std::nullopt, *refused + " (" + called(n) + ")"};
  }
  return {static_cast<std::int16_t>(n), label + ": " + called(n)};
}

std::vector<BlockName> BlockNames(std::uint8_t x, std::uint8_t y, std::string_view name) {
  std::vector<BlockName> names;
  for (std::size_t i = 0; i < kBlock.size(); ++i) {
    const int cx = x + kBlock[i].dx;
    const int cy = y + kBlock[i].dy;
    if (cx < 1 || cx > kColumns || cy < 1 || cy > kRows) continue;
    names.push_back(
        {cx, cy, NameText(std::string(name) + "." + TwoDigits(static_cast<int>(i) + 1))});
  }
  return names;
}

void NameBlock(std::uint8_t x, std::uint8_t y, std::string_view name, Spielfeld& spielfeld) {
  for (const BlockName& field : BlockNames(x, y, name)) {
    spielfeld.at(field.x, field.y)->Name = field.name;
  }
}

std::string TwoDigits(int n) {
  const std::string digits = std::to_string(n);
  return digits.size() == 1 ? "0" + digits : digits;
}

}  // namespace sl
