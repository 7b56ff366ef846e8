// spielleiter-tool: batch work on a game folder (reports, pictures, dumps, tallies, the staleness
// of a realm's map, the soundness of a map file and of the journal, the kept turns and the
// changes since a turn), with the core of the workbench.
#include <CLI/CLI.hpp>

#include <exception>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <string>

#include "pages/html.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/os.h"
#include "platform/paths.h"
#include "storage/game_folder.h"
#include "storage/map_file.h"
#include "tool/problem.h"
#include "tool/tool.h"
#include "tool/usage.h"

namespace {

using sl::tool::kToolName;

// What the command line sets.
struct Options {
  // A present folder, so the directory check in Run holds without --dir too.
  std::string dir = ".";
  // Shared by render, dump and check. One run names a single command, so they cannot overwrite
  // each other's value.
  std::string map{sl::kMasterBase};
  // Filled by diff, where it is required, or by änderungen, where it may be left out. RunCommand
  // asks the option's count there, not this string.
  std::string realm;
  // The target of render or publish: a PNG file for one map, a folder for render --all-players and
  // for publish.
  std::string out;
  std::string utf8;  // reports --utf8: the folder of the copies
  std::string date;
  bool statistics = false;
  bool political = false;
  bool allPlayers = false;
  bool json = false;
  bool csv = false;
  bool strict = false;
  bool steps = false;
  int scale = 1;
  // The 0 never reaches TidyTurns: the option's check refuses it, and without the option
  // RunCommand does not take that path.
  std::size_t keepTurns = 0;  // zug --aufräumen: the number of turns that stay
  int since = 0;              // änderungen --seit: the turn, 0 for the last closed
  // Set by render's --labels, --legend and --crop and handed to Render as one value.
  sl::tool::PictureParts parts;
};

// The commands, one of which the command line names.
struct Commands {
  // These point to parts of the CLI::App they were added to and own nothing, so they are of use
  // only while that app lives.
  CLI::App* reports = nullptr;
  CLI::App* render = nullptr;
  CLI::App* dump = nullptr;
  CLI::App* stats = nullptr;
  CLI::App* diff = nullptr;
  CLI::App* check = nullptr;
  CLI::App* publish = nullptr;
  CLI::App* journal = nullptr;
  CLI::App* zug = nullptr;
  // An option, not a command: its count decides whether zug tidies or closes a turn.
  CLI::Option* tidy = nullptr;  // zug --aufräumen
  CLI::App* changes = nullptr;
};

// The folder of the game: the one given, which must exist, or the current one.
CLI::Option* AddDir(CLI::App& command, std::string& dir) {
  // The option keeps a reference to dir and writes it during the parse, so the string must outlive
  // the parse. If --dir is not given, the default stays.
  return command.add_option("--dir", dir, "Ordner des Spiels (Vorgabe: der aktuelle)")
      ->type_name("ORDNER");
}

// The map file to read, by its base name.
CLI::Option* AddMap(CLI::App& command, std::string& map, const std::string& description) {
  return command.add_option("--map", map, description)->type_name("NAME");
}

// Ties render's options to o. Nothing is drawn here; RunCommand reads the values after the parse.
CLI::App* AddRender(CLI::App& app, Options& o) {
  CLI::App* render = sl::tool::AddCommand(
      app, "render", "zeichnet die Karte einer Kartendatei als PNG, wie die Werkbank sie zeigt");
  AddDir(*render, o.dir);
  AddMap(*render, o.map, "Grundname der Kartendatei (Vorgabe: QAMObjek, der Master)");
  render->add_flag("--political", o.political, "nach Besitzern gefärbt statt nach Terrain");
  // 0 or 17 already fails in the parse and ends as wrong usage, so Render gets a scale from 1 to
  // 16. The default of 1 does not pass through the check.
  render->add_option("--scale", o.scale, "ganzzahlige Vergrößerung, 1 bis 16 (Vorgabe: 1)")
      ->type_name("ZAHL")
      ->check(sl::tool::WholeNumber(1, 16));
  render->add_flag("--all-players", o.allPlayers,
                   "ein Bild je Reich aus dessen eigener Karte; ZIEL ist dann ein Ordner");
  render->add_flag("--labels", o.parts.labels,
                   "Positionen am Rand, wie das Infofeld sie schreibt: Spalten (A bis QQ) oben "
                   "und unten, Zeilen (1 bis 25) links und rechts");
  render->add_flag("--legend", o.parts.legend,
                   "darunter, was die Farben und die Zeichen der Truppen und Gebäude bedeuten");
  render->add_flag("--crop", o.parts.crop, "nur der Teil, den die Karte kennt, und ein Feld Rand");
  // A name without dashes makes this a positional argument.
  render->add_option("ZIEL", o.out, "die PNG-Datei (bei --all-players: der Ordner)")
      ->type_name("PFAD")
      ->required();
  return render;
}

CLI::App* AddPublish(CLI::App& app, Options& o) {
  CLI::App* publish = sl::tool::AddCommand(
      app, "publish",
      "schreibt für jedes Reich mit Karte eine HTML-Seite <Reich>.html (Karte, Legende, "
      "Auswertung), für jedes Reich die Auswertung als <Reich>.txt in UTF-8 und index.html");
  AddDir(*publish, o.dir);
  publish->add_option("--date", o.date, "das Datum im Titel der Seiten (Vorgabe: heute)")
      ->type_name("JJJJ-MM-TT")
      ->check(CLI::Validator(
          [](const std::string& text) {
            // For CLI11 an empty result accepts the value and any other text is the error message.
            // The parsed date is used only for this test; o.date keeps the text as typed.
            return sl::pages::ParseDate(text) ? std::string() : "kein Datum JJJJ-MM-TT: " + text;
          },
          ""));
  publish->add_flag("--statistics", o.statistics,
                    "dazu die Statistik als Statisti.html, für die Spielleitung");
  publish->add_option("ZIEL", o.out, "der Ordner der Seiten")->type_name("ORDNER")->required();
  return publish;
}

// Returns the command and, through tidy, its --aufräumen option, which RunCommand needs to tell
// the two uses of zug apart.
CLI::App* AddZug(CLI::App& app, Options& o, CLI::Option*& tidy) {
  CLI::App* zug = sl::tool::AddCommand(
      app, "zug",
      "schließt den laufenden Zug ab: die Dateien des Spiels bleiben, wie sie jetzt sind, in "
      "Züge/<Nummer> (verlinkt, wo das Dateisystem es kann, sonst kopiert)");
  AddDir(*zug, o.dir);
  // With its ASCII spelling too, for a keyboard without "ä".
  tidy =
      zug->add_option("--aufräumen,--aufraeumen", o.keepTurns,
                      "stattdessen nur aufräumen: die letzten K abgeschlossenen Züge bleiben, die "
                      "älteren werden entfernt; kein Zug wird abgeschlossen");
  tidy->type_name("K")->check(CLI::Validator(
      [](const std::string& text) -> std::string {
        // The check sees the typed text before it becomes a number. "-1", "+3" and "1.5" each hold
        // a character that is no digit and are refused, so no sign reaches the unsigned keepTurns.
        if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
          return text + " ist keine ganze Zahl";
        }
        // Only digits are left here, so finding none but '0' means the value is zero: "0" and
        // "000" are refused, "10" and "007" pass. Without this, --aufräumen 0 would ask TidyTurns
        // to keep no turn at all.
        if (text.find_first_not_of('0') == std::string::npos) {
          return "mindestens 1 Zug bleibt, nicht " + text;
        }
        // An empty message accepts the text.
        return {};
      },
      ""));
  return zug;
}

