// spielleiter-tool: batch work on a game folder (reports, pictures, dumps, tallies, the staleness
// of a realm's map, the soundness of a map file), with the core of the workbench.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>

#include "platform/errors.h"
#include "platform/files.h"
#include "tool/tool.h"

namespace {

constexpr int kUsage = 2;

// The folder of the game: the one given, which must exist, or the current one.
CLI::Option* AddDir(CLI::App& command, std::string& dir) {
  return command.add_option("--dir", dir, "Ordner des Spiels (Vorgabe: der aktuelle)");
}

// What is wrong with the command line, in one line. A first word that names no command is said
// as such: the parser would only say that a command is missing.
std::string UsageProblem(CLI::App& app, int argc, char** argv, const CLI::ParseError& e) {
  if (argc > 1 && argv[1][0] != '-') {
    const std::string first = argv[1];
    const auto named = app.get_subcommands(
        [&first](const CLI::App* command) { return command->get_name() == first; });
    if (named.empty()) return "unbekannter Befehl \"" + first + "\"";
  }
  return e.what();
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"spielleiter-tool: Stapelarbeit an einem Spielordner, mit dem Kern der Werkbank."};
  app.require_subcommand(1, 1);
  std::string dir = ".";
  std::string map = "QAMObjek";
  std::string realm;
  std::string out;
  bool political = false;
  bool allPlayers = false;
  bool json = false;
  bool csv = false;
  int scale = 1;

  CLI::App* reports = app.add_subcommand(
      "reports", "schreibt für jeden Spieler <Reich>.TXT und danach Statisti.txt");
  AddDir(*reports, dir);

  CLI::App* render = app.add_subcommand(
      "render", "zeichnet die Karte einer Kartendatei als PNG, wie die Werkbank sie zeigt");
  AddDir(*render, dir);
  render->add_option("--map", map, "Grundname der Kartendatei (Vorgabe: QAMObjek, der Master)");
  render->add_flag("--political", political, "nach Besitzern gefärbt statt nach Terrain");
  render->add_option("--scale", scale, "ganzzahlige Vergrößerung")->check(CLI::Range(1, 16));
  render->add_flag("--all-players", allPlayers,
                   "ein Bild je Reich aus dessen eigener Karte; OUT ist dann ein Ordner");
  render->add_option("OUT", out, "die PNG-Datei (bei --all-players: der Ordner)")->required();

  CLI::App* dump = app.add_subcommand("dump", "zeigt die Objekte einer Kartendatei als Baum");
  AddDir(*dump, dir);
  dump->add_option("--map", map, "Grundname der Kartendatei (Vorgabe: QAMObjek)");
  dump->add_flag("--json", json, "als JSON");

  CLI::App* stats =
      app.add_subcommand("stats", "die neunzehn Zählungen jedes Spielers, Maximum und Minimum");
  AddDir(*stats, dir);
  stats->add_flag("--csv", csv, "als CSV mit einer Kopfzeile")->required();

  CLI::App* diff =
      app.add_subcommand("diff", "wo die eigene Karte eines Reichs anders zeigt als der Master");
  AddDir(*diff, dir);
  diff->add_option("--realm", realm, "das Reich")->required();

  CLI::App* check = app.add_subcommand("check", "prüft, ob eine Kartendatei ganz ist");
  AddDir(*check, dir);
  check->add_option("--map", map, "Grundname der Kartendatei (Vorgabe: QAMObjek)");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help asked for goes to standard output; wrong usage is one line on standard error, like
    // every other failure.
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(e);
    std::cerr << "spielleiter-tool: " << UsageProblem(app, argc, argv, e)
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
    if (reports->parsed()) return sl::tool::Reports(std::cerr);
    if (render->parsed())
      return sl::tool::Render(map, political, scale, out, allPlayers, std::cerr);
    if (dump->parsed()) return sl::tool::Dump(map, json, std::cout, std::cerr);
    if (stats->parsed()) return sl::tool::Stats(std::cout, std::cerr);
    if (diff->parsed()) return sl::tool::Diff(realm, std::cout, std::cerr);
    if (check->parsed()) return sl::tool::Check(map, std::cout, std::cerr);
  } catch (const sl::FatalError& error) {
    std::cerr << sl::FatalReport(error) << "\n";
    return error.number;
  }
  return kUsage;
}
