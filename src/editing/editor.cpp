// The object editor.
#include "editing/editor.h"

#include "editing/creation.h"
#include "platform/keyboard.h"
#include "screen/panel.h"
#include "screen/shell.h"

namespace sl {

const std::array<BlockOffset, 48> kBlock = {{
    {0, 0},  {1, 1},  {2, 1},  {3, 2},                                   // 1-4
    {-1, 1}, {0, 1},  {1, 2},  {2, 2},  {3, 3},                          // 5-9
    {-2, 1}, {-1, 2}, {0, 2},  {1, 3},  {2, 3}, {3, 4},                  // 10-15
    {-3, 2}, {-2, 2}, {-1, 3}, {0, 3},  {1, 4}, {2, 4}, {3, 5},          // 16-22
    {-4, 2}, {-3, 3}, {-2, 3}, {-1, 4}, {0, 4}, {1, 5}, {2, 5}, {3, 6},  // 23-30
    {-4, 3}, {-3, 4}, {-2, 4}, {-1, 5}, {0, 5}, {1, 6}, {2, 6},          // 31-37
    {-4, 4}, {-3, 5}, {-2, 5}, {-1, 6}, {0, 6}, {1, 7},                  // 38-43
    {-4, 5}, {-3, 6}, {-2, 6}, {-1, 7}, {0, 7},                          // 44-48
}};

namespace {

int Top(int line) {
  return StatusLineTop(line);
}

std::uint8_t UpperCase(std::uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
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

void Rename(Objekt& objekt, const Spielfeld& spielfeld) {
  StatusLine(1, "1) Name    >");
  ReadText(104, Top(1), objekt.Name);
  if (objekt.parent == nullptr && NamesANumberOtherThanZero(objekt.Name.view())) {
    NameBlock(objekt.x, objekt.y, objekt.Name.view(), spielfeld);
  }
}

void Move(Objekt& objekt, const Spielfeld& spielfeld) {
  if (objekt.parent == nullptr) {
    StatusLine(2, "2) Das Feld bleibt wo es ist!");
    WaitKey();
    return;
  }
  StatusLine(2, "2) Neue Position (0..6) >");
  std::int16_t d = 0;
  ReadNumber(208, Top(2), d);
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
  Objekt& feld = *spielfeld.at(nx, ny);
  RemoveChild(*objekt.parent, objekt);
  AddChild(feld, objekt);
  objekt.x = nx;
  objekt.y = ny;
  SetSubtreePos(objekt.Inhalt, nx, ny);
  objekt.parent = &feld;
}

void EditChild(Objekt& objekt, const Spielfeld& spielfeld) {
  StatusLine(4, "Edit Nummer>");
  std::int16_t k = 0;
  ReadNumber(104, Top(4), k);
  ChildNode* node = objekt.Inhalt;
  for (int i = 1; i < k && node != nullptr; ++i) node = node->next;
  if (node == nullptr) return;
  Objekt& child = *node->obj;
  // The child editor keeps its own key: Return or Esc ends it, and the level above goes on.
  // A destroyed child turns the key into Return, so the loop never sees it again.
  std::uint8_t key = 0;
  do {
    ShowObjekt(child);
    key = UpperCase(ReadKey());
    EditObjekt(child, key, spielfeld);
  } while (key != kReturn && key != kEsc);
}

void SetNumber(int line, std::string_view prompt, std::int16_t& value) {
  StatusLine(static_cast<std::int16_t>(line), prompt);
  ReadNumber(104, Top(line), value);
}

void AddIdCommand(Objekt& objekt) {
  ClearStatusLines();
  StatusLine(2, "1 - ID vorne hinzufügen"_cp);
  StatusLine(3, "2 - ID hinten hinzufügen"_cp);
  StatusLine(5, "Nr.    >");
  std::int16_t choice = 0;
  ReadNumber(104, Top(5), choice);
  if (choice == 1 || choice == 2) {
    StatusLine(5, "Neue ID>");
    Text<15> id;
    ReadText(104, Top(5), id);
    const std::string joined = JoinIds(objekt.Ids).str();
    std::string text = choice == 1 ? id.str() + "|" + joined : joined + id.str() + "|";
    if (text.size() > 255) text.resize(255);
    // A fresh list of this Objekt alone: the others that shared the old list keep it.
    objekt.Ids = ParseIdText(text);
  }
  WaitKey();
}

void CreateChild(Objekt& objekt) {
  Objekt* made = CreateObjekt();
  if (made == nullptr) return;
  AddChild(objekt, *made);
  made->parent = &objekt;
  made->x = objekt.x;
  made->y = objekt.y;
  made->Besitz = objekt.Besitz;
}

void Destroy(Objekt& objekt, std::uint8_t& key) {
  if (objekt.parent == nullptr) {
    StatusLine(7, "*** Objekt unzerstörbar ***"_cp);
  } else {
    RemoveChild(*objekt.parent, objekt);
    FreeSubtree(objekt);
    ReleaseObjekt(&objekt);
    StatusLine(7, "*** Objekt zerstört ***"_cp);
  }
  WaitKey();
  key = kReturn;
}

}  // namespace

void EditObjekt(Objekt& objekt, std::uint8_t& key, const Spielfeld& spielfeld) {
  switch (key) {
    case '1':
      Rename(objekt, spielfeld);
      break;
    case '2':
      Move(objekt, spielfeld);
      break;
    case '3':
      EditChild(objekt, spielfeld);
      break;
    case '4': {
      std::int16_t owner = 0;
      SetNumber(4, "4) Besitz  >", owner);
      objekt.Besitz = static_cast<std::uint8_t>(static_cast<std::uint16_t>(owner) & 0xFFu);
      break;
    }
    case '5':
      SetNumber(5, "5) Typ     >", objekt.Typ);
      break;
    case '6':
      SetNumber(6, "6) Anzahl  >", objekt.Anzahl);
      break;
    case '7':
      SetNumber(6, "7) Wert    >", objekt.Wert);
      break;
    case '8':
      AddIdCommand(objekt);
      break;
    case '9':
      CreateChild(objekt);
      break;
    case '@':
      Destroy(objekt, key);  // the Objekt is gone now
      break;
    default:
      break;
  }
}

std::uint8_t NeighbourX(std::uint8_t x, std::uint8_t /*y*/, std::uint8_t direction) {
  int nx = 0;
  switch (direction) {
    case 1:
    case 4:
      nx = x;
      break;
    case 2:
    case 3:
      nx = x + 1;
      break;
    case 5:
    case 6:
      nx = x - 1;
      break;
    default:
      return 0;
  }
  return static_cast<std::uint8_t>(nx >= 1 && nx <= kColumns ? nx : 0);
}

std::uint8_t NeighbourY(std::uint8_t x, std::uint8_t y, std::uint8_t direction) {
  // Even columns sit half a field lower: their right and left neighbours lie a row further down.
  const bool even = x % 2 == 0;
  int ny = 0;
  switch (direction) {
    case 1:
      ny = y - 1;
      break;
    case 4:
      ny = y + 1;
      break;
    case 2:
    case 6:
      ny = even ? y : y - 1;
      break;
    case 3:
    case 5:
      ny = even ? y + 1 : y;
      break;
    default:
      return 0;
  }
  return static_cast<std::uint8_t>(ny >= 1 && ny <= kRows ? ny : 0);
}

void NameBlock(std::uint8_t x, std::uint8_t y, std::string_view name, const Spielfeld& spielfeld) {
  for (std::size_t i = 0; i < kBlock.size(); ++i) {
    const int cx = x + kBlock[i].dx;
    const int cy = y + kBlock[i].dy;
    if (cx < 1 || cx > kColumns || cy < 1 || cy > kRows) continue;
    spielfeld.at(cx, cy)->Name = std::string(name) + "." + TwoDigits(static_cast<int>(i) + 1);
  }
}

std::string TwoDigits(int n) {
  const std::string digits = std::to_string(n);
  return digits.size() == 1 ? "0" + digits : digits;
}

}  // namespace sl
