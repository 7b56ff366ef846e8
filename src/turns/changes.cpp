// What changed on a map since a closed turn, by comparing the two maps' trees.
//
// The fields are compared cell by cell. Below a field, the Objekte of two containers that are
// the same Objekt are matched: first those at the same place with the same type, name and IDs,
// then those that differ in one of the three (renamed, retyped, given other IDs), each in the
// order of the lists. What stays unmatched has gone from its place or come to one; an Objekt
// that has gone from one field and come to another with everything of it the same has moved.
// The rest is added or removed, each with everything below it.
//
// The journal's steps are not read for it yet: every list is made by comparing, and says so
// (ChangesSource::Comparison).
#include "turns/changes.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "platform/os.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "rules/catalogues.h"
#include "screen/panel.h"
#include "storage/map_file.h"

namespace sl {

namespace {

// What a change on a field waits for to be put in order: the place in the field's tree now
// (or, for what has gone, after all of it, in the order of the tree before).
struct Placed {
  std::size_t order = 0;
  ObjektChange change;
};

// An Objekt that stands no more where it stood, or stands where nothing like it stood before:
// the first of a subtree that has gone or come (what is below it has gone or come with it).
struct Loose {
  const Objekt* objekt = nullptr;
  std::size_t cell = 0;
  std::size_t order = 0;
  bool taken = false;  // matched as a move
};

struct Comparison {
  const World& world;
  const Ownership* realm;                   // none: the game master's view
  std::vector<std::vector<Placed>> placed;  // by cell
  std::vector<Loose> gone;
  std::vector<Loose> come;
  std::size_t order = 0;  // of the Objekte met in the trees now
};

// What a realm is shown of an Objekt: its camouflage's look; the game master sees it as it is.
const Objekt& Look(const Comparison& c, const Objekt& objekt) {
  return c.realm != nullptr ? Appearance(objekt) : objekt;
}

// The Objekte of a container that are compared: for a realm the things on its fields as the
// page shows them (no camouflage itself, nothing inside), for the game master all of them.
std::vector<const Objekt*> Compared(const Comparison& c, const Objekt& container, bool field) {
  std::vector<const Objekt*> list;
  if (c.realm != nullptr && !field) return list;
  for (const Objekt* node = container.Inhalt; node != nullptr; node = node->next) {
    if (c.realm != nullptr && HasKind(*node, kKindTarnung)) continue;
    list.push_back(node);
  }
  return list;
}

bool SameIds(const Objekt& a, const Objekt& b) {
  return a.Ids == b.Ids || JoinIds(a.Ids).view() == JoinIds(b.Ids).view();
}

std::string Owner(const Comparison& c, std::uint8_t besitz) {
  return Utf8FromCp437(OwnerLabel(c.world, besitz).view());
}

// The IDs as the game master reads them: "Truppe, Krieger", "keine" for none.
std::string IdsText(const Objekt& o) {
  std::string text;
  for (const IdNode* id = o.Ids; id != nullptr; id = id->next) {
    if (!text.empty()) text += ", ";
    text += Utf8FromCp437(id->text.view());
  }
  return text.empty() ? "keine" : text;
}

// The values of two looks of the same Objekt (or field) that differ. A realm is told what
// its page shows of them (a field's terrain, name, owner and population, a thing's name, owner
// and count), never a type number, a value or an ID, which could tell a camouflage from what
// it hides.
std::vector<ValueChange> Differences(const Comparison& c, const Objekt& a, const Objekt& b,
                                     bool field) {
  std::vector<ValueChange> values;
  const bool all = c.realm == nullptr;
  if (a.Typ != b.Typ && (all || field)) {
    if (field) {
      values.push_back({"Terrain", Utf8FromCp437(TerrainName(CatalogueNumber(a.Typ))),
                        Utf8FromCp437(TerrainName(CatalogueNumber(b.Typ)))});
    } else {
      values.push_back({"Typ", std::to_string(a.Typ), std::to_string(b.Typ)});
    }
  }
  if (a.Name.view() != b.Name.view()) {
    values.push_back({"Name", Utf8FromCp437(a.Name.view()), Utf8FromCp437(b.Name.view())});
  }
  if (a.Besitz != b.Besitz) values.push_back({"Besitzer", Owner(c, a.Besitz), Owner(c, b.Besitz)});
  if (a.Anzahl != b.Anzahl) {
    values.push_back(
        {field ? "Einwohner" : "Anzahl", std::to_string(a.Anzahl), std::to_string(b.Anzahl)});
  }
  if (all && a.Wert != b.Wert) {
    values.push_back({"Wert", std::to_string(a.Wert), std::to_string(b.Wert)});
  }
  if (all && !SameIds(a, b)) values.push_back({"IDs", IdsText(a), IdsText(b)});
  return values;
}

// How an Objekt is named in a path: by its name, or by its type label where it has none
// ("unbenannt" is what an Objekt is called that was never named), as a search names it.
std::string PathPart(const Objekt& look) {
  if (!look.Name.view().empty() && !(look.Name == "unbenannt")) {
    return Utf8FromCp437(look.Name.view());
  }
  std::string label = TypeLabel(look).str();
  label.erase(label.find_last_not_of(' ') + 1);
  return Utf8FromCp437(label.empty() ? KindName(look, look) : label);
}

// The names from the field's first container down to the Objekt.
std::string PathOf(const Comparison& c, const Objekt& objekt) {
  std::vector<const Objekt*> chain;
  for (const Objekt* o = &objekt; o != nullptr && o->parent != nullptr; o = o->parent) {
    chain.push_back(o);
  }
  std::reverse(chain.begin(), chain.end());
  std::string path;
  for (const Objekt* o : chain) {
    if (!path.empty()) path += " > ";
    path += PathPart(Look(c, *o));
  }
  return path;
}

void Place(Comparison& c, std::size_t cell, std::size_t order, ObjektChange change) {
  c.placed[cell].push_back({order, std::move(change)});
}

// Which test two Objekte of one container must pass to be taken for the same, pass by pass.
bool SameInPass(const Comparison& c, const Objekt& a, const Objekt& b, int pass) {
  const Objekt& x = Look(c, a);
  const Objekt& y = Look(c, b);
  const bool typ = x.Typ == y.Typ;
  const bool name = x.Name.view() == y.Name.view();
  const bool ids = SameIds(x, y);
  switch (pass) {
    case 0:
      return typ && name && ids;
    case 1:
      return name && ids;  // retyped
    case 2:
      return typ && ids;  // renamed
    default:
      return typ && name;  // other IDs
  }
}

constexpr int kPasses = 4;

void CompareContainers(Comparison& c, std::size_t cell, const Objekt& before, const Objekt& now,
                       bool field);

// Two Objekte taken for the same: what of them changed, then what they hold.
void ComparePair(Comparison& c, std::size_t cell, const Objekt& before, const Objekt& now,
                 std::size_t order) {
  std::vector<ValueChange> values = Differences(c, Look(c, before), Look(c, now), false);
  if (!values.empty()) {
    ObjektChange change;
    change.kind = ObjektChangeKind::Changed;
    change.path = PathOf(c, now);
    change.values = std::move(values);
    Place(c, cell, order, std::move(change));
  }
  CompareContainers(c, cell, before, now, false);
}

void CompareContainers(Comparison& c, std::size_t cell, const Objekt& before, const Objekt& now,
                       bool field) {
  const std::vector<const Objekt*> a = Compared(c, before, field);
  const std::vector<const Objekt*> b = Compared(c, now, field);
  if (a.empty() && b.empty()) return;
  constexpr auto kNone = static_cast<std::size_t>(-1);
  std::vector<std::size_t> partner(b.size(), kNone);  // for each Objekt now, the one before
  std::vector<bool> taken(a.size(), false);
  // The common case first: the same Objekte in the same places.
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    if (SameInPass(c, *a[i], *b[i], 0)) {
      partner[i] = i;
      taken[i] = true;
    }
  }
  for (int pass = 0; pass < kPasses; ++pass) {
    std::size_t from = 0;  // the matches keep the order of the lists
    for (std::size_t j = 0; j < b.size(); ++j) {
      if (partner[j] != kNone) {
        from = std::max(from, partner[j] + 1);
        continue;
      }
      for (std::size_t i = from; i < a.size(); ++i) {
        if (!taken[i] && SameInPass(c, *a[i], *b[j], pass)) {
          partner[j] = i;
          taken[i] = true;
          from = i + 1;
          break;
        }
      }
    }
  }
  for (std::size_t j = 0; j < b.size(); ++j) {
    const std::size_t order = c.order++;
    if (partner[j] != kNone) {
      ComparePair(c, cell, *a[partner[j]], *b[j], order);
    } else {
      c.come.push_back({b[j], cell, order, false});
    }
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!taken[i]) c.gone.push_back({a[i], cell, 0, false});
  }
}

