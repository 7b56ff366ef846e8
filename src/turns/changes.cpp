// What changed on a map since a closed turn: from the journal's steps, or by comparing the two
// maps' trees.
//
// The fields are compared cell by cell. Below a field, the Objekte of two containers that are
// the same Objekt are matched: first those at the same place with the same type, name and IDs,
// then those that differ in one of the three (renamed, retyped, given other IDs), each in the
// order of the lists. What stays unmatched has gone from its place or come to one; an Objekt
// that has gone from one field and come to another with everything of it the same has moved.
// The rest is added or removed, each with everything below it.
//
// From the journal: where its sessions lead from the turn's own files to the files now, the
// turn's world is loaded and the steps replayed onto it, each session from its load of the
// files the one before saved up to its last save; the Objekte keep their identity (a step moves
// them, it does not copy them), so what moved, came and went is known, not guessed. Only a
// replay that ends in the very bytes of the files now is taken; anything else is compared.
#include "turns/changes.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "editing/change.h"
#include "editing/change_record.h"
#include "editing/history.h"
#include "platform/os.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "rules/catalogues.h"
#include "screen/panel.h"
#include "storage/journal.h"
#include "storage/map_file.h"
#include "storage/player_file.h"

namespace sl {

namespace {

// What a change on a field waits for to be put in order: the place in the field's tree now
// (or, for what has gone, after all of it, in the order of the tree before).
struct Placed {
  std::size_t order = 0;
  ObjektChange change;
};

// An Objekt that stands no more where it stood, or stands where nothing like it stood before:
// the first of a subtree that has gone or come (what is below it has gone or come with it).
struct Loose {
  const Objekt* objekt = nullptr;
  std::size_t cell = 0;
  std::size_t order = 0;
  bool taken = false;  // matched as a move
};

struct Comparison {
  const World& world;
  const Ownership* realm;                   // none: the game master's view
  std::vector<std::vector<Placed>> placed;  // by cell
  std::vector<Loose> gone;
  std::vector<Loose> come;
  std::size_t order = 0;  // of the Objekte met in the trees now
};

// What a realm is shown of an Objekt: its camouflage's look; the game master sees it as it is.
const Objekt& Look(const Comparison& c, const Objekt& objekt) {
  return c.realm != nullptr ? Appearance(objekt) : objekt;
}

// The Objekte of a container that are compared: for a realm the things on its fields as the
// page shows them (no camouflage itself, nothing inside), for the game master all of them.
std::vector<const Objekt*> Compared(const Comparison& c, const Objekt& container, bool field) {
  std::vector<const Objekt*> list;
  if (c.realm != nullptr && !field) return list;
  for (const Objekt* node = container.Inhalt; node != nullptr; node = node->next) {
    if (c.realm != nullptr && HasKind(*node, kKindTarnung)) continue;
    list.push_back(node);
  }
  return list;
}

bool SameIds(const Objekt& a, const Objekt& b) {
  return a.Ids == b.Ids || JoinIds(a.Ids).view() == JoinIds(b.Ids).view();
}

std::string Owner(const Comparison& c, std::uint8_t besitz) {
  return Utf8FromCp437(OwnerLabel(c.world, besitz).view());
}

// The IDs as the game master reads them: "Truppe, Krieger", "keine" for none.
std::string IdsText(const Objekt& o) {
  std::string text;
  for (const IdNode* id = o.Ids; id != nullptr; id = id->next) {
    if (!text.empty()) text += ", ";
    text += Utf8FromCp437(id->text.view());
  }
  return text.empty() ? "keine" : text;
}

// The values of two looks of the same Objekt (or field) that differ. A realm is told what
// its page shows of them (a field's terrain, name, owner and population, a thing's name, owner
// and count), never a type number, a value or an ID, which could tell a camouflage from what
// it hides.
std::vector<ValueChange> Differences(const Comparison& c, const Objekt& a, const Objekt& b,
                                     bool field) {
  std::vector<ValueChange> values;
  const bool all = c.realm == nullptr;
  if (a.Typ != b.Typ && (all || field)) {
    if (field) {
      values.push_back({"Terrain", Utf8FromCp437(TerrainName(CatalogueNumber(a.Typ))),
                        Utf8FromCp437(TerrainName(CatalogueNumber(b.Typ)))});
    } else {
      values.push_back({"Typ", std::to_string(a.Typ), std::to_string(b.Typ)});
    }
  }
  if (a.Name.view() != b.Name.view()) {
    values.push_back({"Name", Utf8FromCp437(a.Name.view()), Utf8FromCp437(b.Name.view())});
  }
  if (a.Besitz != b.Besitz) values.push_back({"Besitzer", Owner(c, a.Besitz), Owner(c, b.Besitz)});
  if (a.Anzahl != b.Anzahl) {
    values.push_back(
        {field ? "Einwohner" : "Anzahl", std::to_string(a.Anzahl), std::to_string(b.Anzahl)});
  }
  if (all && a.Wert != b.Wert) {
    values.push_back({"Wert", std::to_string(a.Wert), std::to_string(b.Wert)});
  }
  if (all && !SameIds(a, b)) values.push_back({"IDs", IdsText(a), IdsText(b)});
  return values;
}

// How an Objekt is named in a path: by its name, or by its type label where it has none
// ("unbenannt" is what an Objekt is called that was never named), as a search names it.
std::string PathPart(const Objekt& look) {
  if (!look.Name.view().empty() && !(look.Name == "unbenannt")) {
    return Utf8FromCp437(look.Name.view());
  }
  std::string label = TypeLabel(look).str();
  label.erase(label.find_last_not_of(' ') + 1);
  return Utf8FromCp437(label.empty() ? KindName(look, look) : label);
}

// The names from the field's first container down to the Objekt.
std::string PathOf(const Comparison& c, const Objekt& objekt) {
  std::vector<const Objekt*> chain;
  for (const Objekt* o = &objekt; o != nullptr && o->parent != nullptr; o = o->parent) {
    chain.push_back(o);
  }
  std::reverse(chain.begin(), chain.end());
  std::string path;
  for (const Objekt* o : chain) {
    if (!path.empty()) path += " > ";
    path += PathPart(Look(c, *o));
  }
  return path;
}

void Place(Comparison& c, std::size_t cell, std::size_t order, ObjektChange change) {
  c.placed[cell].push_back({order, std::move(change)});
}

// Which test two Objekte of one container must pass to be taken for the same, pass by pass.
bool SameInPass(const Comparison& c, const Objekt& a, const Objekt& b, int pass) {
  const Objekt& x = Look(c, a);
  const Objekt& y = Look(c, b);
  const bool typ = x.Typ == y.Typ;
  const bool name = x.Name.view() == y.Name.view();
  const bool ids = SameIds(x, y);
  switch (pass) {
    case 0:
      return typ && name && ids;
    case 1:
      return name && ids;  // retyped
    case 2:
      return typ && ids;  // renamed
    default:
      return typ && name;  // other IDs
  }
}

constexpr int kPasses = 4;

void CompareContainers(Comparison& c, std::size_t cell, const Objekt& before, const Objekt& now,
                       bool field);

// Two Objekte taken for the same: what of them changed, then what they hold.
void ComparePair(Comparison& c, std::size_t cell, const Objekt& before, const Objekt& now,
                 std::size_t order) {
  std::vector<ValueChange> values = Differences(c, Look(c, before), Look(c, now), false);
  if (!values.empty()) {
    ObjektChange change;
    change.kind = ObjektChangeKind::Changed;
    change.path = PathOf(c, now);
    change.values = std::move(values);
    Place(c, cell, order, std::move(change));
  }
  CompareContainers(c, cell, before, now, false);
}

void CompareContainers(Comparison& c, std::size_t cell, const Objekt& before, const Objekt& now,
                       bool field) {
  const std::vector<const Objekt*> a = Compared(c, before, field);
  const std::vector<const Objekt*> b = Compared(c, now, field);
  if (a.empty() && b.empty()) return;
  constexpr auto kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> partner(b.size(), kNone);  // for each Objekt now, the one before
  std::vector<bool> taken(a.size(), false);
  // The common case first: the same Objekte in the same places.
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    if (SameInPass(c, *a[i], *b[i], 0)) {
      partner[i] = i;
      taken[i] = true;
    }
  }
  for (int pass = 0; pass < kPasses; ++pass) {
    std::size_t from = 0;  // the matches keep the order of the lists
    for (std::size_t j = 0; j < b.size(); ++j) {
      if (partner[j] != kNone) {
        from = std::max(from, partner[j] + 1);
        continue;
      }
      for (std::size_t i = from; i < a.size(); ++i) {
        if (!taken[i] && SameInPass(c, *a[i], *b[j], pass)) {
          partner[j] = i;
          taken[i] = true;
          from = i + 1;
          break;
        }
      }
    }
  }
  for (std::size_t j = 0; j < b.size(); ++j) {
    const std::size_t order = c.order++;
    if (partner[j] != kNone) {
      ComparePair(c, cell, *a[partner[j]], *b[j], order);
    } else {
      c.come.push_back({b[j], cell, order, false});
    }
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!taken[i]) c.gone.push_back({a[i], cell, 0, false});
  }
}

