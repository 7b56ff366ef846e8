// The information panel.
#include "screen/panel.h"

#include <array>

#include "platform/memory.h"
#include "rules/catalogues.h"
#include "screen/shell.h"
#include "world/spielfeld.h"

namespace sl {

namespace {

// The contents text is cut at 255 characters. PanelLines shows three pieces of 61, that is the
// first 183.
constexpr std::size_t kContentsLimit = 255;
constexpr std::size_t kContentsPerLine = 61;

// One piece per direct child: its type label, then its appearance's count in parentheses.
std::string ContentsText(const Objekt& objekt) {
  std::string contents;
  for (const Objekt* node = objekt.Inhalt; node != nullptr; node = node->next) {
    const Objekt& child = *node;
    contents += TypeLabel(child).view();
    contents += '(';
    contents += std::to_string(Appearance(child).Anzahl);
    contents += "),";
    // Tested after a whole piece is added, so the text can overshoot: 250 characters and a piece
    // of 9 make 259, which the resize below cuts to 255, possibly within a piece. A shorter text
    // keeps its last comma.
    if (contents.size() >= kContentsLimit) break;
  }
  if (contents.size() > kContentsLimit) contents.resize(kContentsLimit);
  return contents;
}

// Lines count from 0. The test matters because substr throws when it starts past the end.
std::string ContentsPiece(const std::string& contents, std::size_t line) {
  const std::size_t from = line * kContentsPerLine;
  return from < contents.size() ? contents.substr(from, kContentsPerLine) : std::string();
}

}  // namespace

// Columns 1 to 26 are A to Z; from 27 on the letter is doubled: 27 gives 38 + 27 = 65, "AA", and
// 28 gives "BB".
std::string ColumnLabel(std::int16_t x) {
  std::string label;
  if (x <= 26) {
    label.push_back(static_cast<char>(64 + x));
  } else {
    label.append(2, static_cast<char>(38 + x));
  }
  return label;
}

std::string PositionLabel(std::int16_t x, std::int16_t y) {
  return ColumnLabel(x) + std::to_string(y);
}

std::string PlaceOf(const Objekt& o) {
  // ColumnLabel has letters only for real columns, so a place off the map is given as plain
  // numbers, such as "0,5".
  if (o.x >= 1 && o.x <= kColumns && o.y >= 1 && o.y <= kRows) return PositionLabel(o.x, o.y);
  return std::to_string(o.x) + "," + std::to_string(o.y);
}

std::array<std::string, 6> PanelLines(const World& world, const Objekt& objekt) {
  // Name, owner, count and value come from the appearance; position, contents and type label from
  // the object itself.
  const Objekt& a = Appearance(objekt);
  const std::string contents = ContentsText(objekt);
  const std::string continued = "               : ";
  std::array<std::string, 6> lines;
  lines[0] = "1) Name : " + a.Name.str() + "    2) Pos : " + PositionLabel(objekt.x, objekt.y) +
             "    4) Besitz :" + OwnerLabel(world, a.Besitz).str();
  lines[1] = "3) Inhalt      : " + ContentsPiece(contents, 0);
  // Exactly 61 characters still fit the first line; the 62nd opens this one.
  lines[2] = contents.size() > kContentsPerLine ? continued + ContentsPiece(contents, 1) : " ";
  lines[3] = contents.size() > 2 * kContentsPerLine ? continued + ContentsPiece(contents, 2) : " ";
  lines[4] = "5) Typ         : " + TypeLabel(objekt).str() +
             "          Max/Mem:" + std::to_string(StoreLargestFree()) + "/" +
             std::to_string(StoreTotalFree());
  lines[5] = "6) Anz/Wert (7): " + RightAligned(a.Anzahl, 5) + "/" + RightAligned(a.Wert, 5);
  return lines;
}

void ShowObjekt(const World& world, const Objekt& objekt) {
  const std::array<std::string, 6> lines = PanelLines(world, objekt);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    StatusLine(static_cast<std::int16_t>(i + 1), lines[i]);
  }
}

}  // namespace sl
