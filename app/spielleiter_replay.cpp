// spielleiter-replay: the whole workbench with the headless screen, driven by a key script.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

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

  std::string script;
  if (!ReadAll(keysPath, script)) {
    std::fprintf(stderr, "spielleiter-replay: cannot read the key script %s\n", keysPath.c_str());
    return kUsageError;
  }
  std::string error;
  const auto keys = sl::ParseKeyScript(script, error);
  if (!keys) {
    std::fprintf(stderr, "spielleiter-replay: %s: %s\n", keysPath.c_str(), error.c_str());
    return kUsageError;
  }
  if (!dir.empty()) sl::SetDataDirectory(dir);
  sl::SetScriptedKeys(*keys);

  int status = sl::RunProgram();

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
