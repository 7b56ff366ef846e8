// The tool's command line in German.
#include "tool/usage.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <vector>

#include "version.h"

namespace sl::tool {

namespace {

constexpr const char* kOptions = "Optionen";
constexpr const char* kCommands = "Befehle";
constexpr const char* kHelpFlag = "-h,--help";
constexpr const char* kHelpText = "zeigt diese Hilfe und endet";

// One line of a help page: the name, padded to the left column by its characters, not its
// bytes (an umlaut takes two bytes in UTF-8 and one column on the terminal), then the
// description, on a line of its own when the name fills the column.
std::string HelpLine(const std::string& label, const std::string& description, std::size_t width) {
  const std::string name = "  " + label;
  const auto columns = static_cast<std::size_t>(std::count_if(name.begin(), name.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0U) != 0x80U;
  }));
  std::string line = name;
  if (description.empty()) {
    if (columns < width) line.append(width - columns, ' ');
    return line + "\n";
  }
  if (columns >= width) {
    line += "\n" + std::string(width, ' ');
  } else {
    line.append(width - columns, ' ');
  }
  for (const char c : description) {
    line.push_back(c);
    if (c == '\n') line.append(width, ' ');
  }
  return line + "\n";
}

// The help pages with German labels. The description is the command's own text alone: the
// parser would add English notes about required options, which no command of the tool has.
class GermanFormatter : public CLI::Formatter {
 public:
  GermanFormatter() {
    label("Usage", "Aufruf");
    label("OPTIONS", "OPTIONEN");
    label("SUBCOMMAND", "BEFEHL");
    label("SUBCOMMANDS", "BEFEHLE");
    label("Positionals", "Argumente");
    label("REQUIRED", "(Pflicht)");
    label("TEXT", "WERT");
    label("INT", "ZAHL");
    label("Env", "Umgebung");
    label("Needs", "braucht");
    label("Excludes", "schließt aus");
  }

  std::string make_option(const CLI::Option* opt, bool positional) const override {
    return HelpLine(make_option_name(opt, positional) + make_option_opts(opt),
                    make_option_desc(opt), get_column_width());
  }

  std::string make_subcommand(const CLI::App* sub) const override {
    return HelpLine(sub->get_display_name(true), sub->get_description(), get_column_width());
  }

  std::string make_description(const CLI::App* app) const override {
    const std::string description = app->get_description();
    return description.empty() ? std::string() : description + "\n";
  }
};

// The name of the option or argument that a message of the parser is about: the longest name of
// all options of the app and its commands that the message holds, empty when none.
std::string NamedIn(const CLI::App& app, const std::string& message) {
  std::string named;
  const auto consider = [&](const CLI::App& a) {
    for (const CLI::Option* option : a.get_options()) {
      const std::string name = option->get_name();
      if (!name.empty() && name.size() > named.size() && message.find(name) != std::string::npos) {
        named = name;
      }
    }
  };
  consider(app);
  for (const CLI::App* command : app.get_subcommands({})) consider(*command);
  return named;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string joined;
  for (const std::string& word : words) joined += (joined.empty() ? "" : " ") + word;
  return joined;
}

}  // namespace

void SpeakGerman(CLI::App& app) {
  app.formatter(std::make_shared<GermanFormatter>());
  app.option_defaults()->group(kOptions);
  app.set_help_flag(kHelpFlag, kHelpText);
}

void AddVersionFlag(CLI::App& app, std::string_view program) {
  app.set_version_flag("--version", std::string(program) + " " + std::string(kVersion),
                       "zeigt die Version und endet");
}

CLI::App* AddCommand(CLI::App& app, const std::string& name, const std::string& description) {
  CLI::App* command = app.add_subcommand(name, description);
  command->group(kCommands);
  // The help flag is made before the command takes over the app's option group.
  command->set_help_flag(kHelpFlag, kHelpText);
  return command;
}

CLI::Validator WholeNumber(int low, int high) {
  return CLI::Validator(
      [low, high](std::string& input) -> std::string {
        int value = 0;
        const char* end = input.data() + input.size();
        const auto [at, error] = std::from_chars(input.data(), end, value);
        if (error != std::errc() || at != end) return input + " ist keine ganze Zahl";
        if (value < low || value > high) {
          return input + " liegt nicht zwischen " + std::to_string(low) + " und " +
                 std::to_string(high);
        }
        return {};
      },
      "");
}

std::string UsageProblem(const CLI::App& app, int argc, char** argv, const CLI::ParseError& e) {
  // A first word that names no command is said as such: the parser would only miss a command.
  if (!app.get_subcommands({}).empty() && argc > 1 && argv[1][0] != '-') {
    const std::string first = argv[1];
    const auto named = app.get_subcommands(
        [&first](const CLI::App* command) { return command->get_name() == first; });
    if (named.empty()) return "unbekannter Befehl \"" + first + "\"";
  }
  // The kind of error is told by its type: the parser names some errors after the command.
  const std::string name = NamedIn(app, e.what());
  const std::string extra = Joined(app.remaining(true));
  if (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr) {
    if (!name.empty()) return name + " fehlt";
    return extra.empty() ? "kein Befehl angegeben" : "nicht erwartet: " + extra;
  }
  if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr) {
    return extra.empty() ? "zu viele Angaben" : "nicht erwartet: " + extra;
  }
  // The only checks of values are the tool's own, which answer in German.
  if (dynamic_cast<const CLI::ValidationError*>(&e) != nullptr) return e.what();
  if (!name.empty()) {
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr) {
      return name + " braucht genau einen Wert";
    }
    if (dynamic_cast<const CLI::ConversionError*>(&e) != nullptr) {
      return name + ": Wert nicht verwendbar";
    }
  }
  return "Befehlszeile nicht verstanden";
}

}  // namespace sl::tool