// What an Objekt that moved is known by: everything of it but where it stands.
std::string Signature(const Comparison& c, const Objekt& objekt) {
  const Objekt& look = Look(c, objekt);
  std::string key;
  key.append(look.Name.view());
  key.push_back('\0');
  key.append(JoinIds(look.Ids).view());
  key.push_back('\0');
  for (const std::int16_t value : {look.Typ, look.Anzahl, look.Wert}) {
    key.append(std::to_string(value));
    key.push_back(',');
  }
  key.append(std::to_string(look.Besitz));
  return key;
}

int Column(std::size_t cell) {
  return static_cast<int>(cell / kRows) + 1;
}

int Row(std::size_t cell) {
  return static_cast<int>(cell % kRows) + 1;
}

// What has gone from one field and come to another the same has moved; the rest has been
// added or removed.
void SettleLoose(Comparison& c) {
  std::unordered_map<std::string, std::vector<std::size_t>> gone;
  for (std::size_t i = 0; i < c.gone.size(); ++i) {
    gone[Signature(c, *c.gone[i].objekt)].push_back(i);
  }
  // What has gone is told after everything of the tree now, in the order it was met.
  constexpr std::size_t kRemovedFrom = std::size_t{1} << 40;
  // By index: comparing what a moved Objekt holds may add to both lists.
  for (std::size_t k = 0; k < c.come.size(); ++k) {
    const auto found = gone.find(Signature(c, *c.come[k].objekt));
    if (found == gone.end()) continue;
    for (const std::size_t i : found->second) {
      const Loose left = c.gone[i];
      const Loose come = c.come[k];
      if (left.taken || left.cell == come.cell) continue;
      c.gone[i].taken = true;
      c.come[k].taken = true;
      ObjektChange here;
      here.kind = ObjektChangeKind::MovedHere;
      here.path = PathOf(c, *come.objekt);
      here.otherX = Column(left.cell);
      here.otherY = Row(left.cell);
      Place(c, come.cell, come.order, std::move(here));
      ObjektChange away;
      away.kind = ObjektChangeKind::MovedAway;
      away.path = PathOf(c, *left.objekt);
      away.otherX = Column(come.cell);
      away.otherY = Row(come.cell);
      Place(c, left.cell, kRemovedFrom + i, std::move(away));
      // What it holds is compared as of one Objekt: changes inside are told where it is now.
      CompareContainers(c, come.cell, *left.objekt, *come.objekt, false);
      break;
    }
  }
  for (const Loose& come : c.come) {
    if (come.taken) continue;
    ObjektChange added;
    added.kind = ObjektChangeKind::Added;
    added.path = PathOf(c, *come.objekt);
    Place(c, come.cell, come.order, std::move(added));
  }
  for (std::size_t i = 0; i < c.gone.size(); ++i) {
    const Loose& left = c.gone[i];
    if (left.taken) continue;
    ObjektChange removed;
    removed.kind = ObjektChangeKind::Removed;
    removed.path = PathOf(c, *left.objekt);
    Place(c, left.cell, kRemovedFrom + i, std::move(removed));
  }
}

