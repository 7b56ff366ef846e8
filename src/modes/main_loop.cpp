// The main program and the mode loop.
#include "modes/main_loop.h"

#include <cstdio>
#include <memory>

#include "editing/history.h"
#include "modes/copy_mode.h"
#include "modes/game_files.h"
#include "modes/map_views.h"
#include "platform/backend.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "screen/hexmap.h"
#include "screen/messages.h"
#include "screen/panel.h"
#include "screen/shell.h"
#include "storage/game_folder.h"
#include "world/spielfeld.h"

namespace sl {

std::uint8_t RunMode(World& world, History& history, std::uint8_t modeKey, ShownMap& map) {
  // The player's map needs an active player; without one the Master is shown.
  if (world.AktiverSpieler == nullptr) map = ShownMap::Master;
  const bool playerView = map == ShownMap::ActivePlayer;
  const MapRef shown = playerView ? MapRef{world.AktiverSpieler} : MapRef{};
  switch (modeKey) {
    case 'T':
      DrawTerrainMap(kCellSize, MapOf(world, shown));
      return TerrainView(world, history, kCellSize, shown);
    case 'P':
      DrawPoliticalMap(kCellSize, MapOf(world, shown));
      return PoliticalView(world, history, kCellSize, shown);
    case 'C':
      // The copy mode copies into the active player's Spielfeld; without one it is not entered.
      if (world.AktiverSpieler == nullptr) {
        StatusLine(7, NoActivePlayerText());
        WaitKey();
        return 'T';
      }
      if (!HasSpielfeld(*world.AktiverSpieler)) GiveFirstMap(world, history, *world.AktiverSpieler);
      DrawTerrainMap(kCellSize, MapOf(world, shown));
      return CopyMode(world, history, kCellSize, shown);
    case 'L':
      if (playerView) {
        LoadPlayerMapStep(world, history, *world.AktiverSpieler);
      } else {
        LoadWorldStep(world, history);
      }
      return 'T';
    case '\\':
      if (playerView) {
        SavePlayerMapAsked(world, history, *world.AktiverSpieler);
      } else {
        SaveWorldAsked(world, history);
      }
      return 'T';
    case 'S':
      map = world.AktiverSpieler != nullptr && !playerView ? ShownMap::ActivePlayer
                                                           : ShownMap::Master;
      return 'T';
    case kEsc:
      return kEsc;
    default:
      return 'T';
  }
}

bool ConfirmEnd(const World& world, const History& history) {
  std::string names;
  for (const std::string& name : UnsavedNames(world, history)) {
    names += (names.empty() ? "" : ", ") + name;
  }
  StatusLine(7, "Nicht gespeichert: " + names + ". Ende mit J, weiter mit jeder anderen Taste");
  try {
    return AskYes();
  } catch (const CloseRequest&) {
    return true;  // closed again while asked: the game master means it
  }
}

void RunModeLoop(World& world, History& history) {
  for (;;) {
    std::uint8_t modeKey = 'T';
    ShownMap map = ShownMap::Master;
    try {
      while (modeKey != kEsc) {
        modeKey = RunMode(world, history, modeKey, map);
        // Between the modes no view shows a map: what the history let go of may go back.
        ReleaseRetiredPlayers(world, history);
      }
      // Only a capital J ends the program; any other key starts over in the Master's terrain
      // view.
      if (ReadKey() != 'J') continue;
    } catch (const CloseRequest&) {
      // The window's close button ends the program as Esc and "J" do.
    }
    if (!AnythingUnsaved(world, history) || ConfirmEnd(world, history)) return;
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
  const auto bench = std::make_unique<Workbench>();
  World& world = bench->world;
  History& history = bench->history;
  ResetWorld(world);
  history.budget = HistoryBudgetFromEnvironment();
  ResetRandom();
  // Every change of the workbench's world goes through its history: the map keeps what it
  // worked out of each cell's symbols until the cell changes.
  KeepSymbolPlans(true);
  CatchEndSignals();
  RemoveLeftovers(DataDirectory());
  try {
    ShowUnsavedInTitle(world, history);
    if (const FolderLock lock = LockGameFolder(); !lock.held) {
      StatusLine(7, LockedText(lock.other));
    }
    OfferRecoveryCopies(world, history);
    RunModeLoop(world, history);
  } catch (const EndSignal&) {
    // Told to end, the program cannot ask: what is unsaved goes into recovery copies beside
    // the game, and the program ends.
    if (AnythingUnsaved(world, history)) WriteRecoveryCopies(world, history);
  } catch (const FatalError& error) {
    // The store is full with the game master's own work: what is unsaved is kept first.
    if (error.number != kOutOfMemory || !AnythingUnsaved(world, history)) throw;
    const std::vector<std::string> kept = WriteRecoveryCopies(world, history);
    throw FatalError{error.number,
                     error.message + (kept.empty() ? std::string()
                                                   : "; Ungesichertes in " +
                                                         std::string(kRecoveryFolder) + "/")};
  }
  GraphEnd();
  return 0;
}

}  // namespace sl
