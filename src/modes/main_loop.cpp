// The main program and the mode loop.
#include "modes/main_loop.h"

#include <cstdio>

#include "modes/copy_mode.h"
#include "modes/map_views.h"
#include "platform/backend.h"
#include "platform/errors.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "screen/hexmap.h"
#include "screen/panel.h"
#include "screen/shell.h"
#include "storage/map_file.h"
#include "storage/player_file.h"
#include "world/spielfeld.h"

namespace sl {

namespace {

inline constexpr std::string_view kMasterBase = "QAMObjek";

// A file failure costs nothing: the world stays as it was, and this says why on line 7 and
// waits for Return or Esc.
void ShowFailure(const StorageResult& r, FileAction action) {
  StatusLine(7, FailureText(r, action));
  WaitKey();
}

// "L" with the player view off: the Master and the players together, or neither.
void LoadWorld() {
  LoadedMap map;
  StorageResult result = ReadMap(kMasterBase, map);
  if (!result.ok()) return ShowFailure(result, FileAction::Load);
  LoadedPlayers players;
  result = ReadPlayers(players);
  if (!result.ok()) {
    DiscardMap(map);
    return ShowFailure(result, FileAction::Load);
  }
  InstallMap(map, world.Master);
  StatusLine(1, "Objekte geladen");
  InstallPlayers(players);
  StatusLine(2, "Spieler geladen");
}

// "\" with the player view off: both files are written in full before either replaces its
// old one.
void SaveWorld() {
  OutputFile mapFile;
  StorageResult result = WriteMap(kMasterBase, world.Master, mapFile);
  if (!result.ok()) return ShowFailure(result, FileAction::Save);
  OutputFile playerFile;
  const StorageResult players = WritePlayers(playerFile);
  if (!players.ok()) {
    DiscardOutputFile(mapFile);
    return ShowFailure(players, FileAction::Save);
  }
  FileResult replaced = ReplaceTarget(mapFile, DataPath(BackupName(result.file)));
  if (replaced.ok()) {
    result = players;
    replaced = ReplaceTarget(playerFile, DataPath(BackupName(players.file)));
  } else {
    DiscardOutputFile(playerFile);
  }
  if (!replaced.ok()) {
    result.problem = FileProblem::Failed;
    result.error = replaced.error;
    ShowFailure(result, FileAction::Save);
  }
}

void LoadPlayerMap(Spieler& spieler) {
  const StorageResult result = LoadMap(spieler.Reich.view(), spieler.spielfeld);
  if (!result.ok()) ShowFailure(result, FileAction::Load);
}

void SavePlayerMap(const Spieler& spieler) {
  const StorageResult result = SaveMap(spieler.Reich.view(), spieler.spielfeld);
  if (!result.ok()) ShowFailure(result, FileAction::Save);
}

}  // namespace

std::uint8_t RunMode(std::uint8_t modeKey, bool& playerView) {
  // The player view needs an active player; without one the Master is shown.
  if (world.AktiverSpieler == nullptr) playerView = false;
  Spielfeld& shown = playerView ? world.AktiverSpieler->spielfeld : world.Master;
  switch (modeKey) {
    case 'T':
      DrawTerrainMap(kModeCellSize, shown);
      return TerrainView(kModeCellSize, shown);
    case 'P':
      DrawPoliticalMap(kModeCellSize, shown);
      return PoliticalView(kModeCellSize, shown);
    case 'C':
      // The copy mode copies into the active player's Spielfeld; without one it is not entered.
      if (world.AktiverSpieler == nullptr) {
        StatusLine(7, "Kein aktiver Spieler: erst mit ? einen Spieler wählen"_cp);
        WaitKey();
        return 'T';
      }
      if (!HasSpielfeld(*world.AktiverSpieler)) NewSpielfeld(world.AktiverSpieler->spielfeld);
      DrawTerrainMap(kModeCellSize, shown);
      return CopyMode(kModeCellSize, shown, world.Master, world.AktiverSpieler->spielfeld);
    case 'L':
      if (playerView) {
        LoadPlayerMap(*world.AktiverSpieler);
      } else {
        LoadWorld();
      }
      return 'T';
    case '\\':
      if (playerView) {
        SavePlayerMap(*world.AktiverSpieler);
      } else {
        SaveWorld();
      }
      return 'T';
    case 'S':
      playerView = world.AktiverSpieler != nullptr && !playerView;
      return 'T';
    case kEsc:
      return kEsc;
    default:
      return 'T';
  }
}

void RunModeLoop() {
  for (;;) {
    std::uint8_t modeKey = 'T';
    bool playerView = false;
    while (modeKey != kEsc) modeKey = RunMode(modeKey, playerView);
    // Only a capital J ends the program; any other key starts over in the Master's terrain view.
    if (ReadKey() == 'J') return;
  }
}

int RunProgram() {
  try {
    return RunWorkbench();
  } catch (const ProgramEnd&) {
    GraphEnd();
    return 0;
  } catch (const FatalError& error) {
    GraphEnd();
    std::fprintf(stderr, "%s\n", FatalReport(error).c_str());
    return error.number;
  }
}

int RunWorkbench() {
  GraphStart();
  ResetWorld();
  ResetRandom();
  RunModeLoop();
  GraphEnd();
  return 0;
}

}  // namespace sl