// --- The changes from the journal ----------------------------------------------------------

// What the world's two files are: the map's and the player file's stamps, by their bytes alone.
struct WorldFiles {
  FileStamp map;
  FileStamp players;
};

bool SameBytes(const FileStamp& a, const FileStamp& b) {
  return a.present && b.present && a.size == b.size && a.hash == b.hash;
}

bool SameFiles(const WorldFiles& a, const WorldFiles& b) {
  return SameBytes(a.map, b.map) && SameBytes(a.players, b.players);
}

// The world's files among stamps (of a load's source or of a save); none without both.
std::optional<WorldFiles> WorldFilesIn(std::string_view payload) {
  std::vector<FileStamp> stamps;
  if (!StampsFromPayload(payload, stamps)) return std::nullopt;
  WorldFiles files;
  for (const FileStamp& stamp : stamps) {
    if (SameButForCase(stamp.name, MapFileName(kMasterBase))) files.map = stamp;
    if (SameButForCase(stamp.name, kPlayerFileName)) files.players = stamp;
  }
  if (!files.map.present || !files.players.present) return std::nullopt;
  return files;
}

WorldFiles FilesIn(const std::string& folder) {
  const auto in = [&folder](std::string_view name) {
    return Utf8Path(NativePath(folder) / NativePath(std::string(name)));
  };
  return {StampOf(in(MapFileName(kMasterBase))), StampOf(in(kPlayerFileName))};
}

