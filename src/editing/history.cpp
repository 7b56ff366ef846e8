// The history of steps, and the revisions of the game's files.
#include "editing/history.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <unordered_set>
#include <utility>

#include "platform/text.h"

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

std::uint64_t Revision(const History& history, const Spieler* file) {
  const auto found = history.current.find(file);
  return found != history.current.end() ? found->second : 0;
}

// Which list a step leaves from: a step done leaves from the oldest end, and the revisions its
// files had before it can no longer come back; a step undone can no longer be done again, nor
// can the revisions it gave.
enum class Leaving { Done, Undone };

// What is known of a revision of a file that no step can bring back goes.
void ForgetRevision(History& history, const Spieler* file, std::uint64_t revision) {
  const auto found = history.saved.find(file);
  if (found == history.saved.end() || revision == Revision(history, file)) return;
  found->second.known.erase(revision);
}

// Gives back what the step holds; whether it was a load.
bool Forget(History& history, Step& step, Leaving leaving) {
  for (const auto& [file, before] : step.before) {
    ForgetRevision(history, file, leaving == Leaving::Done ? before : step.serial);
  }
  bool load = false;
  for (Change& change : step.changes) {
    if (std::holds_alternative<Load>(change)) load = true;
    ReleaseHeld(change, history.retired);
  }
  history.bytes -= std::min(history.bytes, step.bytes);
  return load;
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

// Which map a step was on, when it is not the one on screen: " (im Master)", " (in der Karte
// von Nordmark)".
std::string Elsewhere(MapRef map, MapRef shown) {
  if (map == shown) return {};
  if (map.owner == nullptr) return " (im Master)";
  return " (in der Karte von " + map.owner->Reich.str() + ")";
}

// Whether a load left.
bool KeepWithinBudget(History& history) {
  bool load = false;
  while (history.bytes > history.budget && !history.undone.empty()) {
    if (Forget(history, history.undone.front(), Leaving::Undone)) load = true;
    history.undone.erase(history.undone.begin());
  }
  while (history.bytes > history.budget && !history.done.empty()) {
    history.lostToBudget = true;
    if (Forget(history, history.done.front(), Leaving::Done)) load = true;
    history.done.pop_front();
  }
  return load;
}

// Whether a view may still be showing the map of a retired player of a replaced list.
enum class Views { MayShowOne, ShowNone };

std::unordered_set<const Spieler*> PlayersNamedBySteps(const History& history) {
  std::unordered_set<const Spieler*> named;
  const auto add = [&named](const Step& step) {
    if (step.map.owner != nullptr) named.insert(step.map.owner);
    for (const auto& [file, revision] : step.before) named.insert(file);
    for (const Change& change : step.changes) NamedPlayers(change, named);
  };
  for (const Step& step : history.done) add(step);
  for (const Step& step : history.undone) add(step);
  return named;
}

// Gives back the retired players nothing reaches; whether one of them had a map.
bool GiveBackRetired(World& world, History& history, Views views) {
  if (history.retired.empty()) return false;
  std::unordered_set<const Spieler*> reached{world.AktiverSpieler};
  for (const Spieler* s = world.SpielerList; s != nullptr; s = s->next) reached.insert(s);
  std::optional<std::unordered_set<const Spieler*>> named;  // walked only when needed
  bool mapGone = false;
  std::vector<RetiredPlayer> waiting;
  for (const RetiredPlayer& retired : history.retired) {
    Spieler* spieler = retired.spieler;
    const bool mayBeShown =
        views == Views::MayShowOne && retired.ofReplacedList && HasSpielfeld(*spieler);
    if (mayBeShown || reached.contains(spieler)) {
      waiting.push_back(retired);
      continue;
    }
    if (!named) named = PlayersNamedBySteps(history);
    if (named->contains(spieler)) {
      waiting.push_back(retired);
      continue;
    }
    if (HasSpielfeld(*spieler)) mapGone = true;
    // A record made later at the same address must not take over its revisions.
    history.current.erase(spieler);
    history.saved.erase(spieler);
    ReleaseSpieler(spieler);
  }
  history.retired = std::move(waiting);
  return mapGone;
}

// Gives back the ID lists that nothing refers to: not the world, not a retired player's map,
// not a step.
void SweepLists(World& world, const History& history) {
  LivingLists living;
  MarkLists(world, living);
  for (const RetiredPlayer& retired : history.retired) {
    MarkLists(retired.spieler->spielfeld, living);
  }
  for (const Step& step : history.done) {
    for (const Change& change : step.changes) MarkHeldLists(change, living);
  }
  for (const Step& step : history.undone) {
    for (const Change& change : step.changes) MarkHeldLists(change, living);
  }
  SweepIdLists(world.pool, living);
}

// After steps left: the player records and, after a load or a map given back, the ID lists
// that nothing reaches any more.
void AfterLeaving(World& world, History& history, bool loadLeft, Views views) {
  const bool mapGone = GiveBackRetired(world, history, views);
  if (loadLeft || mapGone) SweepLists(world, history);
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
  bool loadLeft = false;
  for (Step& step : history.undone) {
    if (Forget(history, step, Leaving::Undone)) loadLeft = true;
  }
  history.undone.clear();

  Step step;
  step.what = std::move(what);
  step.map = map;
  step.serial = ++history.lastSerial;
  for (const Change& change : changes) {
    const Spieler* file = TargetOf(change);
    const bool seen = std::any_of(step.before.begin(), step.before.end(),
                                  [file](const auto& before) { return before.first == file; });
    if (!seen) step.before.emplace_back(file, Revision(history, file));
  }
  step.changes = std::move(changes);
  if (history.notify)
    history.notify(world, {StepNotice::Kind::Step, step.what, map, &step.changes});
  ApplyStep(world, history, step);
  for (const auto& [file, revision] : step.before) history.current[file] = step.serial;
  history.done.push_back(std::move(step));
  if (KeepWithinBudget(history)) loadLeft = true;
  // Only now: until the step is applied, what it brings (a loaded map) is in neither.
  AfterLeaving(world, history, loadLeft, Views::MayShowOne);
}

std::optional<StepReport> Undo(World& world, History& history) {
  if (history.done.empty()) return std::nullopt;
  Step step = std::move(history.done.back());
  history.done.pop_back();
  ApplyStep(world, history, step);
  for (const auto& [file, revision] : step.before) history.current[file] = revision;
  StepReport report{step.what, step.map};
  if (history.notify) history.notify(world, {StepNotice::Kind::Undo, step.what, step.map});
  history.undone.push_back(std::move(step));
  AfterLeaving(world, history, KeepWithinBudget(history), Views::MayShowOne);
  return report;
}

std::optional<StepReport> Redo(World& world, History& history) {
  if (history.undone.empty()) return std::nullopt;
  Step step = std::move(history.undone.back());
  history.undone.pop_back();
  ApplyStep(world, history, step);
  for (const auto& [file, revision] : step.before) history.current[file] = step.serial;
  StepReport report{step.what, step.map};
  if (history.notify) history.notify(world, {StepNotice::Kind::Redo, step.what, step.map});
  history.done.push_back(std::move(step));
  AfterLeaving(world, history, KeepWithinBudget(history), Views::MayShowOne);
  return report;
}

void ClearHistory(World& world, History& history) {
  bool loadLeft = false;
  for (Step& step : history.undone) {
    if (Forget(history, step, Leaving::Undone)) loadLeft = true;
  }
  for (Step& step : history.done) {
    if (Forget(history, step, Leaving::Done)) loadLeft = true;
  }
  history.undone.clear();
  history.done.clear();
  history.bytes = 0;
  history.lostToBudget = false;
  AfterLeaving(world, history, loadLeft, Views::ShowNone);
}

void ReleaseRetiredPlayers(World& world, History& history) {
  if (GiveBackRetired(world, history, Views::ShowNone)) SweepLists(world, history);
}

void MarkSaved(History& history, const Spieler* file, std::string_view stamp) {
  SavedFile& saved = history.saved[file];
  saved.revision = Revision(history, file);
  saved.stamp = stamp;
  saved.known[saved.revision] = saved.stamp;
}

bool IsUnsaved(const History& history, const Spieler* file) {
  const std::uint64_t revision = Revision(history, file);
  const auto found = history.saved.find(file);
  // A file never saved nor loaded: the map as the run began counts as saved.
  if (found == history.saved.end()) return revision != 0;
  const SavedFile& saved = found->second;
  if (revision == saved.revision) return false;
  const auto known = saved.known.find(revision);
  return saved.stamp.empty() || known == saved.known.end() || known->second != saved.stamp;
}

std::string UndoText(const History& history, const std::optional<StepReport>& report,
                     MapRef shown) {
  if (report) return std::string("Rückgängig: "_cp) + report->what + Elsewhere(report->map, shown);
  // Older steps that left for the budget are said, not passed over as if there were none.
  return history.lostToBudget
             ? std::string("Ältere Schritte nicht mehr rückgängig zu machen: Speichergrenze"_cp)
             : std::string("Nichts rückgängig zu machen"_cp);
}

std::string RedoText(const std::optional<StepReport>& report, MapRef shown) {
  if (report) return "Wiederholt: " + report->what + Elsewhere(report->map, shown);
  return "Nichts zu wiederholen";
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