// What an Objekt that moved is known by: everything of it but where it stands.
std::string Signature(const Comparison& c, const Objekt& objekt) {
  const Objekt& look = Look(c, objekt);
  std::string key;
  key.append(look.Name.view());
  key.push_back('\0');
  key.append(JoinIds(look.Ids).view());
  key.push_back('\0');
  for (const std::int16_t value : {look.Typ, look.Anzahl, look.Wert}) {
    key.append(std::to_string(value));
    key.push_back(',');
  }
  key.append(std::to_string(look.Besitz));
  return key;
}

int Column(std::size_t cell) {
  return static_cast<int>(cell / kRows) + 1;
}

int Row(std::size_t cell) {
  return static_cast<int>(cell % kRows) + 1;
}

// What has gone from one field and come to another the same has moved; the rest has been
// added or removed.
void SettleLoose(Comparison& c) {
  std::unordered_map<std::string, std::vector<std::size_t>> gone;
  for (std::size_t i = 0; i < c.gone.size(); ++i) {
    gone[Signature(c, *c.gone[i].objekt)].push_back(i);
  }
  // What has gone is told after everything of the tree now, in the order it was met.
  constexpr std::size_t kRemovedFrom = std::size_t{1} << 40;
  // By index: comparing what a moved Objekt holds may add to both lists.
  for (std::size_t k = 0; k < c.come.size(); ++k) {
    const auto found = gone.find(Signature(c, *c.come[k].objekt));
    if (found == gone.end()) continue;
    for (const std::size_t i : found->second) {
      const Loose left = c.gone[i];
      const Loose come = c.come[k];
      if (left.taken || left.cell == come.cell) continue;
      c.gone[i].taken = true;
      c.come[k].taken = true;
      ObjektChange here;
      here.kind = ObjektChangeKind::MovedHere;
      here.path = PathOf(c, *come.objekt);
      here.otherX = Column(left.cell);
      here.otherY = Row(left.cell);
      Place(c, come.cell, come.order, std::move(here));
      ObjektChange away;
      away.kind = ObjektChangeKind::MovedAway;
      away.path = PathOf(c, *left.objekt);
      away.otherX = Column(come.cell);
      away.otherY = Row(come.cell);
      Place(c, left.cell, kRemovedFrom + i, std::move(away));
      // What it holds is compared as of one Objekt: changes inside are told where it is now.
      CompareContainers(c, come.cell, *left.objekt, *come.objekt, false);
      break;
    }
  }
  for (const Loose& come : c.come) {
    if (come.taken) continue;
    ObjektChange added;
    added.kind = ObjektChangeKind::Added;
    added.path = PathOf(c, *come.objekt);
    Place(c, come.cell, come.order, std::move(added));
  }
  for (std::size_t i = 0; i < c.gone.size(); ++i) {
    const Loose& left = c.gone[i];
    if (left.taken) continue;
    ObjektChange removed;
    removed.kind = ObjektChangeKind::Removed;
    removed.path = PathOf(c, *left.objekt);
    Place(c, left.cell, kRemovedFrom + i, std::move(removed));
  }
}