// The files a FileSaved entry says hold the world; none for a player's map.
std::optional<WorldFiles> WorldSaved(World& world, const JournalEntry& entry) {
  if (entry.kind != EntryKind::FileSaved) return std::nullopt;
  RecordReader r = StartReading(world, entry.payload);
  MapRef file;
  std::string stamps;
  if (!ReadPlace(r, file) || file.owner != nullptr || !ReadString(r, stamps) || !r.bytes.empty()) {
    return std::nullopt;
  }
  return WorldFilesIn(stamps);
}

// A load of the world's files: its Base entry, followed by the step that loaded them.
std::optional<WorldFiles> WorldLoaded(const std::vector<JournalEntry>& entries, std::size_t i) {
  if (entries[i].kind != EntryKind::Base || i + 1 >= entries.size() ||
      entries[i + 1].kind != EntryKind::Step) {
    return std::nullopt;
  }
  return WorldFilesIn(entries[i].payload);
}

// The turn's world, replayed step by step.
struct Replay {
  World world;
  History history;
  Spielfeld before;  // the turn's map as it was, never changed
  // Each Objekt of the replayed world that was there at the turn, and what it was then.
  std::unordered_map<const Objekt*, const Objekt*> origin;

  Replay() { history.budget = std::numeric_limits<std::size_t>::max(); }
  ~Replay() {
    ClearHistory(world, history);
    ReleaseFields(before);
    ReleaseFields(world.Master);
    while (world.SpielerList != nullptr) {
      Spieler* next = world.SpielerList->next;
      ReleaseSpieler(world.SpielerList);
      world.SpielerList = next;
    }
    if (world.Sentinel != nullptr) {
      FreeSubtree(*world.Sentinel);
      ReleaseObjekt(world.Sentinel);
    }
  }
  Replay(const Replay&) = delete;
  Replay& operator=(const Replay&) = delete;
};

// Loads the turn's files into the replay and notes which Objekt is which.
bool LoadTurn(Replay& replay, const KeptTurn& turn) {
  ResetWorld(replay.world);
  const auto in = [&turn](std::string_view name) {
    return Utf8Path(NativePath(turn.folder) / NativePath(std::string(name)));
  };
  LoadedGame game;
  if (!ReadGameFiles(replay.world.pool, in(MapFileName(kMasterBase)), in(kPlayerFileName), game)
           .ok()) {
    return false;
  }
  InstallGame(replay.world, game);
  LoadedMap map;
  if (!ReadMapFile(replay.world.pool, in(MapFileName(kMasterBase)), map).ok()) return false;
  InstallMap(map, replay.before);
  // The same bytes make the same trees: walked side by side, each Objekt meets its twin.
  for (std::size_t cell = 0; cell < replay.before.cells.size(); ++cell) {
    std::vector<const Objekt*> now;
    std::vector<const Objekt*> then;
    const auto into = [](std::vector<const Objekt*>& list) {
      return [&list](const Objekt& o, std::size_t) {
        list.push_back(&o);
        return true;
      };
    };
    WalkList(replay.world.Master.cells[cell]->Inhalt, into(now));
    WalkList(replay.before.cells[cell]->Inhalt, into(then));
    if (now.size() != then.size()) return false;
    for (std::size_t i = 0; i < now.size(); ++i) replay.origin[now[i]] = then[i];
  }
  return true;
}

bool ReplayStep(Replay& replay, const std::string& payload) {
  std::optional<StepRecord> step = ReadStepRecord(replay.world, payload);
  if (!step) return false;
  // A load in the middle replaces what the identities are known of.
  for (const Change& change : step->changes) {
    if (std::holds_alternative<Load>(change)) {
      std::vector<RetiredPlayer> retired;
      for (Change& held : step->changes) ReleaseHeld(held, retired);
      return false;
    }
  }
  Record(replay.world, replay.history, std::move(step->what), step->map, std::move(step->changes));
  return true;
}

bool ReplayChosen(Replay& replay, const std::string& payload) {
  Spieler* chosen = nullptr;
  if (!ReadChosenNote(replay.world, payload, chosen)) return false;
  replay.world.AktiverSpieler = chosen;
  return true;
}

// A player's first map: fresh, or read from a file of the game folder or of the turn that still
// holds the bytes it was read from. What is on it changes no file of the world: a map whose
// bytes are found nowhere is given fresh, and a step that then finds nothing there ends the
// replay.
bool ReplayMapGiven(Replay& replay, const KeptTurn& turn, const std::string& payload) {
  Spieler* given = nullptr;
  std::string source;
  if (!ReadMapGivenNote(replay.world, payload, given, source)) return false;
  Spieler& spieler = *given;
  if (HasSpielfeld(spieler)) return false;
  NewSpielfeld(replay.world, spieler.spielfeld);
  std::vector<FileStamp> stamps;
  if (source.empty() || !StampsFromPayload(source, stamps) || stamps.size() != 1) return true;
  for (const std::string& path :
       {DataPath(stamps[0].name), Utf8Path(NativePath(turn.folder) / NativePath(stamps[0].name))}) {
    if (!SameBytes(StampOf(path, stamps[0].size), stamps[0])) continue;
    LoadedMap map;
    if (!ReadMapFile(replay.world.pool, path, map).ok()) return false;
    InstallMap(map, spieler.spielfeld);
    break;
  }
  return true;
}

