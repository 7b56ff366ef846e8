// The help of each mode and the colours by owner, drawn over the map.
#include "screen/help.h"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

#include "platform/keyboard.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "rules/catalogues.h"
#include "screen/hexmap.h"

namespace sl {

namespace {

using enum HelpFor;

// The keys of the map views: the view's own commands, the editor's keys on the field under
// the cursor, and the keys that go on to another mode.
constexpr std::array<HelpLine, 34> kTerrainHelp = {{
    {"Pfeile, Maus", "Cursor bewegen; Klick aufs Feld, Rad: Zeile (Umschalt: Spalte)"},
    {"*", "nächstes Terrain für das Feld (nach 15 wieder 0)"_cp},
    {"1", "Name (eine Zahl als Name eines Felds benennt 48 Felder)"},
    {"2", "Objekt ins Nachbarfeld bewegen, Richtung 1 bis 6"},
    {"3", "ein Objekt im Feld bearbeiten, nach Nummer (dort F1)"},
    {"4", "Besitzer: Nummer oder Anfang des Reichs (0 herrenlos)"},
    {"5", "Typ setzen"},
    {"6", "Anzahl setzen"},
    {"7", "Wert setzen"},
    {"8", "eine ID vorne oder hinten hinzufügen"_cp},
    {"9", "ein neues Objekt im Feld anlegen"},
    {"@", "Objekt zerstören (ein Feld bleibt)"_cp},
    {"?", "aktiven Spieler wählen, nach Nummer"_cp},
    {"$", "Spieler hinzufügen"_cp},
    {"!", "Auswertung des aktiven Spielers schreiben: <Reich>.TXT"},
    {"&", "Bevölkerung für jedes Feld, das keine hat"_cp},
    {"R", "Statistik aller Reiche, auch in Statisti.txt"},
    {"G", "gehe zu: U12, hh5 oder 21,12 (leer: wohin zuletzt)"},
    {"/", "suchen: Text in Namen und IDs"},
    {"N", "nächster Treffer der Suche"_cp},
    {"P", "politische Ansicht: die Felder nach Besitzern gefärbt"_cp},
    {"C", "Copy-Mode: dem aktiven Spieler Felder zeigen"},
    {"S", "Karte des aktiven Spielers zeigen", OnWorld},
    {"S", "zurück zur Welt"_cp, OnPlayerMap},
    {"\\", "speichern: QAMObjek.dat und QAMSpiel.dat", OnWorld},
    {"\\", "speichern: nur die Karte des Spielers, <Reich>.dat", OnPlayerMap},
    {"L", "laden: QAMObjek.dat und QAMSpiel.dat", OnWorld},
    {"L", "laden: nur die Karte des Spielers, <Reich>.dat", OnPlayerMap},
    {"Z", "Zug abschließen: die Spieldateien bleiben in Züge/<Nummer>"_cp},
    {"Strg+Z", "die letzte Änderung zurücknehmen"_cp},
    {"Strg+Y", "das Zurückgenommene wiederholen"_cp},
    {"Esc, dann J", "Ende (eine andere Taste als J: weiter in der Geländeansicht)"_cp},
    {"F1", "diese Hilfe (F11: Vollbild, Strg+Plus/Minus: Fenstergröße)"_cp},
    {"F3", "Änderungen seit dem letzten Zug markieren (noch einmal: aus)"_cp},
}};

// The political view: the terrain view's keys without "!" and "&", "T" for "P", and F2.
constexpr std::array<HelpLine, 33> kPoliticalHelp = {{
    {"Pfeile, Maus", "Cursor bewegen; Klick aufs Feld, Rad: Zeile (Umschalt: Spalte)"},
    {"*", "nächstes Terrain für das Feld (nach 15 wieder 0)"_cp},
    {"1", "Name (eine Zahl als Name eines Felds benennt 48 Felder)"},
    {"2", "Objekt ins Nachbarfeld bewegen, Richtung 1 bis 6"},
    {"3", "ein Objekt im Feld bearbeiten, nach Nummer (dort F1)"},
    {"4", "Besitzer: Nummer oder Anfang des Reichs (0 herrenlos)"},
    {"5", "Typ setzen"},
    {"6", "Anzahl setzen"},
    {"7", "Wert setzen"},
    {"8", "eine ID vorne oder hinten hinzufügen"_cp},
    {"9", "ein neues Objekt im Feld anlegen"},
    {"@", "Objekt zerstören (ein Feld bleibt)"_cp},
    {"?", "aktiven Spieler wählen, nach Nummer"_cp},
    {"$", "Spieler hinzufügen"_cp},
    {"R", "Statistik aller Reiche, auch in Statisti.txt"},
    {"G", "gehe zu: U12, hh5 oder 21,12 (leer: wohin zuletzt)"},
    {"/", "suchen: Text in Namen und IDs"},
    {"N", "nächster Treffer der Suche"_cp},
    {"T", "Geländeansicht: die Felder nach Terrain gefärbt"_cp},
    {"C", "Copy-Mode: dem aktiven Spieler Felder zeigen"},
    {"S", "Karte des aktiven Spielers zeigen", OnWorld},
    {"S", "zurück zur Welt"_cp, OnPlayerMap},
    {"\\", "speichern: QAMObjek.dat und QAMSpiel.dat", OnWorld},
    {"\\", "speichern: nur die Karte des Spielers, <Reich>.dat", OnPlayerMap},
    {"L", "laden: QAMObjek.dat und QAMSpiel.dat", OnWorld},
    {"L", "laden: nur die Karte des Spielers, <Reich>.dat", OnPlayerMap},
    {"Z", "Zug abschließen: die Spieldateien bleiben in Züge/<Nummer>"_cp},
    {"Strg+Z", "die letzte Änderung zurücknehmen"_cp},
    {"Strg+Y", "das Zurückgenommene wiederholen"_cp},
    {"Esc, dann J", "Ende (eine andere Taste als J: weiter in der Geländeansicht)"_cp},
    {"F1", "diese Hilfe (F11: Vollbild, Strg+Plus/Minus: Fenstergröße)"_cp},
    {"F2", "Farben der Besitzer: Nummer, Reich und Farbe"},
    {"F3", "Änderungen seit dem letzten Zug markieren (noch einmal: aus)"_cp},
}};

// The keys of the copy mode. The last entry has no key: its text stands alone in the right column
// as a remark. As in the other tables, a key that acts differently on the world and on a player's
// map has two entries, of which HelpLinesFor keeps one.
constexpr std::array<HelpLine, 17> kCopyHelp = {{
    {"Pfeile, Maus", "Cursor bewegen; Klick aufs Feld, Rad: Zeile (Umschalt: Spalte)"},
    {"Return", "Feld mit allem kopieren und aufdecken, so weit es sehen lässt"_cp},
    {"Doppelklick", "auf ein Feld: Cursor dorthin und Return"},
    {"F", "nur das Feld mit allem kopieren"},
    {"A", "aufdecken, was die Objekte des Spielers sehen"},
    {"G", "gehe zu: U12, hh5 oder 21,12 (leer: wohin zuletzt)"},
    {"P", "politische Ansicht"},
    {"T", "Geländeansicht"_cp},
    {"S", "Karte des aktiven Spielers zeigen", OnWorld},
    {"S", "zurück zur Welt"_cp, OnPlayerMap},
    {"\\", "speichern: QAMObjek.dat und QAMSpiel.dat", OnWorld},
    {"\\", "speichern: nur die Karte des Spielers, <Reich>.dat", OnPlayerMap},
    {"Strg+Z", "die letzte Änderung zurücknehmen"_cp},
    {"Strg+Y", "das Zurückgenommene wiederholen"_cp},
    {"Esc, dann J", "Ende (eine andere Taste als J: weiter in der Geländeansicht)"_cp},
    {"F1", "diese Hilfe (F11: Vollbild, Strg+Plus/Minus: Fenstergröße)"_cp},
    {"", "Kopiert wird aus der Welt in die Karte des aktiven Spielers."},
}};

// The editor of "3": the keys act on the Objekt the panel shows.
constexpr std::array<HelpLine, 14> kEditorHelp = {{
    {"1", "Name"},
    {"2", "ins Nachbarfeld bewegen, Richtung 1 bis 6"},
    {"3", "ein Objekt darin bearbeiten, nach Nummer"},
    {"4", "Besitzer: Nummer oder Anfang des Reichs (0 herrenlos)"},
    {"5", "Typ setzen"},
    {"6", "Anzahl setzen"},
    {"7", "Wert setzen"},
    {"8", "eine ID vorne oder hinten hinzufügen"_cp},
    {"9", "ein neues Objekt darin anlegen"},
    {"@", "zerstören, mit allem darin; dann eine Ebene zurück"_cp},
    {"Strg+Z", "die letzte Änderung zurücknehmen"_cp},
    {"Strg+Y", "das Zurückgenommene wiederholen"_cp},
    {"Return, Esc", "eine Ebene zurück: zum Objekt darüber oder zur Karte"_cp},
    {"F1", "diese Hilfe (F11: Vollbild, Strg+Plus/Minus: Fenstergröße)"_cp},
}};

// The box: from the map's top left corner across the screen, as high as its lines need; it
// ends above status line 1.
constexpr int kBoxLeft = 8;
// The layout constants build on one another, so the box can be moved by changing kBoxLeft and
// kBoxTop alone. With these values the title stands at y = 12 and the first line at y = 28.
constexpr int kBoxTop = 6;
constexpr int kBoxWidth = 624;
constexpr int kTitleY = kBoxTop + 6;
constexpr int kFirstLineY = kTitleY + 16;
// Two pixels more than the 8 rows of a colour sample in the legend, so that samples below one
// another do not touch.
constexpr int kLinePitch = 10;
constexpr int kKeysX = kBoxLeft + 8;
// The text column starts behind the widest key name and one blank, at 8 pixels a character. A
// longer key name would run into the text.
constexpr int kTextX = kKeysX + 8 * static_cast<int>(kHelpKeysWidth + 1);

// A null mapOf stands for the world throughout this code, and a player for that player's own map.
std::string MapName(const Spieler* mapOf) {
  return mapOf == nullptr ? std::string("Welt") : "Karte von " + mapOf->Reich.str();
}

// Opens the box for so many lines with its title, and gives what it covers.
SavedPixels OpenBox(std::string_view title, std::size_t lines) {
  // The height follows from the number of lines: 31 lines put the footer at 28 + 310 + 4 = 342 and
  // make the box 342 + 14 - 6 = 350 pixels high, with its last row at y = 355.
  const int footerY = kFirstLineY + kLinePitch * static_cast<int>(lines) + 4;
  const int height = footerY + 8 + 6 - kBoxTop;
  // The pixels must be saved before the first line is drawn, or closing the box would bring back
  // parts of the box itself. The caller keeps them and hands them to CloseBoxOnKey.
  SavedPixels covered = SavePixels(kBoxLeft, kBoxTop, kBoxWidth, height);
  const int right = kBoxLeft + kBoxWidth - 1;
  const int bottom = kBoxTop + height - 1;
  SetColour(0);
  // Clears the area row by row in colour 0, so that the map does not show through behind the text.
  for (int y = kBoxTop; y <= bottom; ++y) DrawLine(kBoxLeft, y, right, y);
  SetColour(15);
  DrawLine(kBoxLeft, kBoxTop, right, kBoxTop);
  DrawLine(kBoxLeft, bottom, right, bottom);
  DrawLine(kBoxLeft, kBoxTop, kBoxLeft, bottom);
  DrawLine(right, kBoxTop, right, bottom);
  SetColour(14);
  DrawText(kKeysX, kTitleY, title);
  SetColour(7);
  DrawText(kKeysX, footerY, "weiter mit jeder Taste");
  return covered;
}

// One key closes the box, an extended key whole, and does nothing else; what the box covered
// comes back, also when the window is closed meanwhile.
void CloseBoxOnKey(const SavedPixels& covered) {
  try {
    // An extended key arrives as 0 followed by a second code. Reading both keeps that second code
    // from reaching the mode underneath as a command of its own.
    if (ReadKey() == 0) ReadKey();
  } catch (const CloseRequest&) {
    // A CloseRequest leaves ReadKey as an exception. The screen and colour 15 are put back first,
    // then the request goes on to the caller, so both ways out leave the same state.
    RestorePixels(covered);
    SetColour(15);
    throw;
  }
  RestorePixels(covered);
  SetColour(15);
}

// The player's name after the realm, where it fits the column.
std::string Named(const Spieler& spieler, std::string text) {
  // Here text already holds the number and the realm. The name is added whole or not at all:
  // without a name, or with a result wider than kLegendColumnWidth, the text comes back unchanged
  // and nothing is cut.
  std::string withName = text + " (" + spieler.Name.str() + ")";
  if (spieler.Name.empty() || withName.size() > kLegendColumnWidth) return text;
  return withName;
}

}  // namespace

// The span points into the constant tables above, so it stays valid for the whole run. It holds
// the lines for both kinds of map; HelpLinesFor does the choosing.
std::span<const HelpLine> HelpTable(HelpMode mode) {
  switch (mode) {
    case HelpMode::Terrain:
      return kTerrainHelp;
    case HelpMode::Political:
      return kPoliticalHelp;
    case HelpMode::Copy:
      return kCopyHelp;
    case HelpMode::Editor:
      return kEditorHelp;
  }
  // Reached only by a value outside the four modes, which gets an empty table.
  return {};
}

std::vector<HelpLine> HelpLinesFor(HelpMode mode, const Spieler* mapOf) {
  const HelpFor other = mapOf == nullptr ? OnPlayerMap : OnWorld;
  std::vector<HelpLine> lines;
  for (const HelpLine& line : HelpTable(mode)) {
    if (line.shownFor != other) lines.push_back(line);
  }
  return lines;
}

std::string HelpTitle(const World& world, HelpMode mode, const Spieler* mapOf) {
  switch (mode) {
    case HelpMode::Terrain:
      return std::string("Hilfe: Geländeansicht, "_cp) + MapName(mapOf);
    case HelpMode::Political:
      return "Hilfe: politische Ansicht, " + MapName(mapOf);
    case HelpMode::Copy:
      // The copy mode names the active player and not mapOf, since copies go to the active
      // player's map whichever map is on the screen. Without an active player the title ends after
      // the arrow.
      return "Hilfe: Copy-Mode, Master -> " +
             (world.AktiverSpieler != nullptr ? world.AktiverSpieler->Reich.str() : "");
    case HelpMode::Editor:
      return "Hilfe: Objekt-Editor, " + MapName(mapOf);
  }
  return {};
}

// Draws the lines of the mode and then waits in CloseBoxOnKey, so it returns only after a key. The
// box is opened with the count of the filtered lines, which must be the count drawn, or the footer
// would not stand right below them.
void ShowHelp(const World& world, HelpMode mode, const Spieler* mapOf) {
  const std::vector<HelpLine> lines = HelpLinesFor(mode, mapOf);
  const SavedPixels covered = OpenBox(HelpTitle(world, mode, mapOf), lines.size());
  int y = kFirstLineY;
  for (const HelpLine& line : lines) {
    SetColour(11);
    DrawText(kKeysX, y, line.keys);
    SetColour(15);
    DrawText(kTextX, y, line.does);
    y += kLinePitch;
  }
  CloseBoxOnKey(covered);
}

// Builds the legend in a fixed order: terrains 1 and 0, owner 0, then the other owners by rising
// number. The set gives this order and merges an owner found both in the player list and on
// fields.
std::vector<OwnerColourEntry> OwnerColours(const World& world, const Spielfeld& spielfeld) {
  std::vector<OwnerColourEntry> entries;
  entries.push_back({0, std::string(TerrainName(1)) + ", " + std::string(TerrainName(0))});
  entries.push_back({15, RightAligned(0, 3) + " " + OwnerLabel(world, 0).str()});
  std::set<int> owners;
  int n = 1;
  // Players are numbered from 1 in list order and are entered even if they own no field. The count
  // stops at 255, the highest owner number.
  for (const Spieler* s = world.SpielerList; s != nullptr && n <= 255; s = s->next) {
    owners.insert(n++);
  }
  for (const Objekt* feld : spielfeld.cells) {
    // Adds owners that are not in the player list. Fields of Typ 0 and 1 are passed over because
    // they share the first entry, and owner 0 because it already has the second.
    if (feld != nullptr && feld->Typ > 1 && feld->Besitz != 0) owners.insert(feld->Besitz);
  }
  for (const int owner : owners) {
    // An owner belongs to the realm its label names: the player of that number, or beyond the
    // players the realm named by its digits.
    const Text<15> label = OwnerLabel(world, static_cast<std::int16_t>(owner));
    const Spieler* player = world.SpielerList;
    // Owner 1 is the head of the list, so owner 3 takes two steps. With only two players the walk
    // ends on null, which starts the search by realm name below.
    for (int step = 1; step < owner && player != nullptr; ++step) player = player->next;
    // Runs only while no player is found, so the first realm with that name wins. With five
    // players, owner 7 belongs to a realm named "7" if there is one; otherwise its entry reads "
    // 7 kein Reich".
    for (const Spieler* s = world.SpielerList; player == nullptr && s != nullptr; s = s->next) {
      if (s->Reich == label.view()) player = s;
    }
    const std::string number = RightAligned(owner, 3) + " ";
    entries.push_back({OwnerColour(owner), player == nullptr
                                               ? number + "kein Reich"
                                               : Named(*player, number + label.str())});
  }
  return entries;
}

// Cuts the legend to what two columns can hold. The last place goes to the remark, so with room
// for 60 and 65 entries, 59 stay and the remark counts 65 - 59 = 6 more.
std::vector<OwnerColourEntry> LegendShown(std::vector<OwnerColourEntry> entries) {
  const std::size_t room = 2 * kHelpLines;
  if (entries.size() <= room) return entries;
  // Must be worked out before the resize, which changes entries.size().
  const std::size_t more = entries.size() - (room - 1);
  entries.resize(room - 1);
  // The colour -1 marks an entry without a colour; ShowOwnerColours then draws its text alone.
  entries.push_back({-1, "und " + std::to_string(more) + " weitere"});
  return entries;
}

void ShowOwnerColours(const World& world, const Spieler* mapOf) {
  const Spielfeld& spielfeld = mapOf == nullptr ? world.Master : mapOf->spielfeld;
  const std::vector<OwnerColourEntry> entries = LegendShown(OwnerColours(world, spielfeld));
  // Never empty: water and the masterless stand in every legend.
  const std::size_t perColumn = std::max<std::size_t>((entries.size() + 1) / 2, 1);
  // The left column takes the odd entry: 7 entries give 4 lines on the left and 3 on the right,
  // and the box is as high as the left column.
  const SavedPixels covered = OpenBox("Farben der Besitzer, " + MapName(mapOf), perColumn);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The right column begins half a box width further on, at x = 16 + 312 = 328. With 4 lines a
    // column, entry 4 is the first there, since 4 % 4 = 0 puts it back on the top line.
    const int x = kKeysX + (i < perColumn ? 0 : kBoxWidth / 2);
    const int y = kFirstLineY + kLinePitch * static_cast<int>(i % perColumn);
    if (entries[i].colour >= 0) {
      SetColour(entries[i].colour);
      // Fills a sample 16 pixels wide and 8 high.
      for (int row = 0; row < 8; ++row) DrawLine(x, y + row, x + 15, y + row);
      // The frame in colour 8 keeps a sample of colour 0 visible, as the box behind it has that
      // same colour.
      SetColour(8);
      DrawLine(x, y, x + 15, y);
      DrawLine(x, y + 7, x + 15, y + 7);
      DrawLine(x, y, x, y + 7);
      DrawLine(x + 15, y, x + 15, y + 7);
    }
    SetColour(15);
    // Leaves 8 pixels after the sample. Entries without one start at the same place, so the texts
    // stay in line.
    DrawText(x + 24, y, entries[i].text);
  }
  CloseBoxOnKey(covered);
}

}  // namespace sl