std::string Position(int x, int y) {
  return PositionLabel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
}

std::string ValuesText(const std::vector<ValueChange>& values) {
  std::string text;
  for (const ValueChange& v : values) {
    if (!text.empty()) text += ", ";
    text += v.what + " " + v.before + " → " + v.after;
  }
  return text;
}

// A text as a JSON string: quotes and backslashes escaped, control characters as \u00XX; the
// text is UTF-8 already and stays as it is.
std::string JsonText(std::string_view text) {
  std::string json = "\"";
  for (const char c : text) {
    switch (c) {
      case '"':
        json += "\\\"";
        break;
      case '\\':
        json += "\\\\";
        break;
      case '\n':
        json += "\\n";
        break;
      case '\r':
        json += "\\r";
        break;
      case '\t':
        json += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          constexpr std::string_view kHex = "0123456789abcdef";
          json += "\\u00";
          json += kHex[static_cast<unsigned char>(c) >> 4];
          json += kHex[static_cast<unsigned char>(c) & 0xF];
        } else {
          json += c;
        }
    }
  }
  return json + "\"";
}

// The values as [{"was": "Anzahl", "vorher": "1200", "nachher": "1450"}, ...].
std::string ValuesJson(const std::vector<ValueChange>& values) {
  std::string json = "[";
  for (const ValueChange& v : values) {
    if (json.size() > 1) json += ", ";
    json += "{\"was\": " + JsonText(v.what) + ", \"vorher\": " + JsonText(v.before) +
            ", \"nachher\": " + JsonText(v.after) + "}";
  }
  return json + "]";
}

