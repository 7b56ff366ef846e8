// The history of the game master's steps: what can be taken back (Ctrl+Z) and done again
// (Ctrl+Y), within a memory budget, and from it which files are no longer what is in memory.
//
// A step is one command: its changes are applied at once and the step keeps their inverses;
// taking it back applies those and keeps what they give back, and so on. Each file of the game
// (the Master with the players, and each player's own map) has a revision: the step that
// brought its map to what it is now. A save or a load notes the revision that the file now
// holds, with the stamp of the file's bytes; the file is unsaved while the revision in memory
// is neither that one nor one known to have been written to it or read from it as the same
// bytes. So taking steps back or doing them again to a state last saved or loaded counts as
// saved, whatever the way there (a load of the file just saved, a second load of one file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editing/change.h"

namespace sl {

struct Step {
  std::string what;             // what the step did and where, code page 437 ("Typ auf U12")
  MapRef map;                   // the map it changed
  std::vector<Change> changes;  // the inverses while it is done, the changes while undone
  std::uint64_t serial = 0;
  // The revision each file it touches had before it.
  std::vector<std::pair<const Spieler*, std::uint64_t>> before;
  std::size_t bytes = 0;
};

constexpr std::size_t kDefaultHistoryBudget = std::size_t{256} << 20;

// What the history tells the journal: a step about to be applied, with its changes as given,
// or the last step taken back or the one taken back done again.
struct StepNotice {
  enum class Kind { Step, Undo, Redo };
  Kind kind = Kind::Step;
  std::string_view what;
  MapRef map;
  const std::vector<Change>* changes = nullptr;  // of a step
};

// What a file of the game is known to hold: the revision last saved to it or loaded from it,
// the stamp of its bytes then, and the stamp of every revision saved or loaded before.
struct SavedFile {
  std::uint64_t revision = 0;
  std::string stamp;  // none: not known, only the revision itself counts as saved
  std::map<std::uint64_t, std::string> known;
};

struct History {
  std::deque<Step> done;     // oldest first
  std::vector<Step> undone;  // the step undone last at the back
  std::size_t budget = kDefaultHistoryBudget;
  std::size_t bytes = 0;
  std::uint64_t lastSerial = 0;
  // Revisions by file: none stands for the Master with the players, a player for its map.
  std::map<const Spieler*, std::uint64_t> current;
  std::map<const Spieler*, SavedFile> saved;
  // Player records whose steps have left, each given back with its map once nothing reaches
  // it: it is not the active player, not in the player list, and named by no step.
  std::vector<RetiredPlayer> retired;
  // Whether a step that was done left because of the budget: taking back then ends before the
  // first step of the session, and the game master is told so.
  bool lostToBudget = false;
  // Told of every step before it is applied and of every step taken back or done again, so
  // that the journal has it on the disk before the next key; none tells nobody.
  std::function<void(const World&, const StepNotice&)> notify;
  // How the program shows what is unsaved (the window title): the child editor calls it before
  // each of its keys, as the views do before theirs; none shows nothing.
  void (*showUnsaved)(const World&, const History&, MapRef) = nullptr;
};

// The budget of the history: SPIELLEITER_UNDO_MIB (MiB) when it is set, else 256 MiB.
std::size_t HistoryBudgetFromEnvironment();

// Applies the changes, in order, as one step, and forgets what was undone before. A step that
// no longer fits the budget, and any older one, leaves the history. What a step holds goes
// back to the store when it leaves; after a load left, so do the ID lists that nothing in the
// world or the history refers to any more.
void Record(World& world, History& history, std::string what, MapRef map,
            std::vector<Change> changes);
// What a step taken back or done again did, and on which map.
struct StepReport {
  std::string what;
  MapRef map;
};

// Takes back the last step done, or does again the last one taken back; none when there is
// nothing to take back or to do again.
std::optional<StepReport> Undo(World& world, History& history);
std::optional<StepReport> Redo(World& world, History& history);
// What line 7 says of a step taken back or done again, seen from the map on screen:
// "Rückgängig: Typ auf U12", with the map it was on when that is another ("(im Master)",
// "(in der Karte von Nordmark)"), or that there was nothing to take back or to do again.
std::string UndoText(const History& history, const std::optional<StepReport>& report, MapRef shown);
std::string RedoText(const std::optional<StepReport>& report, MapRef shown);
// Lets go of every step, giving back to the store what they hold, and then every player
// record nothing reaches (as ReleaseRetiredPlayers).
void ClearHistory(World& world, History& history);
// Gives back the player records of replaced player lists that nothing reaches any more, with
// their maps, and the ID lists that only those maps held. A step leaving the history gives
// back the others at once, but not these while they have a map: a view keeps showing the map
// of the player who was active when it began, so this is for where no view is open (between
// the modes). Cheap when there is nothing to give back.
void ReleaseRetiredPlayers(World& world, History& history);

// The file of a map now holds what is in memory (saved, or just loaded); stamp is that of its
// bytes (SourceOfLoad), none when not known.
void MarkSaved(History& history, const Spieler* file, std::string_view stamp = {});
bool IsUnsaved(const History& history, const Spieler* file);
// Whether anything at all is unsaved: the Master and players, or any player's map.
bool AnythingUnsaved(const World& world, const History& history);
// The names of what is unsaved, in code page 437: "Welt" for the Master and players, then the
// realm of each player whose map is, in list order (the active player last if it is no longer
// in the list).
std::vector<std::string> UnsavedNames(const World& world, const History& history);

}  // namespace sl