// Adds every command to app and ties its options to o. Both must stay in place until the parse is
// over and RunCommand has read them.
Commands DefineCommands(CLI::App& app, Options& o) {
  Commands c;
  c.reports = sl::tool::AddCommand(
      app, "reports", "schreibt für jeden Spieler <Reich>.TXT und danach Statisti.txt");
  AddDir(*c.reports, o.dir);
  // RunCommand chooses between the two kinds of report by whether this option was given, not by
  // what its folder is called.
  c.reports
      ->add_option("--utf8", o.utf8,
                   "stattdessen in den Ordner ZIEL, nicht den des Spiels: jedes <Reich>.txt und "
                   "Statisti.txt in UTF-8 mit BOM und CR LF, für jeden Editor")
      ->type_name("ZIEL");

  c.render = AddRender(app, o);

  c.dump = sl::tool::AddCommand(app, "dump", "zeigt die Objekte einer Kartendatei als Baum");
  AddDir(*c.dump, o.dir);
  AddMap(*c.dump, o.map, "Grundname der Kartendatei (Vorgabe: QAMObjek)");
  c.dump->add_flag("--json", o.json, "als JSON");

  c.stats = sl::tool::AddCommand(
      app, "stats", "die Statistik, wie die Werkbank sie zeigt und in Statisti.txt schreibt");
  AddDir(*c.stats, o.dir);
  c.stats->add_flag("--csv", o.csv,
                    "stattdessen die neunzehn Zählungen jedes Spielers, Maximum und Minimum als "
                    "CSV mit einer Kopfzeile");

  c.diff = sl::tool::AddCommand(app, "diff",
                                "wo die eigene Karte eines Reichs anders zeigt als der Master");
  AddDir(*c.diff, o.dir);
  // Required, so Diff is not reached without a realm on the command line.
  c.diff->add_option("--realm", o.realm, "das Reich")->type_name("REICH")->required();

  c.check = sl::tool::AddCommand(
      app, "check", "prüft, ob eine Kartendatei ganz ist, und das Journal des Ordners");
  AddDir(*c.check, o.dir);
  AddMap(*c.check, o.map, "Grundname der Kartendatei (Vorgabe: QAMObjek)");
  c.check->add_flag("--strict", o.strict, "zählt auch Hinweise als Mängel (dann Status 1)");

  c.journal = sl::tool::AddCommand(
      app, "journal", "listet die Sitzungen im Journal: wann, wovon, wie viel ungespeichert");
  AddDir(*c.journal, o.dir);
  c.journal->add_flag("--json", o.json, "als JSON");
  c.journal->add_flag("--steps", o.steps, "auch jeder Eintrag mit seiner Beschreibung");

  c.publish = AddPublish(app, o);
  c.zug = AddZug(app, o, c.tidy);

  // The command's name has an umlaut; it is also known by its spelling in ASCII.
  c.changes = sl::tool::AddCommand(
      app, "änderungen",
      "was sich seit einem abgeschlossenen Zug an der Welt geändert hat, Feld für Feld");
  // Either spelling sets parsed() on the same CLI::App, so RunCommand needs only one branch.
  c.changes->alias("aenderungen");
  AddDir(*c.changes, o.dir);
  // The check starts at 1, so the 0 that stands for the last closed turn can come only from
  // leaving the option out.
  c.changes
      ->add_option("--seit", o.since, "der Zug, seit dem (Vorgabe: der zuletzt abgeschlossene)")
      ->type_name("ZUG")
      ->check(sl::tool::WholeNumber(1, 999999));
  c.changes
      ->add_option("--realm", o.realm,
                   "nur was das Reich auf seiner eigenen Karte sieht, wie es das sieht")
      ->type_name("REICH");
  c.changes->add_flag("--json", o.json, "als JSON");
  return c;
}

