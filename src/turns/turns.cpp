// The kept turns of a game folder: Züge/<Nummer>/ with the game's files of that moment and the
// note Zug.txt that says when it was closed.
#include "turns/turns.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/os.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "reports/statistics.h"
#include "storage/map_file.h"
#include "storage/player_file.h"

namespace sl {

namespace {

namespace fs = std::filesystem;

// The note in each kept turn: its number and when it was closed, in two lines.
constexpr std::string_view kTurnNote = "Zug.txt";
constexpr std::string_view kClosedPrefix = "abgeschlossen: ";
// A turn's number has at most this many digits: no game lasts a million turns.
constexpr std::size_t kMostDigits = 6;
// The Master's map, without which a folder holds no game.
constexpr std::string_view kMasterMapFile = "QAMObjek.dat";

std::string TurnsFolderPath() {
  return DataPath(kTurnsFolder);
}

// The number a folder of Züge/ is named by: digits alone, without a leading 0.
bool TurnNumberOf(std::string_view name, int& number) {
  if (name.empty() || name.size() > kMostDigits || name.front() == '0') return false;
  number = 0;
  for (const char c : name) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  return true;
}

std::string ClosedAt(const std::string& folder) {
  std::vector<std::uint8_t> bytes;
  constexpr std::size_t kLongestNote = 4096;
  if (!ReadWholeFile(InFolder(folder, kTurnNote), bytes, kLongestNote).ok()) return {};
  const std::string text(bytes.begin(), bytes.end());
  const std::size_t at = text.find(kClosedPrefix);
  if (at == std::string::npos) return {};
  const std::size_t from = at + kClosedPrefix.size();
  const std::size_t end = text.find_first_of("\r\n", from);
  return text.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

std::string Now() {
  const std::tm local = os::LocalTime(std::time(nullptr));
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

bool Wanted(const std::vector<std::string>& wanted, const std::string& name) {
  return std::any_of(wanted.begin(), wanted.end(),
                     [&name](const std::string& w) { return SameButForCase(w, name); });
}

// The game's files a turn keeps, by the names the game folder has them under: the map, the
// player file, every realm's map and report, and the statistics. A file of the game may be a
// symbolic link to where the game master keeps it: the turn keeps the file it names.
std::vector<std::string> FilesToKeep() {
  std::vector<std::string> wanted = {std::string(kMasterMapFile), std::string(kPlayerFileName),
                                     std::string(kStatisticsFileName)};
  for (const std::string& reich : RealmsInPlayerFile(DataPath(kPlayerFileName))) {
    if (!UsableAsBaseName(reich)) continue;
    wanted.push_back(Utf8FromCp437(reich) + ".dat");
    wanted.push_back(Utf8FromCp437(reich) + ".TXT");
  }
  std::vector<std::string> names;
  std::vector<std::string> kept;
  const std::string folder = DataDirectory().empty() ? std::string(".") : DataDirectory();
  if (!os::ListFolder(folder, names)) return kept;
  for (const std::string& name : names) {
    if (Wanted(wanted, name) && os::KindOf(DataPath(name)) == FileKind::Regular) {
      kept.push_back(name);
    }
  }
  std::sort(kept.begin(), kept.end());
  return kept;
}

// The numbered folders of Züge/ (whole turns: a turn is gathered under another name), by
// number, without reading their notes.
std::vector<int> TurnNumbers(const std::string& folder) {
  std::vector<int> numbers;
  if (os::KindOfEntry(folder) != FileKind::Directory) return numbers;
  std::vector<std::string> names;
  if (!os::ListFolder(folder, names)) return numbers;
  for (const std::string& name : names) {
    int number = 0;
    if (TurnNumberOf(name, number) &&
        os::KindOfEntry(InFolder(folder, name)) == FileKind::Directory) {
      numbers.push_back(number);
    }
  }
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

bool HasTheMap(const std::vector<std::string>& files) {
  return std::any_of(files.begin(), files.end(),
                     [](const std::string& name) { return SameButForCase(name, kMasterMapFile); });
}

// A file of the game as the turn keeps it: a hard link to it where the file system has them
// (it costs no room, and a save replaces the game's file rather than writing into it, so the
// link keeps the old one), else a copy written whole. Whether it was linked.
bool KeepFile(const std::string& file, const std::string& target, FileResult& copied) {
  std::error_code ec;
  fs::create_hard_link(NativePath(os::FileBehindLinks(file)), NativePath(target), ec);
  if (!ec) return true;
  // A file system without hard links, one that refuses them, or a game file linked to another
  // one: the file is copied.
  copied = CopyWholeFile(file, target);
  return false;
}

StorageResult Failure(int error, std::string file) {
  StorageResult failed = Problem(FileProblem::Failed, error);
  failed.file = std::move(file);
  return failed;
}

void RemoveWhole(const std::string& folder) {
  std::error_code ec;
  fs::remove_all(NativePath(folder), ec);
}

// The process that left a folder of Züge/ behind: a turn being gathered
// (".<Nummer>-<Prozess>.neu") or being removed (".<Nummer>-<Prozess>.weg").
bool LeftBehindBy(std::string_view name, long& process) {
  if (name.size() < 8 || name.front() != '.') return false;
  const std::string_view kind = name.substr(name.size() - 4);
  if (kind != ".neu" && kind != ".weg") return false;
  const std::string_view middle = name.substr(1, name.size() - 5);
  const std::size_t dash = middle.find('-');
  if (dash == std::string_view::npos || !IsDigits(middle.substr(0, dash))) return false;
  const std::string_view digits = middle.substr(dash + 1);
  if (!IsDigits(digits)) return false;
  const char* const last = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), last, process);
  return error == std::errc{} && stop == last;
}

// What a close or a removal cut short left in Züge/ goes once its process has ended: no turn
// counts it, and it would keep its files' room for ever.
void RemoveLeftBehind(const std::string& folder) {
  std::vector<std::string> names;
  if (!os::ListFolder(folder, names)) return;
  for (const std::string& name : names) {
    long process = 0;
    if (!LeftBehindBy(name, process) || process == os::ProcessId() || os::ProcessAlive(process)) {
      continue;
    }
    RemoveWhole(InFolder(folder, name));
  }
}

// The turn a name of Züge/ names, its note and its files read; whether it is one.
bool ReadKeptTurn(const std::string& folder, const std::string& name, KeptTurn& turn) {
  if (!TurnNumberOf(name, turn.number)) return false;
  turn.folder = InFolder(folder, name);
  if (os::KindOfEntry(turn.folder) != FileKind::Directory) return false;
  turn.closed = ClosedAt(turn.folder);
  std::vector<std::string> files;
  if (os::ListFolder(turn.folder, files)) {
    for (std::string& file : files) {
      if (file != kTurnNote) turn.files.push_back(std::move(file));
    }
  }
  std::sort(turn.files.begin(), turn.files.end());
  return true;
}

}  // namespace

std::vector<KeptTurn> KeptTurns() {
  std::vector<KeptTurn> turns;
  const std::string folder = TurnsFolderPath();
  if (os::KindOfEntry(folder) != FileKind::Directory) return turns;
  std::vector<std::string> names;
  if (!os::ListFolder(folder, names)) return turns;
  for (const std::string& name : names) {
    KeptTurn turn;
    if (ReadKeptTurn(folder, name, turn)) turns.push_back(std::move(turn));
  }
  std::sort(turns.begin(), turns.end(),
            [](const KeptTurn& a, const KeptTurn& b) { return a.number < b.number; });
  return turns;
}

// The window title asks after every key: only the names of Züge/ are read.
int LastClosedTurn() {
  const std::vector<int> numbers = TurnNumbers(TurnsFolderPath());
  return numbers.empty() ? 0 : numbers.back();
}

bool HoldsAGame() {
  return HasTheMap(FilesToKeep());
}

int CurrentTurn() {
  return LastClosedTurn() + 1;
}

// Only the turn asked for is read: its folder has the number's own name.
bool FindTurn(int number, KeptTurn& turn) {
  if (number <= 0) return false;
  const std::string folder = TurnsFolderPath();
  if (os::KindOfEntry(folder) != FileKind::Directory) return false;
  KeptTurn found;
  if (!ReadKeptTurn(folder, std::to_string(number), found)) return false;
  turn = std::move(found);
  return true;
}

// The files are gathered in a folder of their own beside the kept turns, under a name no turn
// has, and that folder takes the turn's name last: a turn is there whole or not at all.
TurnClosed CloseTurn() {
  TurnClosed closed;
  closed.turn.number = CurrentTurn();
  const std::vector<std::string> files = FilesToKeep();
  if (!HasTheMap(files)) {
    closed.result = Problem(FileProblem::Failed, kFileNotFound);
    closed.result.file = std::string(kMasterMapFile);
    return closed;
  }
  std::string turns;
  if (closed.result = KeptFolder(kTurnsFolder, turns); !closed.result.ok()) return closed;
  RemoveLeftBehind(turns);
  const std::string number = std::to_string(closed.turn.number);
  const std::string gathering =
      InFolder(turns, "." + number + "-" + std::to_string(os::ProcessId()) + ".neu");
  RemoveWhole(gathering);
  if (!os::MakeFolder(gathering)) {
    closed.result = Failure(kWriteError, std::string(kTurnsFolder) + "/" + number);
    return closed;
  }
  const auto fail = [&closed, &gathering](StorageResult why) {
    RemoveWhole(gathering);
    closed.result = std::move(why);
    return closed;
  };
  for (const std::string& name : files) {
    FileResult copied;
    if (!KeepFile(DataPath(name), InFolder(gathering, name), copied)) {
      if (!copied.ok()) return fail(FromFile(copied, name));
      ++closed.copied;
    }
    closed.turn.files.push_back(name);
  }
  closed.linked = closed.copied == 0;
  closed.turn.closed = Now();
  const std::string note =
      "Zug " + number + "\r\n" + std::string(kClosedPrefix) + closed.turn.closed + "\r\n";
  if (StorageResult written =
          WriteWholeFile(InFolder(gathering, kTurnNote), note, FileRole::KeptCopy);
      !written.ok()) {
    return fail(std::move(written));
  }
  if (!os::FlushFolder(gathering)) return fail(Failure(kWriteError, std::string(kTurnNote)));
  closed.turn.folder = InFolder(turns, number);
  std::error_code ec;
  fs::rename(NativePath(gathering), NativePath(closed.turn.folder), ec);
  if (ec) return fail(Failure(ec.value() != 0 ? ec.value() : kWriteError, number));
  (void)os::FlushFolder(turns);
  return closed;
}

TurnsRemoved KeepLastTurns(std::size_t keep) {
  TurnsRemoved removed;
  const std::string folder = TurnsFolderPath();
  if (os::KindOfEntry(folder) == FileKind::Directory) RemoveLeftBehind(folder);
  const std::vector<int> numbers = TurnNumbers(folder);
  for (std::size_t i = 0; i + keep < numbers.size(); ++i) {
    const std::string number = std::to_string(numbers[i]);
    const std::string going =
        InFolder(folder, "." + number + "-" + std::to_string(os::ProcessId()) + ".weg");
    RemoveWhole(going);
    std::error_code ec;
    fs::rename(NativePath(InFolder(folder, number)), NativePath(going), ec);
    if (ec) {
      removed.result = Failure(ec.value() != 0 ? ec.value() : kWriteError,
                               std::string(kTurnsFolder) + "/" + number);
      return removed;
    }
    // No longer a turn: what of it a removal cut short leaves is a leftover, not a turn.
    RemoveWhole(going);
    removed.removed.push_back(numbers[i]);
  }
  return removed;
}

std::string ClosedTurnText(const TurnClosed& closed) {
  const std::size_t files = closed.turn.files.size();
  const std::size_t linked = files - closed.copied;
  std::string how;
  if (closed.copied == 0) {
    how = "verlinkt";
  } else if (linked == 0) {
    how = "kopiert";
  } else {
    how = std::to_string(linked) + " verlinkt, " + std::to_string(closed.copied) + " kopiert";
  }
  const std::string number = std::to_string(closed.turn.number);
  return "Zug " + number + " abgeschlossen: " + std::to_string(files) +
         (files == 1 ? " Datei in " : " Dateien in ") + std::string(kTurnsFolder) + "/" + number +
         ", " + how;
}

std::string RemovedTurnsText(const TurnsRemoved& removed) {
  if (removed.removed.empty()) return "nichts zu entfernen";
  std::string text = "entfernt: ";
  for (std::size_t i = 0; i < removed.removed.size(); ++i) {
    text += (i == 0 ? "Zug " : ", Zug ") + std::to_string(removed.removed[i]);
  }
  return text;
}

}  // namespace sl
