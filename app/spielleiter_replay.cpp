// spielleiter-replay: the whole workbench with the headless screen, driven by a key script.
#include <CLI/CLI.hpp>

#include <exception>
#include <filesystem>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "modes/main_loop.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "platform/headless/key_script.h"
#include "platform/os.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "screen/messages.h"
#include "storage/game_folder.h"
#include "tool/problem.h"
#include "tool/tool.h"
#include "tool/usage.h"

namespace {

constexpr std::string_view kRunnerName = "spielleiter-replay";
// A key script longer than this is no script a person or a program would write.
constexpr std::size_t kLongestScript = std::size_t{64} << 20;

int Refused(const std::string& why) {
  return sl::tool::SayProblem(std::cerr, kRunnerName, why, sl::tool::kUnusable);
}

int NotWritten(const std::string& what) {
  return sl::tool::SayProblem(std::cerr, kRunnerName, what + " kann nicht geschrieben werden",
                              sl::kWriteError);
}

// A file of the run that cannot be written: a game file is refused as wrong usage, anything else
// is the write error.
int NotWritten(const sl::StorageResult& result) {
  return sl::tool::SayProblem(std::cerr, kRunnerName,
                              sl::Utf8FromCp437(sl::FailureText(result, sl::FileAction::Write)),
                              sl::tool::FileStatus(result));
}

// The key script of a file (or of standard input redirected from one), checked before the run:
// a regular file of bounded size.
bool ReadScript(const std::string& path, std::string& script, std::string& why) {
  std::vector<std::uint8_t> bytes;
  const std::string shown = path == "-" ? "die Standardeingabe" : path;
  const sl::FileResult read = path == "-" ? sl::ReadWholeStandardInput(bytes, kLongestScript)
                                          : sl::ReadWholeFile(path, bytes, kLongestScript);
  if (read.ok()) {
    script.assign(bytes.begin(), bytes.end());
    return true;
  }
  switch (read.refusal) {
    case sl::FileRefusal::NotAFile:
      why = "Tastenskript " + shown + " ist keine Datei";
      break;
    case sl::FileRefusal::TooLarge:
      why = "Tastenskript " + shown + " ist länger als 64 MiB";
      break;
    default:
      why = "Tastenskript " + shown + " kann nicht gelesen werden (Fehler " +
            std::to_string(read.error) + ")";
      break;
  }
  return false;
}

// The run's files, written beside their targets while it lasts and put in their places when it
// ends: the text log as it was made, and the screenshot of the last screen.
struct RunFiles {
  std::string screenshotPath;
  sl::OutputFile textLog;
};

int Finish(int status, RunFiles& files) {
  const auto failed = [&status](int number) {
    if (status == 0) status = number;
  };
  if (!files.screenshotPath.empty()) {
    const std::string png = sl::ScreenshotAsPng(sl::ScreenFrame());
    if (const sl::StorageResult written =
            sl::WriteWholeFile(files.screenshotPath, png, sl::FileRole::Output);
        !written.ok()) {
      failed(NotWritten(written));
    }
  }
  if (files.textLog.file != nullptr) {
    const bool logged = sl::FinishTextLog() == 0;
    const sl::FileResult finished = sl::FinishOutputFile(files.textLog);
    sl::StorageResult placed = sl::Written({}, files.textLog, finished);
    if (placed.ok()) placed = sl::PutFileInPlace(files.textLog, sl::FileRole::Output);
    placed.file = files.textLog.target;
    if (!logged) {
      failed(NotWritten("das Textprotokoll"));
    } else if (!placed.ok()) {
      failed(NotWritten(placed));
    }
  }
  return status;
}

// What the command line sets.
struct Options {
  std::string dir;
  std::string keysPath;
  std::string screenshotPath;
  std::string logPath;
  bool killAtEnd = false;
};

// The run after the command line: the folder, the text log, the keys, the workbench.
int RunWith(const Options& o) {
  std::error_code ec;
  if (!o.dir.empty() && !std::filesystem::is_directory(sl::NativePath(o.dir), ec)) {
    return Refused("Ordner nicht gefunden: " + o.dir);
  }
  if (!o.dir.empty()) sl::SetDataDirectory(o.dir);
  sl::KillAtEndOfKeys(o.killAtEnd);
  if (const std::string gameFile = sl::GameFileOfStandardOutput(); !gameFile.empty()) {
    return Refused("die Standardausgabe gehört zum Spiel (" + gameFile + "): nichts ausgegeben");
  }
  RunFiles files;
  // Neither file may be a game file: refused before the run, when nothing has changed yet.
  files.screenshotPath = o.screenshotPath;
  if (!o.screenshotPath.empty()) {
    if (const std::string gameFile = sl::GameFileAt(o.screenshotPath); !gameFile.empty()) {
      sl::StorageResult refused = sl::Problem(sl::FileProblem::GameFile, sl::kAccessDenied);
      refused.gameFile = gameFile;
      refused.file = o.screenshotPath;
      return NotWritten(refused);
    }
  }
  // The text log goes into its file as it is made (beside the file's name until the run ends);
  // without one, nothing of it is kept.
  sl::KeepTextLog(false);
  if (!o.logPath.empty()) {
    sl::StorageResult opened = sl::OpenFileToWrite(files.textLog, o.logPath, sl::FileRole::Output);
    opened.file = o.logPath;
    if (!opened.ok()) return NotWritten(opened);
    sl::StartTextLog(files.textLog.file);
  }

  // Keys from a pipe are read as the program asks for them, a line at a time, so that another
  // program can drive the workbench; a file is read whole and checked before the run.
  const sl::FileKind input =
      o.keysPath == "-" ? sl::os::StandardInputKind() : sl::FileKind::Missing;
  if (input != sl::FileKind::Missing && input != sl::FileKind::Regular) {
    sl::StreamScriptedKeys(sl::os::kStandardInput);
    return Finish(sl::RunProgram(), files);
  }
  std::string script;
  std::string why;
  if (!ReadScript(o.keysPath, script, why)) return Refused(why);
  sl::ScriptEvents events;
  const auto keys = sl::ParseKeyScript(script, why, &events);
  if (!keys) return Refused(o.keysPath + ": " + why);
  sl::SetScriptedKeys(*keys, events);
  return Finish(sl::RunProgram(), files);
}

int Run(int argc, char** argv) {
  CLI::App app{
      "spielleiter-replay: die ganze Werkbank mit dem Bildschirm im Speicher, die Tasten aus "
      "einem Tastenskript."};
  app.name("spielleiter-replay");
  sl::tool::SpeakGerman(app);
  sl::tool::AddVersionFlag(app, kRunnerName);
  Options o;
  app.add_option("--dir", o.dir, "Ordner des Spiels (Vorgabe: der aktuelle)")->type_name("ORDNER");
  app.add_option("--keys", o.keysPath, "das Tastenskript (UTF-8); - liest die Standardeingabe")
      ->type_name("DATEI")
      ->required();
  app.add_option("--screenshot", o.screenshotPath, "der letzte Bildschirm als PNG, 640 x 480")
      ->type_name("PNG");
  app.add_option("--text-log", o.logPath, "jeder gezeichnete Text: X, Y, FARBE, TEXT mit Tabs")
      ->type_name("TSV");
  app.add_flag("--kill-at-end", o.killAtEnd,
               "endet nach der letzten Taste wie abgeschossen (SIGKILL): sofort, ohne etwas zu "
               "schreiben, für Proben der Wiederherstellung");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(e);
    return Refused(sl::tool::UsageProblem(app, argc, argv, e) + " (Hilfe mit --help)");
  }
  return RunWith(o);
}

}  // namespace

int main(int argc, char** argv) {
  return sl::tool::RunCommandLine(kRunnerName, argc, argv, Run);
}
