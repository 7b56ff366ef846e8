// The main program: screen and world start-up, and the mode loop over the mode keys.
#pragma once

#include <cstdint>
#include <string>

#include "editing/history.h"
#include "modes/map_views.h"
#include "world/spielfeld.h"

namespace sl {

// What the program owns for the whole run: the world and the history of its changes.
struct Workbench {
  World world;
  History history;
};

// Which map the views show: the Master's, or the active player's own ("S" switches).
enum class ShownMap { Master, ActivePlayer };

// Carries out one mode key and returns the next one. The shown map is the loop's own switch;
// the modes keep in memory what outlives their runs.
std::uint8_t RunMode(World& world, History& history, ModeMemory& memory, std::uint8_t modeKey,
                     ShownMap& map);

// The mode loop from the terrain view of the Master until Esc is followed by "J" (or the window
// is closed); with anything unsaved the end asks first.
void RunModeLoop(World& world, History& history);

// Asks on line 7 whether to end with what is unsaved; true on "J" (or "j"). The question names
// what is unsaved, as many names as line 7 holds, else the world and the number of maps.
bool ConfirmEnd(const World& world, const History& history);
std::string EndQuestion(const World& world, const History& history);

// The whole program: start-up, the mode loop, and the end after Esc and "J". Returns the exit
// code; fatal errors are thrown.
int RunWorkbench();

// RunWorkbench as a program runs it: a fatal error gives back the screen, reports itself in
// one line on standard error and becomes the exit code; the end of the input ends with 0.
int RunProgram();

}  // namespace sl