// Runs the command that was parsed and returns its exit status. Run allows exactly one, so the
// order of the branches does not matter. The flags become the enums of the tool's functions here;
// a new command needs its branch here as well as its entry in DefineCommands.
int RunCommand(const Commands& c, const Options& o) {
  using namespace sl::tool;
  if (c.reports->parsed()) {
    if (c.reports->count("--utf8") > 0) return TextCopies(o.utf8, std::cout, std::cerr);
    return Reports(std::cout, std::cerr);
  }
  if (c.render->parsed()) {
    return Render(o.map, o.political ? MapColours::Political : MapColours::Terrain, o.scale, o.out,
                  o.allPlayers ? Pictures::EveryRealm : Pictures::OneMap, o.parts, std::cout,
                  std::cerr);
  }
  if (c.dump->parsed()) {
    return Dump(o.map, o.json ? DumpFormat::Json : DumpFormat::Tree, std::cout, std::cerr);
  }
  if (c.stats->parsed()) {
    return Stats(o.csv ? StatsFormat::Csv : StatsFormat::Lines, std::cout, std::cerr);
  }
  if (c.diff->parsed()) return Diff(o.realm, std::cout, std::cerr);
  if (c.check->parsed()) {
    return Check(o.map, o.strict ? Strictness::NotesAreDefects : Strictness::NotesAllowed,
                 std::cout, std::cerr);
  }
  if (c.journal->parsed()) return Journal(o.json, o.steps, std::cout, std::cerr);
  if (c.changes->parsed()) {
    // Leaving out --realm gives nullopt, while a realm that was typed is passed on even if its
    // text is empty. Passing o.realm alone would blur the two.
    const std::optional<std::string> realm =
        c.changes->count("--realm") > 0 ? std::optional<std::string>(o.realm) : std::nullopt;
    return ListChanges(o.since, realm, o.json, std::cout, std::cerr);
  }
  if (c.publish->parsed()) return Publish(o.out, o.date, o.statistics, std::cout, std::cerr);
  if (c.zug->parsed()) {
    // With --aufräumen the running turn is not closed: this returns before Zug is called.
    if (c.tidy->count() > 0) return TidyTurns(o.keepTurns, std::cout, std::cerr);
    return Zug(std::cout, std::cerr);
  }
  // Reached only if a command was defined but has no branch above, since the parse fails when none
  // is named.
  return kUnusable;
}

