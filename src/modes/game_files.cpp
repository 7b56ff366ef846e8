// The game's files as the workbench loads and saves them, the window title and the recovery
// copies.
#include "modes/game_files.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <utility>

#include "editing/change.h"
#include "modes/journal_session.h"
#include "platform/backend.h"
#include "platform/bell.h"
#include "platform/files.h"
#include "platform/os.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "screen/messages.h"
#include "screen/shell.h"
#include "storage/game_folder.h"
#include "storage/map_file.h"
#include "storage/player_file.h"
#include "storage/realm_files.h"
#include "turns/turns.h"

namespace sl {

namespace {

namespace fs = std::filesystem;

// A file failure costs nothing: the world stays as it was, and this says why on line 7 and
// waits for Return or Esc.
void ShowFailure(const StorageResult& r, FileAction action, std::string_view more = {}) {
  StatusLine(7, FailureText(r, action) + std::string(more));
  WaitKey();
}

// The bell once for every IDs text of a file read that did not come back as itself.
void RingFor(const StorageResult& read) {
  for (std::uint64_t i = 0; i < read.unrebuiltIds; ++i) Bell();
}

// The status lines take code page 437, while file names are UTF-8. A name that has no such form is
// shown with its bytes unchanged.
std::string OnScreen(const std::string& utf8) {
  return Cp437FromUtf8(utf8).value_or(utf8);
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::exists(NativePath(path), ec);
}

// Whether this workbench may write the files into the game folder: while another one holds it,
// the save is refused with a message that says what was not saved (in short, what names them,
// when their names make it too long for line 7).
bool FolderFree(std::string files, std::string_view inShort = {}) {
  StorageResult refused = MayWriteIntoGameFolder(std::move(files));
  if (refused.ok()) return true;
  if (!inShort.empty() && !FitsLine7(FailureText(refused, FileAction::Save))) {
    refused.file = inShort;
  }
  ShowFailure(refused, FileAction::Save);
  return false;
}

// The fields read, as a load of the whole map: one step, kept by the history, with where the
// map came from.
void LoadAsStep(World& world, History& history, std::string what, MapRef map, LoadedMap& loaded,
                LoadedPlayers* players, std::string source) {
  Load change;
  change.map = map;
  change.source = std::move(source);
  change.cells.assign(loaded.fields.begin(), loaded.fields.end());
  change.heldRecords = RecordsOf(loaded.fields);
  change.shownRecords = RecordsOf(MapOf(world, map).cells);
  change.fromFolder = true;
  if (players != nullptr) {
    change.withPlayers = true;
    change.players = players->first;
    players->first = nullptr;
  }
  loaded.fields.fill(nullptr);
  Record(world, history, std::move(what), map, {std::move(change)});
}

// Before a save replaces a file that this run never read: the question on line 7, and
// "J" replaces it.
bool MayReplace(const std::string& fileName) {
  // Only a file is asked about: whatever else has the name is refused by the save itself.
  if (KindOf(DataPath(fileName)) != FileKind::Regular) return true;
  StatusLine(7, OnScreen(fileName) + " wurde nicht geladen: ersetzen mit J");
  if (AskYes()) return true;
  StatusLine(7, "Nichts gespeichert");
  return false;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

std::string GameFolderName() {
  // The title asks after every key: the name is worked out again only for another folder (the
  // program never changes its working directory, which a relative one is named from).
  static std::string named;
  static std::string name;
  std::error_code ec;
  const std::string directory = DataDirectory().empty() ? "." : DataDirectory();
  if (!name.empty() && directory == named) return name;
  fs::path folder = fs::absolute(NativePath(directory), ec);
  folder = folder.lexically_normal();
  if (folder.filename().empty()) folder = folder.parent_path();
  const std::string last = Utf8Path(folder.filename());
  name = last.empty() ? Utf8Path(folder) : last;
  named = directory;
  return name;
}

// The files of the world: the Master's map and the player file.
std::vector<std::string> WorldPaths() {
  return {DataPath(MapFileName(kMasterBase)), DataPath(FindDataFile(kPlayerFileName))};
}

// Compares the name byte for byte in the encoding of Reich, so a name taken from a file must be
// converted first. Gives null when no player has it.
Spieler* RealmNamed(const World& world, std::string_view reich) {
  for (Spieler* s = world.SpielerList; s != nullptr; s = s->next) {
    if (s->Reich == reich) return s;
  }
  return nullptr;
}

// Whether a load of the map could be taken back: its step holds the map it replaces, and only
// a step within the budget stays in the history.
bool LoadCanBeTakenBack(const World& world, const History& history, MapRef map) {
  Load taken;
  const Spielfeld& spielfeld = MapOf(world, map);
  taken.cells.assign(spielfeld.cells.begin(), spielfeld.cells.end());
  taken.heldRecords = RecordsOf(spielfeld.cells);
  return HeldBytes(taken) <= history.budget;
}

// Before a load replaces unsaved work that it could not give back: the question on line 7, and
// "J" loads.
bool MayLoadOver(const World& world, const History& history, MapRef map, const std::string& name) {
  if (!IsUnsaved(history, map.owner) || LoadCanBeTakenBack(world, history, map)) return true;
  StatusLine(7, "Nicht gespeichert: " + name + ". Trotzdem laden mit J");
  if (AskYes()) return true;
  StatusLine(7, "Nichts geladen");
  return false;
}

}  // namespace

void LoadWorldStep(World& world, History& history) {
  if (!MayLoadOver(world, history, MapRef{}, "Welt")) return;
  const std::string source = SourceOfLoad(WorldPaths());
  // Files an earlier session saved bring its steps along, to be taken back.
  if (ContinueEarlierSession(world, history, source)) {
    StatusLine(1, "Objekte geladen");
    StatusLine(2, "Spieler geladen");
    return;
  }
  LoadedGame game;
  const StorageResult result = ReadGame(world.pool, game);
  RingFor(result);
  if (!result.ok()) return ShowFailure(result, FileAction::Load);
  LoadAsStep(world, history, "Laden der Welt", MapRef{}, game.map, &game.players, source);
  MarkSaved(history, nullptr, source);
  JournalFileSaved(world, history, nullptr, source);
  StatusLine(1, "Objekte geladen");
  StatusLine(2, "Spieler geladen");
  StatusLine(7, "Geladen: " + OnScreen(MapFileName(kMasterBase)) + ", " +
                    OnScreen(FindDataFile(kPlayerFileName)));
}

void LoadPlayerMapStep(World& world, History& history, Spieler& spieler) {
  if (const StorageResult refused = RealmRefusal(world, spieler); !refused.ok()) {
    return ShowFailure(refused, FileAction::Load);
  }
  if (!MayLoadOver(world, history, MapRef{&spieler}, spieler.Reich.str())) return;
  LoadedMap map;
  const StorageResult result = ReadMap(world.pool, spieler.Reich.view(), map);
  RingFor(result);
  if (!result.ok()) return ShowFailure(result, FileAction::Load);
  const std::string source = SourceOfLoad({DataPath(MapFileName(spieler.Reich.view()))});
  LoadAsStep(world, history, "Laden von " + spieler.Reich.str(), MapRef{&spieler}, map, nullptr,
             source);
  MarkSaved(history, &spieler, source);
  JournalFileSaved(world, history, &spieler, source);
  StatusLine(7, "Geladen: " + OnScreen(result.file));
}

void SaveWorldAsked(World& world, History& history) {
  if (!FolderFree(MapFileName(kMasterBase) + " und " + FindDataFile(kPlayerFileName), "Welt")) {
    return;
  }
  if (!world.masterFromFolder && !MayReplace(MapFileName(kMasterBase))) return;
  // Both files are written in full before either replaces its old one.
  OutputFile mapFile;
  StorageResult result = WriteMap(world, kMasterBase, world.Master, mapFile);
  if (!result.ok()) return ShowFailure(result, FileAction::Save);
  OutputFile playerFile;
  const StorageResult players = WritePlayers(world, playerFile);
  if (!players.ok()) {
    DiscardOutputFile(mapFile);
    return ShowFailure(players, FileAction::Save);
  }
  // Then both are put in place as one: killed on the way, the next start finishes the save.
  CommitResult saved = PutFilesInPlace({&mapFile, &playerFile}, FileRole::GameFile);
  if (!saved.refusal.empty()) {
    StatusLine(7, saved.refusal);
    WaitKey();
    return;
  }
  StorageResult& mapSaved = saved.files[0];
  StorageResult& playersSaved = saved.files[1];
  mapSaved.file = result.file;
  playersSaved.file = players.file;
  if (!mapSaved.ok()) return ShowFailure(mapSaved, FileAction::Save);
  if (!playersSaved.ok()) return ShowFailure(playersSaved, FileAction::Save);
  world.masterFromFolder = true;
  const std::string written = SourceOfLoad(WorldPaths());
  MarkSaved(history, nullptr, written);
  JournalFileSaved(world, history, nullptr, written);
  ForgetRecoveryCopy(kRecoveryMap);
  ForgetRecoveryCopy(kRecoveryPlayers);
  std::string after = AfterSaveText(mapSaved);
  if (after.empty()) after = AfterSaveText(playersSaved);
  StatusLine(7, !after.empty() ? after
                               : "Gespeichert: " + OnScreen(mapSaved.file) + ", " +
                                     OnScreen(playersSaved.file));
}

void SavePlayerMapAsked(World& world, History& history, Spieler& spieler) {
  if (const StorageResult refused = RealmRefusal(world, spieler); !refused.ok()) {
    return ShowFailure(refused, FileAction::Save);
  }
  const std::string_view reich = spieler.Reich.view();
  if (!FolderFree(MapFileName(reich))) return;
  if (!spieler.mapFromFolder && !MayReplace(MapFileName(reich))) return;
  const StorageResult result = SaveMap(world, reich, spieler.spielfeld);
  if (!result.ok()) return ShowFailure(result, FileAction::Save);
  spieler.mapFromFolder = true;
  const std::string written = SourceOfLoad({DataPath(MapFileName(reich))});
  MarkSaved(history, &spieler, written);
  JournalFileSaved(world, history, &spieler, written);
  ForgetRecoveryCopy(Utf8FromCp437(reich) + ".dat");
  const std::string after = AfterSaveText(result);
  StatusLine(7, !after.empty() ? after : "Gespeichert: " + OnScreen(result.file));
}

std::string GiveFirstMap(World& world, History& history, Spieler& spieler) {
  NewSpielfeld(world, spieler.spielfeld);
  spieler.mapFromFolder = false;
  const std::string_view reich = spieler.Reich.view();
  if (const StorageResult refused = RealmRefusal(world, spieler); !refused.ok()) {
    // A realm named like the game's files (made elsewhere) has no map file of its own.
    JournalMapGiven(world, history, spieler, {});
    ShowFailure(refused, FileAction::Load);
    return {};
  }
  const std::string path = DataPath(MapFileName(reich));
  if (!Exists(path)) {
    JournalMapGiven(world, history, spieler, {});
    return {};
  }
  const std::string source = SourceOfLoad({path});
  LoadedMap map;
  const StorageResult result = ReadMap(world.pool, reich, map);
  RingFor(result);
  if (!result.ok()) {
    JournalMapGiven(world, history, spieler, {});
    ShowFailure(result, FileAction::Load, ", Karte leer");
    return {};
  }
  InstallMap(map, spieler.spielfeld);
  spieler.mapFromFolder = true;
  MarkSaved(history, &spieler, source);
  JournalMapGiven(world, history, spieler, source);
  return OnScreen(result.file) + " geladen";
}

namespace {

// A realm with its player's name: "Nordmark (Anna)".
std::string RealmAndPlayer(const Spieler& spieler) {
  std::string text = Utf8FromCp437(spieler.Reich.view());
  if (!spieler.Name.empty()) text += " (" + Utf8FromCp437(spieler.Name.view()) + ")";
  return text;
}

// The map on screen, and the active player when the map is not that player's own.
std::string ShownMapText(const World& world, MapRef shown) {
  std::string text =
      "Karte: " + (shown.owner == nullptr ? std::string("Welt") : RealmAndPlayer(*shown.owner));
  const Spieler* active = world.AktiverSpieler;
  if (active != nullptr && active != shown.owner) {
    text += ", aktiver Spieler: " + RealmAndPlayer(*active);
  }
  return text;
}

// The number of the last closed turn, as the title shows it after every key: asked of the
// folder once, and again after this workbench closed a turn (no other process closes one while
// this one holds the folder); a workbench that only reads asks every time.
int lastTurnShown = -1;
std::string lastTurnFolder;

int LastTurnForTheTitle(bool holding) {
  if (!holding || lastTurnShown < 0 || lastTurnFolder != DataDirectory()) {
    lastTurnShown = LastClosedTurn();
    lastTurnFolder = DataDirectory();
  }
  return lastTurnShown;
}

}  // namespace

std::string TitleText(const World& world, const History& history, MapRef shown) {
  std::string title = "spielleiter – " + GameFolderName();
  const FolderLock lock = LockGameFolder();
  // A game folder without a closed turn knows no turn number.
  if (const int closed = LastTurnForTheTitle(lock.held); closed > 0) {
    title += " – Zug " + std::to_string(closed + 1);
  }
  title += " – " + ShownMapText(world, shown);
  std::vector<std::string> names = UnsavedNames(world, history);
  if (!names.empty()) {
    for (std::string& name : names) name = Utf8FromCp437(name);
    title += " – nicht gespeichert: " + Joined(names);
  }
  // A workbench locked out of its folder keeps saying that it may not save.
  if (!lock.held) {
    title += " – nur lesen: Ordner benutzt von " +
             (lock.other > 0 ? "Prozess " + std::to_string(lock.other) : "anderem Prozess");
  }
  if (const std::string trouble = JournalTrouble(); !trouble.empty()) {
    title += " – " + Utf8FromCp437(trouble);
  }
  return title;
}

namespace {

// Why the turn is not closed while work is unsaved, and what to do first; too many realms to
// name are counted.
std::string SaveFirstText(const World& world, const History& history, const std::string& turn) {
  const std::vector<std::string> unsaved = UnsavedNames(world, history);
  const std::string then = ". Erst speichern, dann " + turn + std::string(" abschließen"_cp);
  std::string whole = "Nicht gespeichert: " + Joined(unsaved) + then;
  if (FitsLine7(whole)) return whole;
  const bool worldToo = IsUnsaved(history, nullptr);
  const std::size_t maps = unsaved.size() - (worldToo ? 1 : 0);
  const std::string counted = std::to_string(maps) + (maps == 1 ? " Karte" : " Karten");
  return "Nicht gespeichert: " + (worldToo ? "Welt und " + counted : counted) + then;
}

}  // namespace

std::string CloseTurnAsked(const World& world, const History& history) {
  const std::string turn = "Zug " + std::to_string(CurrentTurn());
  std::string notClosed = turn + " nicht abgeschlossen";
  if (const StorageResult held = MayWriteIntoGameFolder(turn); !held.ok()) {
    return LockedText(held.otherProcess, notClosed);
  }
  if (AnythingUnsaved(world, history)) return SaveFirstText(world, history, turn);
  if (!HoldsAGame()) {
    return "Kein Spiel im Ordner (QAMObjek.dat fehlt): " + notClosed;
  }
  StatusLine(7, turn + std::string(" abschließen? (J/N)"_cp));
  if (!AskYes()) return notClosed;
  const TurnClosed closed = CloseTurn();
  lastTurnShown = -1;  // the title asks the folder again
  if (!closed.result.ok()) {
    const std::string why = FailureText(closed.result, FileAction::Write);
    const std::string whole = notClosed + ": " + why;
    return FitsLine7(whole) ? whole : why;
  }
  return OnScreen(ClosedTurnText(closed));
}

void ShowUnsavedInTitle(const World& world, const History& history, MapRef shown) {
  static std::string set;
  std::string title = TitleText(world, history, shown);
  if (title == set) return;
  BackendSetTitle(title);
  set = std::move(title);
}

std::vector<std::string> WriteRecoveryCopies(const World& world, const History& history) {
  std::vector<std::string> written;
  // Nothing else can be told while the program ends: what could not be kept goes to standard
  // error.
  const auto kept = [&written](const StorageResult& result, std::string what) {
    if (result.ok()) {
      written.push_back(std::move(what));
    } else {
      std::cerr << "spielleiter: keine Rettungskopie von " << Utf8FromCp437(what) << ": "
                << Utf8FromCp437(FailureText(result, FileAction::Write)) << "\n";
    }
  };
  if (IsUnsaved(history, nullptr)) kept(WriteRecoveryWorld(world), "Welt");
  std::vector<const Spieler*> players;
  for (const Spieler* s = world.SpielerList; s != nullptr; s = s->next) players.push_back(s);
  if (world.AktiverSpieler != nullptr &&
      std::find(players.begin(), players.end(), world.AktiverSpieler) == players.end()) {
    players.push_back(world.AktiverSpieler);
  }
  for (const Spieler* s : players) {
    if (!IsUnsaved(history, s) || !HasSpielfeld(*s) || !RealmRefusal(world, *s).ok()) continue;
    kept(WriteRecoveryMap(world, *s), s->Reich.str());
  }
  std::string folder;
  if (FindKeptFolder(kRecoveryFolder, folder).ok() && !folder.empty()) {
    os::RemoveEmptyFolder(folder);  // only when nothing was written
  }
  return written;
}

void OfferRecoveryCopies(World& world, History& history) {
  StorageResult refused;
  const std::vector<std::string> found = RecoveryCopiesFound(refused);
  if (!refused.ok()) StatusLine(7, FailureText(refused, FileAction::Load));
  if (found.empty()) return;
  StatusLine(7, "Rettungskopie von " + Joined(found) + std::string(" da: zurückholen mit J"_cp));
  if (!AskYes()) {
    StatusLine(7, "Die Rettungskopie bleibt im Ordner " + std::string(kRecoveryFolder));
    return;
  }
  std::vector<std::string> restored;
  if (Exists(RecoveryPath(kRecoveryMap))) {
    LoadedGame game;
    const StorageResult result =
        ReadGameFiles(world.pool, RecoveryPath(kRecoveryMap), RecoveryPath(kRecoveryPlayers), game);
    RingFor(result);
    if (!result.ok()) return ShowFailure(result, FileAction::Load);
    LoadAsStep(world, history, "Rettungskopie der Welt", MapRef{}, game.map, &game.players,
               SourceOfLoad({RecoveryPath(kRecoveryMap), RecoveryPath(kRecoveryPlayers)}));
    restored.emplace_back("Welt");
  } else if (Exists(DataPath(MapFileName(kMasterBase)))) {
    LoadWorldStep(world, history);
  }
  for (const std::string& realm : found) {
    if (realm == "Welt") continue;
    Spieler* spieler = RealmNamed(world, realm);
    if (spieler == nullptr) continue;  // a realm of another player list: it stays in the folder
    if (!HasSpielfeld(*spieler)) {
      NewSpielfeld(world, spieler->spielfeld);
      JournalMapGiven(world, history, *spieler, {});
    }
    LoadedMap map;
    const StorageResult result =
        ReadMapFile(world.pool, RecoveryPath(Utf8FromCp437(realm) + ".dat"), map);
    RingFor(result);
    if (!result.ok()) {
      ShowFailure(result, FileAction::Load);
      continue;
    }
    LoadAsStep(world, history, "Rettungskopie von " + realm, MapRef{spieler}, map, nullptr,
               SourceOfLoad({RecoveryPath(Utf8FromCp437(realm) + ".dat")}));
    restored.push_back(realm);
  }
  StatusLine(7, std::string("Zurückgeholt: "_cp) + Joined(restored) + ", noch nicht gespeichert");
}

}  // namespace sl
