// The history of steps, and the revisions of the game's files.
#include "editing/history.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace sl {

namespace {

// Keeps steps on two stacks, done and undone, and moves them between the two by applying them.
// Record, Undo and Redo all go through ApplyStep, which swaps a step's changes for their inverses
// and counts its bytes anew; KeepWithinBudget then drops steps if the total is too high. Steps
// have to be applied in stack order, since their paths fit only the world their neighbours left.
// Beside this, each touched file gets a revision, and comparing it with the saved one tells what
// is unsaved.
std::size_t StepBytes(const Step& step) {
  std::size_t bytes =
      sizeof(Step) + step.what.capacity() + step.before.capacity() * sizeof(step.before[0]);
  for (const Change& change : step.changes) bytes += HeldBytes(change);
  return bytes;
}

// Leaves the step itself in its container: the caller has to remove it, as what its changes held
// is gone. The min keeps the unsigned total from wrapping below zero.
void Forget(History& history, Step& step) {
  for (Change& change : step.changes) ReleaseHeld(change);
  history.bytes -= std::min(history.bytes, step.bytes);
}

// Applies a step's changes in order; what they give back, in the opposite order, is what
// applies the step the other way.
void ApplyStep(World& world, History& history, Step& step) {
  std::vector<Change> inverses;
  inverses.reserve(step.changes.size());
  for (Change& change : step.changes) inverses.push_back(Apply(world, std::move(change)));
  // After changes A and B, the inverse of B has to run first, because it was made for a world that
  // A had already altered.
  std::reverse(inverses.begin(), inverses.end());
  step.changes = std::move(inverses);
  // The size changes with the direction: a Destroy holds just a path, its inverse the whole
  // subtree. A new step still counts 0 here.
  history.bytes -= std::min(history.bytes, step.bytes);
  step.bytes = StepBytes(step);
  history.bytes += step.bytes;
}

std::uint64_t Revision(const History& history, const Spieler* file) {
  const auto found = history.current.find(file);
  return found != history.current.end() ? found->second : 0;
}

// Drops from the front of each list, the steps furthest from the present, so that the rest still
// follow on from the current world. Even the newest step goes if it alone exceeds the budget; its
// effect on the world stays.
void KeepWithinBudget(History& history) {
  while (history.bytes > history.budget && !history.undone.empty()) {
    Forget(history, history.undone.front());
    history.undone.erase(history.undone.begin());
  }
  while (history.bytes > history.budget && !history.done.empty()) {
    Forget(history, history.done.front());
    history.done.pop_front();
  }
}

}  // namespace

std::size_t HistoryBudgetFromEnvironment() {
  const char* mib = std::getenv("SPIELLEITER_UNDO_MIB");
  if (mib == nullptr || *mib == '\0') return kDefaultHistoryBudget;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(mib, &end, 10);
  // Trailing text rejects the whole value: "64" gives 67108864 bytes, "64MB" the default.
  if (end == nullptr || *end != '\0') return kDefaultHistoryBudget;
  return static_cast<std::size_t>(value) << 20;
}

void Record(World& world, History& history, std::string what, MapRef map,
            std::vector<Change> changes) {
  for (Step& step : history.undone) Forget(history, step);
  history.undone.clear();

  Step step;
  step.what = std::move(what);
  step.map = map;
  // Serials are not reused after an undo: if step 5 is saved and taken back, the next step is 6,
  // and the file rightly counts as unsaved.
  step.serial = ++history.lastSerial;
  // Has to run before ApplyStep, while the changes are still here and the revisions are the old
  // ones. A file touched by several changes is noted once.
  for (const Change& change : changes) {
    const Spieler* file = TargetOf(change);
    const bool seen = std::any_of(step.before.begin(), step.before.end(),
                                  [file](const auto& before) { return before.first == file; });
    if (!seen) step.before.emplace_back(file, Revision(history, file));
  }
  step.changes = std::move(changes);
  ApplyStep(world, history, step);
  for (const auto& [file, revision] : step.before) history.current[file] = step.serial;
  history.done.push_back(std::move(step));
  KeepWithinBudget(history);
}

std::optional<StepReport> Undo(World& world, History& history) {
  if (history.done.empty()) return std::nullopt;
  Step step = std::move(history.done.back());
  history.done.pop_back();
  ApplyStep(world, history, step);
  for (const auto& [file, revision] : step.before) history.current[file] = revision;
  StepReport report{step.what, step.map};
  history.undone.push_back(std::move(step));
  KeepWithinBudget(history);
  return report;
}

std::optional<StepReport> Redo(World& world, History& history) {
  if (history.undone.empty()) return std::nullopt;
  Step step = std::move(history.undone.back());
  history.undone.pop_back();
  ApplyStep(world, history, step);
  for (const auto& [file, revision] : step.before) history.current[file] = step.serial;
  StepReport report{step.what, step.map};
  history.done.push_back(std::move(step));
  KeepWithinBudget(history);
  return report;
}

// The revisions stay, so unsaved files are still known as such afterwards.
void ClearHistory(History& history) {
  for (Step& step : history.undone) Forget(history, step);
  for (Step& step : history.done) Forget(history, step);
  history.undone.clear();
  history.done.clear();
  history.bytes = 0;
}

void MarkSaved(History& history, const Spieler* file) {
  history.saved[file] = Revision(history, file);
}

// A file that was neither changed nor saved has 0 on both sides and counts as saved; serials start
// at 1.
bool IsUnsaved(const History& history, const Spieler* file) {
  const auto found = history.saved.find(file);
  const std::uint64_t saved = found != history.saved.end() ? found->second : 0;
  return Revision(history, file) != saved;
}

bool AnythingUnsaved(const World& world, const History& history) {
  return !UnsavedNames(world, history).empty();
}

std::vector<std::string> UnsavedNames(const World& world, const History& history) {
  std::vector<std::string> names;
  if (IsUnsaved(history, nullptr)) names.emplace_back("Welt");
  // True without an active player, so that the check after the loop does not follow a null
  // pointer.
  bool activeListed = world.AktiverSpieler == nullptr;
  for (const Spieler* s = world.SpielerList; s != nullptr; s = s->next) {
    if (s == world.AktiverSpieler) activeListed = true;
    if (IsUnsaved(history, s)) names.push_back(s->Reich.str());
  }
  if (!activeListed && IsUnsaved(history, world.AktiverSpieler)) {
    names.push_back(world.AktiverSpieler->Reich.str());
  }
  return names;
}

}  // namespace sl