// What happened to an Objekt, in the word the JSON gives it.
std::string_view KindWord(ObjektChangeKind kind) {
  switch (kind) {
    case ObjektChangeKind::Added:
      return "neu";
    case ObjektChangeKind::Removed:
      return "weg";
    case ObjektChangeKind::MovedAway:
      return "fort";
    case ObjektChangeKind::MovedHere:
      return "her";
    case ObjektChangeKind::Changed:
      break;
  }
  return "geändert";
}

}  // namespace

Changes CompareMaps(const World& world, const Spielfeld& before, const Spielfeld& now,
                    const Ownership* realm) {
  Comparison c{world, realm, {}, {}, {}, 0};
  c.placed.resize(before.cells.size());
  std::vector<std::vector<ValueChange>> fields(before.cells.size());
  for (std::size_t cell = 0; cell < before.cells.size(); ++cell) {
    const Objekt* a = before.cells[cell];
    const Objekt* b = now.cells[cell];
    if (a == nullptr || b == nullptr) continue;
    // A field a realm does not know (Terra Inkognita on its map) tells it nothing.
    if (realm != nullptr && Look(c, *b).Typ == 0) continue;
    fields[cell] = Differences(c, Look(c, *a), Look(c, *b), true);
    CompareContainers(c, cell, *a, *b, true);
  }
  SettleLoose(c);
  Changes changes;
  for (std::size_t cell = 0; cell < before.cells.size(); ++cell) {
    std::vector<Placed>& placed = c.placed[cell];
    if (fields[cell].empty() && placed.empty()) continue;
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& p, const Placed& q) { return p.order < q.order; });
    FieldChanges field;
    field.x = Column(cell);
    field.y = Row(cell);
    field.field = std::move(fields[cell]);
    for (Placed& p : placed) field.objekte.push_back(std::move(p.change));
    changes.fields.push_back(std::move(field));
  }
  return changes;
}

