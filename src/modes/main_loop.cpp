// The main program and the mode loop.
#include "modes/main_loop.h"

#include <cstdio>

#include "modes/map_views.h"
#include "platform/backend.h"
#include "platform/errors.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "screen/hexmap.h"
#include "screen/shell.h"
#include "world/spielfeld.h"

namespace sl {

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
      // FIXME: the copy mode is not built yet; "C" stays in the terrain view.
      return 'T';
    case 'L':
      // FIXME: loading is not built yet.
      return 'T';
    case '\\':
      // FIXME: saving is not built yet.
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
