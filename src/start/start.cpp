// The workbench's command line and the game master's own game folder.
#include "start/start.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/errors.h"
#include "platform/os.h"
#include "platform/paths.h"
#include "storage/map_file.h"
#include "storage/player_file.h"
#include "tool/problem.h"
#include "tool/tool.h"
#include "tool/usage.h"

namespace sl::start {

namespace fs = std::filesystem;

namespace {

int Problem(std::ostream& err, const std::string& what, int status) {
  return tool::SayProblem(err, kWorkbenchName, what, status);
}

// A folder holds a game to copy when the world and its players are both there as files: an
// emptied or half-copied folder is no demo game.
bool HoldsAGame(const std::string& folder) {
  const fs::path at = NativePath(folder);
  return os::KindOf(folder) == FileKind::Directory &&
         os::KindOf(Utf8Path(at / (std::string(kMasterBase) + ".dat"))) == FileKind::Regular &&
         os::KindOf(Utf8Path(at / NativePath(kPlayerFileName))) == FileKind::Regular;
}

// Every regular file of the demo folder into the new game folder. A file that cannot be copied
// is named; the others are copied all the same.
void CopyDemoGame(const std::string& executable, const fs::path& folder, std::ostream& err) {
  const std::string demo = DemoFolder(executable);
  std::vector<std::string> names;
  if (demo.empty() || !os::ListFolder(demo, names)) {
    std::string looked;
    for (const std::string& place : DemoFolderPlaces(executable)) {
      looked += (looked.empty() ? "" : " oder ") + place;
    }
    Problem(err, "kein Demospiel gefunden (" + looked + "), der Spielordner bleibt leer", 0);
    return;
  }
  for (const std::string& name : names) {
    const fs::path from = NativePath(demo) / NativePath(name);
    if (os::KindOf(Utf8Path(from)) != FileKind::Regular) continue;
    std::error_code ec;
    // Never over a file: the folder was empty a moment ago, and what came since stays.
    const fs::path to = folder / NativePath(name);
    fs::copy_file(from, to, fs::copy_options::none, ec);
    // The copy is the game master's own game, to be saved over: an installed demo game that is
    // read-only would make it one that the workbench refuses to replace.
    if (!ec) fs::permissions(to, fs::perms::owner_write, fs::perm_options::add, ec);
    if (ec) {
      Problem(err,
              name + " des Demospiels nicht kopiert (Fehler " + std::to_string(ec.value()) + ")",
              0);
    }
  }
}

// The game master's own folder, made with the demo game when it is missing; status is not 0
// when there is none to use.
Start PrepareHome(const std::string& executable, std::ostream& err) {
  Start start;
  const std::string home = os::HomeFolder();
  if (home.empty()) {
#ifdef _WIN32
    start.status =
        Problem(err, "USERPROFILE ist nicht gesetzt: kein eigener Spielordner", tool::kUnusable);
#else
    start.status =
        Problem(err, "HOME ist nicht gesetzt: kein eigener Spielordner", tool::kUnusable);
#endif
    return start;
  }
  const fs::path folder = NativePath(home) / NativePath(kHomeGameFolder);
  const std::string shown = Utf8Path(folder);
  // Only a folder made here gets the demo game: one that exists is the game master's game,
  // used as it is.
  const FileKind kind = os::KindOf(shown);
  if (kind != FileKind::Missing && kind != FileKind::Directory) {
    start.status = Problem(err, shown + " ist kein Ordner", tool::kUnusable);
    return start;
  }
  std::error_code ec;
  const bool made = kind == FileKind::Missing && fs::create_directory(folder, ec);
  if (ec) {
    start.status = Problem(err,
                           "Spielordner " + shown + " kann nicht angelegt werden (Fehler " +
                               std::to_string(ec.value()) + ")",
                           kWriteError);
    return start;
  }
  if (made) CopyDemoGame(executable, folder, err);
  start.openWorkbench = true;
  start.folder = shown;
  return start;
}

}  // namespace

std::vector<std::string> DemoFolderPlaces(const std::string& executable) {
  // Without the program's own path there is no place to look: not the current folder.
  if (executable.empty()) return {};
  const fs::path bin = NativePath(executable).parent_path();
  return {Utf8Path((bin / ".." / "share" / "spielleiter" / "demo").lexically_normal()),
          Utf8Path((bin / NativePath(kArchiveGameFolder)).lexically_normal())};
}

std::string DemoFolder(const std::string& executable) {
  for (const std::string& place : DemoFolderPlaces(executable)) {
    if (HoldsAGame(place)) return place;
  }
  return {};
}

Start PrepareStart(int argc, char** argv, const std::string& executable, std::ostream& out,
                   std::ostream& err) {
  CLI::App app{"spielleiter: die Werkbank der Spielleitung, im Fenster, nur mit der Tastatur.",
               std::string(kWorkbenchName)};
  tool::SpeakGerman(app);
  tool::AddVersionFlag(app, kWorkbenchName);
  std::string dir;
  bool home = false;
  CLI::Option* dirOption = app.add_option("--dir", dir, "Ordner des Spiels (Vorgabe: der aktuelle)")
                               ->type_name("ORDNER");
#ifdef _WIN32
  const char* homeHelp =
      "der eigene Spielordner %USERPROFILE%\\spielleiter; fehlt er, wird er "
      "angelegt und bekommt das Demospiel";
#else
  const char* homeHelp =
      "der eigene Spielordner ~/spielleiter; fehlt er, wird er angelegt und "
      "bekommt das Demospiel";
#endif
  app.add_flag("--home", home, homeHelp);
  Start start;
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
      start.status = app.exit(e, out, err);
      return start;
    }
    start.status = Problem(err, tool::UsageProblem(app, argc, argv, e) + " (Hilfe mit --help)",
                           tool::kUnusable);
    return start;
  }
  if (home && dirOption->count() > 0) {
    start.status =
        Problem(err, "--dir und --home gehen nicht zusammen (Hilfe mit --help)", tool::kUnusable);
    return start;
  }
  if (home) return PrepareHome(executable, err);
  if (!dir.empty()) {
    std::error_code ec;
    if (!fs::is_directory(NativePath(dir), ec)) {
      start.status = Problem(err, "Ordner nicht gefunden: " + dir, tool::kUnusable);
      return start;
    }
    start.folder = dir;
  }
  start.openWorkbench = true;
  return start;
}

}  // namespace sl::start
