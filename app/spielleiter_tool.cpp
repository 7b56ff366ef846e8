// spielleiter-tool: batch work on a game folder (reports, pictures, dumps, tallies, the staleness
// of a realm's map, the soundness of a map file), with the core of the workbench.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>

#include "platform/errors.h"
#include "platform/files.h"
#include "storage/map_file.h"
#include "tool/tool.h"
#include "tool/usage.h"

namespace {

constexpr int kUsage = 2;

// The folder of the game: the one given, which must exist, or the current one.
CLI::Option* AddDir(CLI::App& command, std::string& dir) {
  return command.add_option("--dir", dir, "Ordner des Spiels (Vorgabe: der aktuelle)")
      ->type_name("ORDNER");
}

// The map file to read, by its base name.
CLI::Option* AddMap(CLI::App& command, std::string& map, const std::string& description) {
  return command.add_option("--map", map, description)->type_name("NAME");
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"spielleiter-tool: Stapelarbeit an einem Spielordner, mit dem Kern der Werkbank.",
               "spielleiter-tool"};
  sl::tool::SpeakGerman(app);
  app.require_subcommand(1, 1);
  std::string dir = ".";
  std::string map(sl::kMasterBase);
  std::string realm;
  std::string out;
  bool political = false;
  bool allPlayers = false;
  bool json = false;
  bool csv = false;
  bool strict = false;
  int scale = 1;

  CLI::App* reports = sl::tool::AddCommand(
      app, "reports", "schreibt für jeden Spieler <Reich>.TXT und danach Statisti.txt");
  AddDir(*reports, dir);

  CLI::App* render = sl::tool::AddCommand(
      app, "render", "zeichnet die Karte einer Kartendatei als PNG, wie die Werkbank sie zeigt");
  AddDir(*render, dir);
  AddMap(*render, map, "Grundname der Kartendatei (Vorgabe: QAMObjek, der Master)");
  render->add_flag("--political", political, "nach Besitzern gefärbt statt nach Terrain");
  render->add_option("--scale", scale, "ganzzahlige Vergrößerung, 1 bis 16 (Vorgabe: 1)")
      ->type_name("ZAHL")
      ->check(sl::tool::WholeNumber(1, 16));
  render->add_flag("--all-players", allPlayers,
                   "ein Bild je Reich aus dessen eigener Karte; ZIEL ist dann ein Ordner");
  render->add_option("ZIEL", out, "die PNG-Datei (bei --all-players: der Ordner)")
      ->type_name("PFAD")
      ->required();

  CLI::App* dump =
      sl::tool::AddCommand(app, "dump", "zeigt die Objekte einer Kartendatei als Baum");
  AddDir(*dump, dir);
  AddMap(*dump, map, "Grundname der Kartendatei (Vorgabe: QAMObjek)");
  dump->add_flag("--json", json, "als JSON");

  CLI::App* stats = sl::tool::AddCommand(
      app, "stats", "die Statistik, wie die Werkbank sie zeigt und in Statisti.txt schreibt");
  AddDir(*stats, dir);
  stats->add_flag("--csv", csv,
                  "stattdessen die neunzehn Zählungen jedes Spielers, Maximum und Minimum als "
                  "CSV mit einer Kopfzeile");

  CLI::App* diff = sl::tool::AddCommand(
      app, "diff", "wo die eigene Karte eines Reichs anders zeigt als der Master");
  AddDir(*diff, dir);
  diff->add_option("--realm", realm, "das Reich")->type_name("REICH")->required();

  CLI::App* check = sl::tool::AddCommand(app, "check", "prüft, ob eine Kartendatei ganz ist");
  AddDir(*check, dir);
  AddMap(*check, map, "Grundname der Kartendatei (Vorgabe: QAMObjek)");
  check->add_flag("--strict", strict, "zählt auch Hinweise als Mängel (dann Status 1)");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help asked for goes to standard output; wrong usage is one line on standard error, like
    // every other failure.
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(e);
    std::cerr << "spielleiter-tool: " << sl::tool::UsageProblem(app, argc, argv, e)
              << " (Hilfe mit --help)\n";
    return kUsage;
  }

  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    std::cerr << "spielleiter-tool: Ordner nicht gefunden: " << dir << "\n";
    return sl::kPathNotFound;
  }
  sl::SetDataDirectory(dir);
  try {
    if (reports->parsed()) return sl::tool::Reports(std::cout, std::cerr);
    if (render->parsed())
      return sl::tool::Render(map, political, scale, out, allPlayers, std::cout, std::cerr);
    if (dump->parsed()) return sl::tool::Dump(map, json, std::cout, std::cerr);
    if (stats->parsed()) return sl::tool::Stats(csv, std::cout, std::cerr);
    if (diff->parsed()) return sl::tool::Diff(realm, std::cout, std::cerr);
    if (check->parsed()) return sl::tool::Check(map, strict, std::cout, std::cerr);
  } catch (const sl::FatalError& error) {
    std::cerr << sl::FatalReport(error) << "\n";
    return error.number;
  }
  return kUsage;
}