// Replays the entries from..to (one past the last); false where one cannot be. Below floor
// lies the load the session began with: taking it back empties the world, which only doing it
// again may follow.
bool ReplayEntries(Replay& replay, const KeptTurn& turn, const std::vector<JournalEntry>& entries,
                   std::size_t from, std::size_t to, std::size_t floor) {
  // The load the session's history begins with, taken back: the world is empty until it is
  // done again, and nothing but that can follow.
  bool loadTakenBack = false;
  for (std::size_t i = from; i < to; ++i) {
    const JournalEntry& entry = entries[i];
    bool done = !loadTakenBack || entry.kind == EntryKind::Redo;
    switch (entry.kind) {
      case EntryKind::Step:
        done = done && ReplayStep(replay, entry.payload);
        break;
      case EntryKind::Undo:
        if (replay.history.done.size() > floor) {
          done = done && Undo(replay.world, replay.history);
        } else {
          loadTakenBack = true;
        }
        break;
      case EntryKind::Redo:
        if (loadTakenBack) {
          loadTakenBack = false;
        } else {
          done = Redo(replay.world, replay.history).has_value();
        }
        break;
      case EntryKind::Chosen:
        done = done && ReplayChosen(replay, entry.payload);
        break;
      case EntryKind::MapGiven:
        done = done && ReplayMapGiven(replay, turn, entry.payload);
        break;
      case EntryKind::Base:  // a load's step follows, and ends the replay
      case EntryKind::Saved:
      case EntryKind::Discarded:
      case EntryKind::FileSaved:
        break;
    }
    if (!done) return false;
  }
  return !loadTakenBack;
}

// The session's last save of the world: its index, and the files it left; none without one.
std::optional<std::pair<std::size_t, WorldFiles>> LastWorldSave(
    Replay& replay, const std::vector<JournalEntry>& entries) {
  std::optional<std::pair<std::size_t, WorldFiles>> last;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (std::optional<WorldFiles> saved = WorldSaved(replay.world, entries[i])) {
      last.emplace(i, *saved);
    }
  }
  return last;
}

// Replays the sessions that lead from the turn's files to the files now; false where the
// journal does not cover the whole way, or its replay does not end in the files now.
bool ReplayJournal(Replay& replay, const KeptTurn& turn) {
  const WorldFiles then = FilesIn(turn.folder);
  const WorldFiles now = FilesIn(DataDirectory().empty() ? std::string(".") : DataDirectory());
  if (!then.map.present || !then.players.present || !now.map.present || !now.players.present) {
    return false;
  }
  std::vector<JournalContents> sessions;
  for (const SessionInfo& info : ListSessions(DataDirectory())) {
    JournalContents contents;
    if (ReadJournal(info.path, contents).ok() && !contents.foreign) {
      sessions.push_back(std::move(contents));
    }
  }
  // Where the turn's files were last loaded or saved: the replay starts after it.
  std::optional<std::pair<std::size_t, std::size_t>> start;
  for (std::size_t s = 0; s < sessions.size(); ++s) {
    const std::vector<JournalEntry>& entries = sessions[s].entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (std::optional<WorldFiles> loaded = WorldLoaded(entries, i);
          loaded && SameFiles(*loaded, then)) {
        start.emplace(s, i + 2);
      } else if (std::optional<WorldFiles> saved = WorldSaved(replay.world, entries[i]);
                 saved && SameFiles(*saved, then)) {
        start.emplace(s, i + 1);
      }
    }
  }
  if (!start || !LoadTurn(replay, turn)) return false;
  WorldFiles at = then;
  for (std::size_t s = start->first; s < sessions.size(); ++s) {
    const std::vector<JournalEntry>& entries = sessions[s].entries;
    std::size_t from = start->second;
    std::size_t floor = 0;  // how far back the session's steps can be taken
    if (s != start->first) {
      // A later session continues where the last one saved, with a load of those files.
      std::optional<std::size_t> load;
      for (std::size_t i = 0; i < entries.size() && !load; ++i) {
        if (std::optional<WorldFiles> loaded = WorldLoaded(entries, i)) {
          if (!SameFiles(*loaded, at)) return false;
          load = i;
        }
      }
      if (!load) {
        if (LastWorldSave(replay, entries)) return false;  // it saved the world from elsewhere
        continue;                                          // it never touched the world's files
      }
      // The load may have continued the session that saved the files: its steps are replayed
      // into the history first, up to where they hold the world as those files do. They are in
      // the replay already.
      from = *load + 2;
      bool continued = false;
      for (std::size_t i = *load + 2; i < entries.size(); ++i) {
        if (std::optional<WorldFiles> saved = WorldSaved(replay.world, entries[i])) {
          if (!SameFiles(*saved, at)) break;
          from = i + 1;
        }
      }
      for (std::size_t i = *load + 2; i < from; ++i) {
        const EntryKind kind = entries[i].kind;
        continued = continued || kind == EntryKind::Step || kind == EntryKind::Undo ||
                    kind == EntryKind::Redo;
      }
      // Without, its history begins at the load: nothing before can be taken back.
      if (!continued) floor = replay.history.done.size();
    }
    const auto saved = LastWorldSave(replay, entries);
    if (!saved || saved->first < from) continue;
    if (!ReplayEntries(replay, turn, entries, from, saved->first, floor)) return false;
    at = saved->second;
  }
  if (!SameFiles(at, now)) return false;
  const std::string name = MapFileName(kMasterBase);
  return SameBytes(StampOfBytes(name, MapFileBytes(replay.world, replay.world.Master)), now.map) &&
         SameBytes(StampOfBytes(std::string(kPlayerFileName), PlayerFileBytes(replay.world)),
                   now.players);
}

