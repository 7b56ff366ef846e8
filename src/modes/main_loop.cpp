// The main program and the mode loop.
#include "modes/main_loop.h"

#include <iostream>
#include <memory>

#include "editing/history.h"
#include "modes/copy_mode.h"
#include "modes/game_files.h"
#include "modes/journal_session.h"
#include "modes/map_views.h"
#include "platform/backend.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/random.h"
#include "platform/text.h"
#include "screen/help.h"
#include "screen/hexmap.h"
#include "screen/messages.h"
#include "screen/panel.h"
#include "screen/shell.h"
#include "storage/game_folder.h"
#include "storage/journal.h"
#include "world/spielfeld.h"

namespace sl {

namespace {

// What Esc asks.
constexpr std::string_view kEndQuestion = "Ende mit J, weiter mit jeder anderen Taste";

// The journal's warning stays on line 7 over the word of the load or save that met it.
void SayJournalWarningAgain() {
  if (const std::string warning = TakeJournalWarning(); !warning.empty()) StatusLine(7, warning);
}

}  // namespace

std::uint8_t RunMode(World& world, History& history, ModeMemory& memory, std::uint8_t modeKey,
                     ShownMap& map) {
  // The player's map needs an active player; without one the Master is shown.
  if (world.AktiverSpieler == nullptr) map = ShownMap::Master;
  const bool playerView = map == ShownMap::ActivePlayer;
  const MapRef shown = playerView ? MapRef{world.AktiverSpieler} : MapRef{};
  switch (modeKey) {
    case 'T':
      PrepareChangeMarks(world, memory, shown, true);
      ShowMap(kCellSize, MapOf(world, shown), Colouring::Terrain);
      return TerrainView(world, history, memory, kCellSize, shown);
    case 'P':
      PrepareChangeMarks(world, memory, shown, true);
      ShowMap(kCellSize, MapOf(world, shown), Colouring::Political);
      return PoliticalView(world, history, memory, kCellSize, shown);
    case 'C':
      // The copy mode copies into the active player's Spielfeld; without one it is not entered.
      if (world.AktiverSpieler == nullptr) {
        StatusLine(7, NoActivePlayerText());
        WaitKey();
        return 'T';
      }
      if (!HasSpielfeld(*world.AktiverSpieler)) {
        const std::string given = GiveFirstMap(world, history, *world.AktiverSpieler);
        if (!given.empty()) StatusLine(7, given);
      }
      PrepareChangeMarks(world, memory, shown, false);
      ShowMap(kCellSize, MapOf(world, shown), Colouring::Terrain);
      return CopyMode(world, history, memory, kCellSize, shown);
    case 'L':
      if (playerView) {
        LoadPlayerMapStep(world, history, *world.AktiverSpieler);
      } else {
        LoadWorldStep(world, history);
      }
      SayJournalWarningAgain();
      return 'T';
    case '\\':
      if (playerView) {
        SavePlayerMapAsked(world, history, *world.AktiverSpieler);
      } else {
        SaveWorldAsked(world, history);
      }
      SayJournalWarningAgain();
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

std::string EndQuestion(const World& world, const History& history) {
  const std::vector<std::string> unsaved = UnsavedNames(world, history);
  std::string names;
  for (const std::string& name : unsaved) names += (names.empty() ? "" : ", ") + name;
  std::string whole =
      "Nicht gespeichert: " + names + ". Ende mit J, weiter mit jeder anderen Taste";
  if (FitsLine7(whole)) return whole;
  std::string shorter = "Nicht gespeichert: " + names + ". Ende mit J";
  if (FitsLine7(shorter)) return shorter;
  // Too many realms to name: the world, and how many maps.
  const bool worldToo = IsUnsaved(history, nullptr);
  const std::size_t maps = unsaved.size() - (worldToo ? 1 : 0);
  const std::string counted = std::to_string(maps) + (maps == 1 ? " Karte" : " Karten");
  return "Nicht gespeichert: " + (worldToo ? "Welt und " + counted : counted) + ". Ende mit J";
}

bool ConfirmEnd(const World& world, const History& history) {
  StatusLine(7, EndQuestion(world, history));
  try {
    if (AskYes()) return true;
  } catch (const CloseRequest&) {
    return true;  // closed again while asked: the game master means it
  }
  StatusLine(7, {});  // answered: the work goes on
  return false;
}

void RunModeLoop(World& world, History& history) {
  ModeMemory memory;  // kept when the loop starts over after Esc
  for (;;) {
    std::uint8_t modeKey = 'T';
    ShownMap map = ShownMap::Master;
    try {
      while (modeKey != kEsc) {
        modeKey = RunMode(world, history, memory, modeKey, map);
        // Between the modes no view shows a map: what the history let go of may go back.
        ReleaseRetiredPlayers(world, history);
      }
      // "J" (or "j") ends the program; any other key starts over in the Master's terrain view.
      StatusLine(7, kEndQuestion);
      if (!IsYes(ReadKey())) {
        StatusLine(7, {});
        continue;
      }
    } catch (const CloseRequest&) {
      // The window's close button ends the program as Esc and "J" do.
    }
    if (!AnythingUnsaved(world, history) || ConfirmEnd(world, history)) return;
  }
}

namespace {

// Line 7 names the old sessions that went to keep the journal within its budget.
void SayPruned(const std::vector<std::string>& removed) {
  if (removed.empty()) return;
  StatusLine(7, "Journal: " + std::to_string(removed.size()) +
                    (removed.size() == 1 ? " alte Sitzung" : " alte Sitzungen") +
                    " entfernt (Grenze " + std::to_string(JournalBudgetFromEnvironment() >> 20) +
                    " MiB)");
}

// The end on a signal: 0 when every step is in the journal. Else standard error says how
// many could not be written and why, the unsaved maps go into recovery copies, and the
// status is 3.
int EndWithoutJournal(const World& world, const History& history) {
  if (!JournalBehind()) return 0;
  std::cerr << "spielleiter: beendet, " << JournalWaiting() << " Einträge nicht im Journal ("
            << Utf8FromCp437(JournalTrouble()) << ")\n";
  if (AnythingUnsaved(world, history)) WriteRecoveryCopies(world, history);
  return 3;
}

}  // namespace

int RunProgram() {
  try {
    return RunWorkbench();
  } catch (const ProgramEnd&) {
    GraphEnd();
    return 0;
  } catch (const FatalError& error) {
    GraphEnd();
    std::cerr << FatalReport(error) << "\n";
    return error.number;
  }
}

int RunWorkbench() {
  // A second workbench on the folder shows its window beside the first one's, not over it.
  if (const FolderLock held = LockGameFolder(); !held.held) BackendOpenBeside(held.other);
  GraphStart();
  const auto bench = std::make_unique<Workbench>();
  World& world = bench->world;
  History& history = bench->history;
  ResetWorld(world);
  history.budget = HistoryBudgetFromEnvironment();
  history.showUnsaved = ShowUnsavedInTitle;
  ResetRandom();
  // Every change of the workbench's world goes through its history: the map keeps what it
  // worked out of each cell's symbols until the cell changes.
  KeepSymbolPlans(true);
  CatchEndSignals();
  // A save killed half-way is finished (or its files put back) before its files could be
  // taken for leftovers or loaded as a mix.
  const InterruptedCommit interrupted = FinishInterruptedCommit(DataDirectory());
  RemoveLeftovers(DataDirectory());
  int status = 0;
  try {
    const FolderLock lock = LockGameFolder();
    // Every step from here on is on the disk before the next key: a workbench locked out of
    // its folder journals into a file of its own.
    StartJournal(world, history);
    ShowUnsavedInTitle(world, history, MapRef{});
    // The empty world says how to begin; whatever the start has to say replaces it.
    StatusLine(7, kStartHint);
    if (!lock.held) {
      StatusLine(7, LockedText(lock.other));
    } else {
      if (!interrupted.text.empty()) StatusLine(7, interrupted.text);
      SayPruned(PruneSessions(DataDirectory(), JournalBudgetFromEnvironment(), JournalPath()));
      // The holder of the folder takes up the work of a workbench that ended unsaved.
      OfferUnsavedWork(world, history);
    }
    OfferRecoveryCopies(world, history);
    SayJournalWarningAgain();  // over what the start said after it
    RunModeLoop(world, history);
    EndJournal(world, history);
  } catch (const ProgramEnd&) {
    // The runner's keys are all read: the run is over as the script wanted it, as after the
    // question at the end.
    EndJournal(world, history);
    throw;
  } catch (const EndSignal&) {
    // Told to end, the program cannot ask: every step is in the journal, to be offered at the
    // next start. What could not be written there goes into recovery copies as a last resort,
    // and the end says so.
    status = EndWithoutJournal(world, history);
  } catch (const FatalError& error) {
    // The store is full with the game master's own work: the journal holds it; what it could
    // not take is kept in recovery copies first.
    if (error.number != kOutOfMemory || !AnythingUnsaved(world, history) || !JournalBehind()) {
      StopJournal(history);
      throw;
    }
    const std::vector<std::string> kept = WriteRecoveryCopies(world, history);
    StopJournal(history);
    throw FatalError{error.number,
                     error.message + (kept.empty() ? std::string()
                                                   : "; Ungesichertes in " +
                                                         std::string(kRecoveryFolder) + "/")};
  }
  StopJournal(history);
  GraphEnd();
  return status;
}

}  // namespace sl
