// The tool's dump: the Objekte of a map file as an indented tree or as JSON.
#include <nlohmann/json.hpp>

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

void Line(const Objekt& o, int depth, std::ostream& out) {
  out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << PlaceOf(o) << " "
      << Trimmed(TypeLabel(o)) << " [" << Utf8FromCp437(JoinIds(o.Ids).view()) << "] Anzahl "
      << o.Anzahl << " Wert " << o.Wert << " Besitz " << int(o.Besitz) << " Name \""
      << Utf8FromCp437(o.Name.view()) << "\"\n";
  for (const ChildNode* n = o.Inhalt; n != nullptr; n = n->next) Line(*n->obj, depth + 1, out);
}

nlohmann::ordered_json Json(const Objekt& o) {
  nlohmann::ordered_json ids = nlohmann::ordered_json::array();
  for (const IdNode* id = o.Ids; id != nullptr; id = id->next)
    ids.push_back(Utf8FromCp437(id->text.view()));
  nlohmann::ordered_json inhalt = nlohmann::ordered_json::array();
  for (const ChildNode* n = o.Inhalt; n != nullptr; n = n->next) inhalt.push_back(Json(*n->obj));
  // Each element is a pair starting with a string, so the library builds an object, not an array;
  // ordered_json keeps the keys in this order.
  return {{"x", o.x},
          {"y", o.y},
          {"Typ", o.Typ},
          {"Typname", Trimmed(TypeLabel(o))},
          {"Ids", ids},
          {"Anzahl", o.Anzahl},
          {"Wert", o.Wert},
          {"Besitz", o.Besitz},
          {"Name", Utf8FromCp437(o.Name.view())},
          {"Inhalt", inhalt}};
}

}  // namespace

int Dump(const std::string& base, DumpFormat format, std::ostream& out, std::ostream& err) {
  World world;
  if (const int status = LoadMapOnly(world, base, err); status != kDone) return status;
  if (format == DumpFormat::Tree) {
    for (const Objekt* feld : world.Master.cells) Line(*feld, 0, out);
    return out.good() ? kDone : kWriteError;
  }
  nlohmann::ordered_json fields = nlohmann::ordered_json::array();
  for (const Objekt* feld : world.Master.cells) fields.push_back(Json(*feld));
  // Dereferencing is valid here because LoadMapOnly has already returned kUnusable for a base that
  // has no code page 437 form.
  const nlohmann::ordered_json document = {{"Datei", MapFileName(*Cp437FromUtf8(base))},
                                           {"Felder", fields}};
  out << document.dump(1) << "\n";
  return out.good() ? kDone : kWriteError;
}

}  // namespace sl::tool