// Parses, settles the folder, guards standard output and only then runs the command, so a refusal
// on the way comes before any command has begun its work.
int Run(int argc, char** argv) {
  CLI::App app{"spielleiter-tool: Stapelarbeit an einem Spielordner, mit dem Kern der Werkbank.",
               std::string(kToolName)};
  sl::tool::SpeakGerman(app);
  sl::tool::AddVersionFlag(app, kToolName);
  // At least one and at most one: naming no command is a parse error, handled below like other
  // wrong usage.
  app.require_subcommand(1, 1);
  // Declared before the parse and kept to the end of Run, because the options write into it by
  // reference.
  Options options;
  const Commands commands = DefineCommands(app, options);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help asked for goes to standard output; wrong usage is one line on standard error, like
    // every other failure.
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(e);
    return sl::tool::SayProblem(std::cerr, kToolName,
                                sl::tool::UsageProblem(app, argc, argv, e) + " (Hilfe mit --help)",
                                sl::tool::kUnusable);
  }
  // With an error code is_directory does not throw: a path that cannot be examined gives false and
  // is reported as not found, just like a missing folder or a plain file.
  std::error_code ec;
  if (!std::filesystem::is_directory(sl::NativePath(options.dir), ec)) {
    return sl::tool::SayProblem(std::cerr, kToolName, "Ordner nicht gefunden: " + options.dir,
                                sl::kPathNotFound);
  }
  // The commands are not handed the folder as an argument, so it has to be set before RunCommand.
  sl::SetDataDirectory(options.dir);
  // Redirected into a game file, the output would take its place.
  if (const std::string gameFile = sl::GameFileOfStandardOutput(); !gameFile.empty()) {
    return sl::tool::SayProblem(
        std::cerr, kToolName,
        "die Standardausgabe gehört zum Spiel (" + gameFile + "): nichts ausgegeben",
        sl::tool::kUnusable);
  }
  // A FatalError from a command becomes a report on standard error, and its number becomes the
  // exit status. Other exceptions pass through to the caller of Run.
  try {
    return RunCommand(commands, options);
  } catch (const sl::FatalError& error) {
    std::cerr << sl::FatalReport(error) << "\n";
    return error.number;
  }
}

}  // namespace

// Run is handed over as a function, so what it returns or throws goes to RunCommandLine first.
int main(int argc, char** argv) {
  return sl::tool::RunCommandLine(kToolName, argc, argv, Run);
}