// The changed fields in cell order, each with its own values and its Objekte's changes in the
// order of the tree now, what has gone after.
void GatherFields(Comparison& c, std::vector<std::vector<ValueChange>>& fields, Changes& changes) {
  for (std::size_t cell = 0; cell < fields.size(); ++cell) {
    std::vector<Placed>& placed = c.placed[cell];
    if (fields[cell].empty() && placed.empty()) continue;
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& p, const Placed& q) { return p.order < q.order; });
    FieldChanges field;
    field.x = Column(cell);
    field.y = Row(cell);
    field.field = std::move(fields[cell]);
    for (Placed& p : placed) field.objekte.push_back(std::move(p.change));
    changes.fields.push_back(std::move(field));
  }
}

// The changes of the replayed world, each Objekt known by what it was at the turn.
Changes ChangesOfReplay(const Replay& replay) {
  const World& world = replay.world;
  Comparison c{world, nullptr, {}, {}, {}, 0};
  c.placed.resize(replay.before.cells.size());
  constexpr std::size_t kRemovedFrom = std::size_t{1} << 40;
  std::unordered_set<const Objekt*> reached;
  std::unordered_map<const Objekt*, std::size_t> cellThen;
  for (std::size_t cell = 0; cell < replay.before.cells.size(); ++cell) {
    WalkList(replay.before.cells[cell]->Inhalt, [&cellThen, cell](const Objekt& o, std::size_t) {
      cellThen[&o] = cell;
      return true;
    });
  }
  const auto was = [&replay](const Objekt* o) -> const Objekt* {
    const auto found = replay.origin.find(o);
    return found == replay.origin.end() ? nullptr : found->second;
  };
  std::vector<std::vector<ValueChange>> fields(replay.before.cells.size());
  for (std::size_t cell = 0; cell < replay.before.cells.size(); ++cell) {
    const Objekt& feld = *world.Master.cells[cell];
    const Objekt& then = *replay.before.cells[cell];
    fields[cell] = Differences(c, then, feld, true);
    WalkList(feld.Inhalt, [&](const Objekt& o, std::size_t) {
      const std::size_t order = c.order++;
      const Objekt* b = was(&o);
      const bool onField = o.parent == &feld;
      if (b == nullptr) {
        // Only the first of what came: what it holds came with it.
        if (onField || was(o.parent) != nullptr) {
          Place(c, cell, order, {ObjektChangeKind::Added, PathOf(c, o), 0, 0, {}});
        }
        return true;
      }
      reached.insert(b);
      const std::size_t from = cellThen[b];
      // In the same container as then: on the same field, or in what it was in.
      const bool stayed =
          b->parent->parent == nullptr ? onField && from == cell : was(o.parent) == b->parent;
      if (!stayed && from != cell) {
        Place(c, cell, order,
              {ObjektChangeKind::MovedHere, PathOf(c, o), Column(from), Row(from), {}});
        Place(c, from, kRemovedFrom + order,
              {ObjektChangeKind::MovedAway, PathOf(c, *b), Column(cell), Row(cell), {}});
      }
      std::vector<ValueChange> values = Differences(c, *b, o, false);
      if (!stayed && from == cell) values.push_back({"Platz", PathOf(c, *b), PathOf(c, o)});
      if (!values.empty()) {
        Place(c, cell, order, {ObjektChangeKind::Changed, PathOf(c, o), 0, 0, std::move(values)});
      }
      return true;
    });
  }
  std::size_t gone = 0;
  for (std::size_t cell = 0; cell < replay.before.cells.size(); ++cell) {
    const Objekt& then = *replay.before.cells[cell];
    WalkList(then.Inhalt, [&](const Objekt& o, std::size_t) {
      ++gone;
      if (reached.count(&o) != 0) return true;
      // Only the first of what went: what it held went with it.
      if (o.parent == &then || reached.count(o.parent) != 0) {
        Place(c, cell, kRemovedFrom + (std::size_t{1} << 30) + gone,
              {ObjektChangeKind::Removed, PathOf(c, o), 0, 0, {}});
      }
      return true;
    });
  }
  Changes changes;
  changes.source = ChangesSource::Journal;
  GatherFields(c, fields, changes);
  return changes;
}

