// spielleiter-replay: the whole workbench with the headless screen, driven by a key script.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "modes/main_loop.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "platform/headless/key_script.h"

namespace {

constexpr int kUsageError = 2;

bool ReadAll(const std::string& path, std::string& text) {
  if (path == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return !std::cin.bad();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  text = content.str();
  return true;
}

int Finish(int status, const std::string& screenshotPath, const std::string& logPath);

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Runs the workbench with the headless screen, the keys taken from a key script."};
  std::string dir;
  std::string keysPath;
  std::string screenshotPath;
  std::string logPath;
  app.add_option("--dir", dir, "data directory for every file read or written")
      ->check(CLI::ExistingDirectory);
  app.add_option("--keys", keysPath, "key script (UTF-8); - reads standard input")->required();
  app.add_option("--screenshot", screenshotPath, "the final screen as a 640x480 palette PNG");
  app.add_option("--text-log", logPath, "every text drawn: X, Y, COLOUR, TEXT separated by tabs");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? 0 : kUsageError;
  }

  if (!dir.empty()) sl::SetDataDirectory(dir);

  // Keys from a pipe are read as the program asks for them, a line at a time, so that another
  // program can drive the workbench; a file is read whole and checked before the run.
  struct stat input {};
  if (keysPath == "-" && fstat(STDIN_FILENO, &input) == 0 && !S_ISREG(input.st_mode)) {
    sl::StreamScriptedKeys(STDIN_FILENO);
    return Finish(sl::RunProgram(), screenshotPath, logPath);
  }

  std::string script;
  if (!ReadAll(keysPath, script)) {
    std::fprintf(stderr, "spielleiter-replay: cannot read the key script %s\n", keysPath.c_str());
    return kUsageError;
  }
  std::string error;
  std::vector<std::size_t> closes;
  const auto keys = sl::ParseKeyScript(script, error, &closes);
  if (!keys) {
    std::fprintf(stderr, "spielleiter-replay: %s: %s\n", keysPath.c_str(), error.c_str());
    return kUsageError;
  }
  sl::SetScriptedKeys(*keys, closes);
  return Finish(sl::RunProgram(), screenshotPath, logPath);
}

namespace {

// The screenshot and the text log of the run; a failure to write either is the write error.
int Finish(int status, const std::string& screenshotPath, const std::string& logPath) {
  if (!screenshotPath.empty() && !sl::WriteScreenshot(screenshotPath, sl::ScreenFrame())) {
    std::fprintf(stderr, "spielleiter-replay: cannot write %s\n", screenshotPath.c_str());
    if (status == 0) status = sl::kWriteError;
  }
  if (!logPath.empty()) {
    std::ofstream log(logPath, std::ios::binary);
    log << sl::TextLogAsTsv();
    if (!log) {
      std::fprintf(stderr, "spielleiter-replay: cannot write %s\n", logPath.c_str());
      if (status == 0) status = sl::kWriteError;
    }
  }
  return status;
}

}  // namespace
