// The tool's dump: the Objekte of a map file as an indented tree or as JSON.
#include <nlohmann/json.hpp>

#include <utility>
#include <vector>

#include "platform/text.h"
#include "rules/catalogues.h"
#include "screen/panel.h"
#include "storage/map_file.h"
#include "tool/game.h"
#include "tool/tool.h"

namespace sl::tool {

namespace {

// Loads one map file into a fresh World and writes the Master's cells, each with its nested
// contents, as text or JSON. Line and Json both recurse through the Inhalt lists, so deeper
// nesting means deeper call stacks. Text is held in code page 437 and converted to UTF-8 as it is
// put out.
std::string Trimmed(const Text<15>& label) {
  std::string text = label.str();
  // For an all-blank label the search gives npos, and npos + 1 wraps to 0, so everything is
  // erased; "ab  " gives 1 + 1 = 2 and keeps "ab".
  text.erase(text.find_last_not_of(' ') + 1);
  return Utf8FromCp437(text);
}

void Line(const Objekt& o, std::size_t depth, std::ostream& out) {
  out << std::string(depth * 2, ' ') << PlaceOf(o) << " " << Trimmed(TypeLabel(o)) << " ["
      << Utf8FromCp437(JoinIds(o.Ids).view()) << "] Anzahl " << o.Anzahl << " Wert " << o.Wert
      << " Besitz " << int(o.Besitz) << " Name \"" << Utf8FromCp437(o.Name.view()) << "\"\n";
}

// A field's line and those of everything below it, each before what it contains; without
// recursion, whatever the depth.
void Lines(const Objekt& feld, std::ostream& out) {
  Line(feld, 0, out);
  WalkList(feld.Inhalt, [&out](const Objekt& o, std::size_t level) {
    Line(o, level, out);
    return true;
  });
}

// An Objekt's own values, with an Inhalt still empty.
nlohmann::ordered_json Json(const Objekt& o) {
  nlohmann::ordered_json ids = nlohmann::ordered_json::array();
  for (const IdNode* id = o.Ids; id != nullptr; id = id->next)
    ids.push_back(Utf8FromCp437(id->text.view()));
  return {{"x", o.x},
          {"y", o.y},
          {"Typ", o.Typ},
          {"Typname", Trimmed(TypeLabel(o))},
          {"Ids", ids},
          {"Anzahl", o.Anzahl},
          {"Wert", o.Wert},
          {"Besitz", o.Besitz},
          {"Name", Utf8FromCp437(o.Name.view())},
          {"Inhalt", nlohmann::ordered_json::array()}};
}

// A field and everything below it; without recursion, each Objekt finished before it goes
// into the Inhalt of its container.
nlohmann::ordered_json JsonTree(const Objekt& feld) {
  struct Open {
    const Objekt* next = nullptr;
    nlohmann::ordered_json json;
  };
  std::vector<Open> open;
  open.push_back({feld.Inhalt, Json(feld)});
  for (;;) {
    Open& top = open.back();
    if (top.next == nullptr) {
      nlohmann::ordered_json done = std::move(top.json);
      open.pop_back();
      if (open.empty()) return done;
      open.back().json["Inhalt"].push_back(std::move(done));
      continue;
    }
    const Objekt& child = *top.next;
    top.next = top.next->next;
    open.push_back({child.Inhalt, Json(child)});
  }
}

}  // namespace

int Dump(const std::string& base, DumpFormat format, std::ostream& out, std::ostream& err) {
  World world;
  if (const int status = LoadMapOnly(world, base, err); status != kDone) return status;
  if (format == DumpFormat::Tree) {
    for (const Objekt* feld : world.Master.cells) Lines(*feld, out);
    return out.good() ? kDone : kWriteError;
  }
  nlohmann::ordered_json fields = nlohmann::ordered_json::array();
  for (const Objekt* feld : world.Master.cells) fields.push_back(JsonTree(*feld));
  const nlohmann::ordered_json document = {{"Datei", MapFileName(*Cp437FromUtf8(base))},
                                           {"Felder", fields}};
  out << document.dump(1) << "\n";
  return out.good() ? kDone : kWriteError;
}

}  // namespace sl::tool
