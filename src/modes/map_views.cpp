// The map views: the cursor loop with the panel, the view commands, and the hand-over of every
// key to the object editor.
#include "modes/map_views.h"

#include "editing/creation.h"
#include "editing/editor.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "reports/player_report.h"
#include "reports/statistics.h"
#include "rules/rule_values.h"
#include "screen/hexmap.h"
#include "screen/panel.h"
#include "screen/shell.h"

namespace sl {

namespace {

enum class View { Terrain, Political };

std::uint8_t UpperCase(std::uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
}

void ChooseActivePlayer() {
  StatusLine(6, "Aktiver Spieler>"_cp);
  std::int16_t n = 0;
  ReadNumber(136, StatusLineTop(6), n);
  world.AktiverSpieler = SpielerByNumber(n);
  if (world.AktiverSpieler != nullptr && !HasSpielfeld(*world.AktiverSpieler)) {
    NewSpielfeld(world.AktiverSpieler->spielfeld);
  }
}

// The report of the active player into its realm followed by ".TXT"; without an active player
// there is no report to write, and the game master is told so.
void WriteReportOfActivePlayer() {
  const Spieler* spieler = world.AktiverSpieler;
  StorageResult result;
  if (spieler == nullptr) {
    StatusLine(7, "Kein aktiver Spieler: erst mit ? einen Spieler wählen"_cp);
    WaitKey();
    return;
  }
  if (!UsableAsBaseName(spieler->Reich.view())) {
    result.problem = FileProblem::BadName;
    result.file = Utf8FromCp437(spieler->Reich.view());
  } else {
    result = WritePlayerReport(*spieler, spieler->Reich.str() + ".TXT");
  }
  if (!result.ok()) {
    StatusLine(7, FailureText(result, FileAction::Write));
    WaitKey();
  }
}

void CycleTerrain(Objekt& feld) {
  // Counted without a 16-bit wrap: 32767 goes on to 0 like every number above 15.
  const int next = feld.Typ + 1;
  feld.Typ = static_cast<std::int16_t>(next > 15 ? 0 : next);
}

void RunCommand(View view, std::int16_t S, const ViewKey& key, Spielfeld& spielfeld,
                std::int16_t& column, std::int16_t& row) {
  if (MoveCursor(key, column, row)) return;
  switch (key.key) {
    case '!':
      if (view == View::Terrain) WriteReportOfActivePlayer();
      break;
    case '$':
      AddSpieler();
      break;
    case '&':
      if (view == View::Terrain) SeedPopulation(spielfeld);
      break;
    case '*':
      CycleTerrain(*spielfeld.at(column, row));
      break;
    case '?':
      ChooseActivePlayer();
      break;
    case 'R':
      WriteStatistics();
      if (view == View::Terrain) {
        DrawTerrainMap(S, spielfeld);
      } else {
        DrawPoliticalMap(S, spielfeld);
      }
      break;
    default:
      break;
  }
}

bool EndsView(View view, const ViewKey& key) {
  switch (key.key) {
    case kEsc:
    case '\\':
    case 'S':
    case 'L':
    case 'C':
      return true;
    case 'P':
      return view == View::Terrain && !key.extended;
    case 'T':
      return view == View::Political && !key.extended;
    default:
      return false;
  }
}

std::uint8_t RunView(View view, std::int16_t S, Spielfeld& spielfeld) {
  const int cursorColour = view == View::Terrain ? 15 : 14;
  std::int16_t column = kStartColumn;
  std::int16_t row = kStartRow;
  for (;;) {
    DrawHex(column, row, S, static_cast<std::int16_t>(cursorColour));
    ShowObjekt(*spielfeld.at(column, row));
    ViewKey key = ReadViewKey();
    if (view == View::Terrain) {
      DrawTerrainCell(spielfeld, column, row, S);
    } else {
      DrawPoliticalCell(spielfeld, column, row, S);
    }
    RunCommand(view, S, key, spielfeld, column, row);
    EditObjekt(*spielfeld.at(column, row), key.key, spielfeld);
    if (key.key == '2') {
      if (view == View::Terrain) {
        DrawTerrainMap(S, spielfeld);
      } else {
        DrawPoliticalMap(S, spielfeld);
      }
    }
    if (EndsView(view, key)) return key.key;
  }
}

}  // namespace

ViewKey ReadViewKey() {
  ViewKey key;
  key.key = UpperCase(ReadKey());
  if (key.key == 0) {
    key.key = UpperCase(ReadKey());
    key.extended = true;
  }
  return key;
}

bool MoveCursor(const ViewKey& key, std::int16_t& column, std::int16_t& row) {
  if (!key.extended) return false;
  switch (key.key) {
    case 'H':
      if (row > 1) --row;
      return true;
    case 'P':
      if (row < kRows) ++row;
      return true;
    case 'K':
      if (column > 1) --column;
      return true;
    case 'M':
      if (column < kColumns) ++column;
      return true;
    default:
      return false;
  }
}

std::uint8_t TerrainView(std::int16_t S, Spielfeld& spielfeld) {
  return RunView(View::Terrain, S, spielfeld);
}

std::uint8_t PoliticalView(std::int16_t S, Spielfeld& spielfeld) {
  return RunView(View::Political, S, spielfeld);
}

}  // namespace sl