std::string Position(int x, int y) {
  return PositionLabel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
}

// A text as a JSON string: quotes and backslashes escaped, control characters as \u00XX; the
// text is UTF-8 already and stays as it is.
std::string JsonText(std::string_view text) {
  std::string json = "\"";
  for (const char c : text) {
    switch (c) {
      case '"':
        json += "\\\"";
        break;
      case '\\':
        json += "\\\\";
        break;
      case '\n':
        json += "\\n";
        break;
      case '\r':
        json += "\\r";
        break;
      case '\t':
        json += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          constexpr std::string_view kHex = "0123456789abcdef";
          json += "\\u00";
          json += kHex[static_cast<unsigned char>(c) >> 4];
          json += kHex[static_cast<unsigned char>(c) & 0xF];
        } else {
          json += c;
        }
    }
  }
  return json + "\"";
}

// The values as [{"was": "Anzahl", "vorher": "1200", "nachher": "1450"}, ...].
std::string ValuesJson(const std::vector<ValueChange>& values) {
  std::string json = "[";
  for (const ValueChange& v : values) {
    if (json.size() > 1) json += ", ";
    json += "{\"was\": " + JsonText(v.what) + ", \"vorher\": " + JsonText(v.before) +
            ", \"nachher\": " + JsonText(v.after) + "}";
  }
  return json + "]";
}

// What happened to an Objekt, in the word the JSON gives it.
std::string_view KindWord(ObjektChangeKind kind) {
  switch (kind) {
    case ObjektChangeKind::Added:
      return "neu";
    case ObjektChangeKind::Removed:
      return "weg";
    case ObjektChangeKind::MovedAway:
      return "fort";
    case ObjektChangeKind::MovedHere:
      return "her";
    case ObjektChangeKind::Changed:
      break;
  }
  return "geändert";
}

}  // namespace

Changes CompareMaps(const World& world, const Spielfeld& before, const Spielfeld& now,
                    const Ownership* realm) {
  Comparison c{world, realm, {}, {}, {}, 0};
  c.placed.resize(before.cells.size());
  std::vector<std::vector<ValueChange>> fields(before.cells.size());
  for (std::size_t cell = 0; cell < before.cells.size(); ++cell) {
    const Objekt* a = before.cells[cell];
    const Objekt* b = now.cells[cell];
    if (a == nullptr || b == nullptr) continue;
    // A field a realm does not know (Terra Inkognita on its map) tells it nothing.
    if (realm != nullptr && Look(c, *b).Typ == 0) continue;
    fields[cell] = Differences(c, Look(c, *a), Look(c, *b), true);
    CompareContainers(c, cell, *a, *b, true);
  }
  SettleLoose(c);
  Changes changes;
  GatherFields(c, fields, changes);
  return changes;
}