ChangesSince ChangesSinceTurn(World& world, const KeptTurn& turn, const Spieler* realm) {
  ChangesSince since;
  since.changes.since = turn.number;
  const std::string base =
      realm != nullptr ? Utf8FromCp437(realm->Reich.view()) : std::string(kMasterBase);
  const std::string path = Utf8Path(NativePath(turn.folder) / NativePath(base + ".dat"));
  Spielfeld before;
  if (realm != nullptr && os::KindOf(path) == FileKind::Missing) {
    // The realm had been shown nothing when the turn was closed: all it knows now is new.
    NewSpielfeld(world, before);
  } else {
    LoadedMap loaded;
    if (since.result = ReadMapFile(world.pool, path, loaded); !since.result.ok()) {
      return since;
    }
    InstallMap(loaded, before);
  }
  const Ownership own = realm != nullptr ? OwnershipOf(world, realm->Reich.view()) : Ownership{};
  const Spielfeld& now = realm != nullptr ? realm->spielfeld : world.Master;
  if (realm == nullptr || HasSpielfeld(*realm)) {
    since.changes.fields =
        CompareMaps(world, before, now, realm != nullptr ? &own : nullptr).fields;
  }
  ReleaseFields(before);
  return since;
}

const FieldChanges* ChangesOn(const Changes& changes, int x, int y) {
  const auto found = std::lower_bound(
      changes.fields.begin(), changes.fields.end(), CellIndex(x, y),
      [](const FieldChanges& f, std::uint16_t cell) { return CellIndex(f.x, f.y) < cell; });
  if (found == changes.fields.end() || found->x != x || found->y != y) return nullptr;
  return &*found;
}

std::vector<std::string> ChangeLines(const Changes& changes) {
  std::vector<std::string> lines;
  for (const FieldChanges& field : changes.fields) {
    const std::string at = Position(field.x, field.y);
    if (!field.field.empty()) lines.push_back(at + " Feld (" + ValuesText(field.field) + ")");
    for (const ObjektChange& o : field.objekte) {
      switch (o.kind) {
        case ObjektChangeKind::Added:
          lines.push_back(at + " neu: " + o.path);
          break;
        case ObjektChangeKind::Removed:
          lines.push_back(at + " weg: " + o.path);
          break;
        case ObjektChangeKind::MovedAway:
          lines.push_back(at + " " + o.path + " nach " + Position(o.otherX, o.otherY));
          break;
        case ObjektChangeKind::MovedHere:
          lines.push_back(at + " " + o.path + " von " + Position(o.otherX, o.otherY));
          break;
        case ObjektChangeKind::Changed:
          lines.push_back(at + " " + o.path + " (" + ValuesText(o.values) + ")");
          break;
      }
    }
  }
  return lines;
}

std::string ChangesJson(const Changes& changes) {
  std::string json = "{\"seit\": " + std::to_string(changes.since) + ", \"aus\": " +
                     (changes.source == ChangesSource::Journal ? "\"journal\"" : "\"vergleich\"") +
                     ", \"felder\": [";
  const char* fieldSeparator = "\n  ";
  for (const FieldChanges& field : changes.fields) {
    json += fieldSeparator;
    fieldSeparator = ",\n  ";
    json += "{\"pos\": " + JsonText(Position(field.x, field.y)) +
            ", \"feld\": " + ValuesJson(field.field) + ", \"objekte\": [";
    const char* separator = "";
    for (const ObjektChange& o : field.objekte) {
      json += separator;
      separator = ", ";
      json += "{\"art\": " + JsonText(KindWord(o.kind)) + ", \"pfad\": " + JsonText(o.path);
      if (o.kind == ObjektChangeKind::MovedAway || o.kind == ObjektChangeKind::MovedHere) {
        json +=
            std::string(o.kind == ObjektChangeKind::MovedAway ? ", \"nach\": " : ", \"von\": ") +
            JsonText(Position(o.otherX, o.otherY));
      }
      if (o.kind == ObjektChangeKind::Changed) json += ", \"werte\": " + ValuesJson(o.values);
      json += "}";
    }
    json += "]}";
  }
  json += changes.fields.empty() ? "]}\n" : "\n]}\n";
  return json;
}

}  // namespace sl
