// The kept turns of a game folder: Züge/<Nummer>/ with the game's files of that moment and the
// note Zug.txt that says when it was closed.
#include "turns/turns.h"

#include <algorithm>
#include <cerrno>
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

std::string InFolder(const std::string& folder, std::string_view name) {
  std::string path = folder;
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path.push_back('/');
  path.append(name);
  return path;
}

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
// player file, every realm's map and report, and the statistics.
std::vector<std::string> FilesToKeep() {
  std::vector<std::string> wanted = {"QAMObjek.dat", std::string(kPlayerFileName),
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
    if (Wanted(wanted, name) && os::KindOfEntry(DataPath(name)) == FileKind::Regular) {
      kept.push_back(name);
    }
  }
  std::sort(kept.begin(), kept.end());
  return kept;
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

}  // namespace

std::vector<KeptTurn> KeptTurns() {
  std::vector<KeptTurn> turns;
  const std::string folder = TurnsFolderPath();
  if (os::KindOfEntry(folder) != FileKind::Directory) return turns;
  std::vector<std::string> names;
  if (!os::ListFolder(folder, names)) return turns;
  for (const std::string& name : names) {
    KeptTurn turn;
    if (!TurnNumberOf(name, turn.number)) continue;
    turn.folder = InFolder(folder, name);
    if (os::KindOfEntry(turn.folder) != FileKind::Directory) continue;
    turn.closed = ClosedAt(turn.folder);
    std::vector<std::string> files;
    if (os::ListFolder(turn.folder, files)) {
      for (std::string& file : files) {
        if (file != kTurnNote) turn.files.push_back(std::move(file));
      }
    }
    std::sort(turn.files.begin(), turn.files.end());
    turns.push_back(std::move(turn));
  }
  std::sort(turns.begin(), turns.end(),
            [](const KeptTurn& a, const KeptTurn& b) { return a.number < b.number; });
  return turns;
}

int LastClosedTurn() {
  const std::vector<KeptTurn> turns = KeptTurns();
  return turns.empty() ? 0 : turns.back().number;
}

int CurrentTurn() {
  return LastClosedTurn() + 1;
}

bool FindTurn(int number, KeptTurn& turn) {
  for (KeptTurn& kept : KeptTurns()) {
    if (kept.number == number) {
      turn = std::move(kept);
      return true;
    }
  }
  return false;
}

// The files are gathered in a folder of their own beside the kept turns, under a name no turn
// has, and that folder takes the turn's name last: a turn is there whole or not at all.
TurnClosed CloseTurn() {
  TurnClosed closed;
  closed.turn.number = CurrentTurn();
  std::string turns;
  if (closed.result = KeptFolder(kTurnsFolder, turns); !closed.result.ok()) return closed;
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
  closed.linked = true;
  for (const std::string& name : FilesToKeep()) {
    const std::string target = InFolder(gathering, name);
    std::error_code ec;
    fs::create_hard_link(NativePath(DataPath(name)), NativePath(target), ec);
    if (ec) {
      // A file system without hard links, or one that refuses them: the file is copied.
      closed.linked = false;
      if (const FileResult copied = CopyWholeFile(DataPath(name), target); !copied.ok()) {
        return fail(FromFile(copied, name));
      }
    }
    closed.turn.files.push_back(name);
  }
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
  const std::vector<KeptTurn> turns = KeptTurns();
  for (std::size_t i = 0; i + keep < turns.size(); ++i) {
    std::error_code ec;
    fs::remove_all(NativePath(turns[i].folder), ec);
    if (ec) {
      removed.result =
          Failure(ec.value(), std::string(kTurnsFolder) + "/" + std::to_string(turns[i].number));
      return removed;
    }
    removed.removed.push_back(turns[i].number);
  }
  return removed;
}

}  // namespace sl