ChangesSince ChangesSinceTurn(World& world, const KeptTurn& turn, const Spieler* realm) {
  ChangesSince since;
  since.changes.since = turn.number;
  const std::string base =
      realm != nullptr ? Utf8FromCp437(realm->Reich.view()) : std::string(kMasterBase);
  const std::string path = Utf8Path(NativePath(turn.folder) / NativePath(base + ".dat"));
  Spielfeld before;
  if (realm != nullptr && os::KindOf(path) == FileKind::Missing) {
    // The realm had been shown nothing when the turn was closed: all it knows now is new.
    NewSpielfeld(world, before);
  } else {
    LoadedMap loaded;
    if (since.result = ReadMapFile(world.pool, path, loaded); !since.result.ok()) {
      return since;
    }
    InstallMap(loaded, before);
  }
  // The journal, where it leads from the turn's files to the files now and the world in
  // memory is what they hold. With unsaved work in memory it cannot: then it is not replayed
  // at all (the workbench asks after every step while its marks are shown).
  const auto inMemory = realm == nullptr ? StampOfBytes("", MapFileBytes(world, world.Master)).hash
                                         : FileStamp{}.hash;
  if (realm == nullptr && StampOf(DataPath(MapFileName(kMasterBase))).hash == inMemory) {
    const auto replay = std::make_unique<Replay>();
    if (ReplayJournal(*replay, turn) &&
        StampOfBytes("", MapFileBytes(replay->world, replay->world.Master)).hash == inMemory) {
      ReleaseFields(before);
      since.changes.source = ChangesSource::Journal;
      since.changes.fields = ChangesOfReplay(*replay).fields;
      return since;
    }
  }
  const Ownership own = realm != nullptr ? OwnershipOf(world, realm->Reich.view()) : Ownership{};
  const Spielfeld& now = realm != nullptr ? realm->spielfeld : world.Master;
  if (realm == nullptr || HasSpielfeld(*realm)) {
    since.changes.fields =
        CompareMaps(world, before, now, realm != nullptr ? &own : nullptr).fields;
  }
  ReleaseFields(before);
  return since;
}

const FieldChanges* ChangesOn(const Changes& changes, int x, int y) {
  const auto found = std::lower_bound(
      changes.fields.begin(), changes.fields.end(), CellIndex(x, y),
      [](const FieldChanges& f, std::uint16_t cell) { return CellIndex(f.x, f.y) < cell; });
  if (found == changes.fields.end() || found->x != x || found->y != y) return nullptr;
  return &*found;
}

std::string ValuesText(const std::vector<ValueChange>& values, ChangeWording wording) {
  std::string text;
  for (const ValueChange& v : values) {
    if (!text.empty()) text += ", ";
    text += v.what + " " + v.before + std::string(wording.arrow) + v.after;
  }
  return text;
}

std::string ObjektChangeText(const ObjektChange& o, std::string_view path, ChangeWording wording) {
  std::string shown(path);
  switch (o.kind) {
    case ObjektChangeKind::Added:
      return "neu: " + shown;
    case ObjektChangeKind::Removed:
      return "weg: " + shown;
    case ObjektChangeKind::MovedAway:
      return shown + " nach " + Position(o.otherX, o.otherY);
    case ObjektChangeKind::MovedHere:
      return shown + " von " + Position(o.otherX, o.otherY);
    case ObjektChangeKind::Changed:
      return wording.parentheses ? shown + " (" + ValuesText(o.values, wording) + ")"
                                 : shown + " " + ValuesText(o.values, wording);
  }
  return shown;
}

std::vector<std::string> ChangeLines(const Changes& changes) {
  std::vector<std::string> lines;
  for (const FieldChanges& field : changes.fields) {
    const std::string at = Position(field.x, field.y);
    if (!field.field.empty()) lines.push_back(at + " Feld (" + ValuesText(field.field) + ")");
    for (const ObjektChange& o : field.objekte)
      lines.push_back(at + " " + ObjektChangeText(o, o.path));
  }
  return lines;
}

std::string ChangesJson(const Changes& changes) {
  std::string json = "{\"seit\": " + std::to_string(changes.since) + ", \"aus\": " +
                     (changes.source == ChangesSource::Journal ? "\"journal\"" : "\"vergleich\"") +
                     ", \"felder\": [";
  const char* fieldSeparator = "\n  ";
  for (const FieldChanges& field : changes.fields) {
    json += fieldSeparator;
    fieldSeparator = ",\n  ";
    json += "{\"pos\": " + JsonText(Position(field.x, field.y)) +
            ", \"feld\": " + ValuesJson(field.field) + ", \"objekte\": [";
    const char* separator = "";
    for (const ObjektChange& o : field.objekte) {
      json += separator;
      separator = ", ";
      json += "{\"art\": " + JsonText(KindWord(o.kind)) + ", \"pfad\": " + JsonText(o.path);
      if (o.kind == ObjektChangeKind::MovedAway || o.kind == ObjektChangeKind::MovedHere) {
        json +=
            std::string(o.kind == ObjektChangeKind::MovedAway ? ", \"nach\": " : ", \"von\": ") +
            JsonText(Position(o.otherX, o.otherY));
      }
      if (o.kind == ObjektChangeKind::Changed) json += ", \"werte\": " + ValuesJson(o.values);
      json += "}";
    }
    json += "]}";
  }
  json += changes.fields.empty() ? "]}\n" : "\n]}\n";
  return json;
}

}  // namespace sl
