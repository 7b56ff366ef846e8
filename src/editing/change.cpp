// Changes to the world and their inverses, and their records on the disk: each kind in one
// section with every operation on it (apply, release, the players it names, the ID lists it
// holds, its size, its file, writing and reading its record), reached through std::visit, so
// that a kind without one of them does not compile.
#include "editing/change.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <utility>

#include "editing/change_record.h"

namespace sl {

namespace {

using Named = std::unordered_set<const Spieler*>;
using Retired = std::vector<RetiredPlayer>;

// What the history's budget counts for one Objekt (its record takes 64 bytes of the store).
constexpr std::size_t kObjektBytes = 96;
constexpr std::size_t kCells = static_cast<std::size_t>(kColumns) * kRows;

std::size_t Count(const Objekt& container) {
  std::size_t n = 0;
  for (const Objekt* node = container.Inhalt; node != nullptr; node = node->next) ++n;
  return n;
}

void InsertChild(Objekt& container, Objekt& child, std::size_t index) {
  Objekt** link = &container.Inhalt;
  for (std::size_t i = 0; i < index && *link != nullptr; ++i) link = &(*link)->next;
  child.next = *link;
  *link = &child;
  child.parent = &container;
}

Objekt* DetachChild(Objekt& container, std::size_t index) {
  Objekt** link = &container.Inhalt;
  for (std::size_t i = 0; i < index && *link != nullptr; ++i) link = &(*link)->next;
  assert(*link != nullptr && "no child at that position");
  Objekt* child = *link;
  *link = child->next;
  child->next = nullptr;
  return child;
}

// Besitz is a single byte and cannot be given out as a 16-bit reference, so SetNumber handles it
// before it comes here.
std::int16_t& NumberOf(Objekt& o, NumberField field) {
  switch (field) {
    case NumberField::Typ:
      return o.Typ;
    case NumberField::Anzahl:
      return o.Anzahl;
    case NumberField::Wert:
    case NumberField::Besitz:
      break;
  }
  return o.Wert;
}

// The cell of a path is changed: what the drawing keeps of it is no longer good.
void Touch(World& world, const ObjektPath& at) {
  Touched(MapOf(world, at.map), CellIndex(at.x, at.y));
}

// The Objekt of a path changed in itself (its name, a number, its IDs) and nothing below it:
// for a field, what the drawing keeps of the Objekte on it stays good.
void TouchOwn(World& world, const ObjektPath& at) {
  Spielfeld& spielfeld = MapOf(world, at.map);
  const std::size_t cell = CellIndex(at.x, at.y);
  at.below.empty() ? FieldTouched(spielfeld, cell) : Touched(spielfeld, cell);
}

bool& FromFolder(World& world, MapRef map) {
  return map.owner != nullptr ? map.owner->mapFromFolder : world.masterFromFolder;
}

void Name(MapRef map, Named& named) {
  if (map.owner != nullptr) named.insert(map.owner);
}

void MarkTree(const Objekt* root, LivingLists& living) {
  if (root != nullptr) MarkLists(*root, living);
}

// A path read that names an Objekt of the world; below a field when the change takes the
// Objekt out of its container.
enum class Where { Anywhere, BelowAField };

bool ReadObjektPath(RecordReader& r, ObjektPath& path, Where where) {
  return ReadPath(r, path) && (where == Where::Anywhere || !path.below.empty()) &&
         Resolve(*r.world, path) != nullptr;
}

// A map read whose fields the change reaches into.
bool ReadMapWithFields(RecordReader& r, MapRef& map) {
  return ReadPlace(r, map) && HasFields(*r.world, map);
}

bool ReadCell(RecordReader& r, std::uint16_t& cell) {
  std::size_t read = 0;
  if (!ReadCount(r, read, kCells - 1)) return false;
  cell = static_cast<std::uint16_t>(read);
  return true;
}

// ---- SetNumber ----

Change ApplyOne(World& world, SetNumber c) {
  TouchOwn(world, c.at);
  Objekt& o = Find(world, c.at);
  std::int16_t old = 0;
  if (c.field == NumberField::Besitz) {
    old = o.Besitz;
    o.Besitz = static_cast<std::uint8_t>(static_cast<std::uint16_t>(c.value) & 0xFFu);
  } else {
    std::int16_t& number = NumberOf(o, c.field);
    old = number;
    number = c.value;
  }
  c.value = old;
  return c;
}
void ReleaseOne(SetNumber& /*c*/, Retired& /*retired*/) {}
void NameOne(const SetNumber& c, Named& named) {
  Name(c.at.map, named);
}
void MarkOne(const SetNumber& /*c*/, LivingLists& /*living*/) {}
std::size_t BytesOne(const SetNumber& /*c*/) {
  return 0;
}
const Spieler* TargetOne(const SetNumber& c) {
  return c.at.map.owner;
}
void WriteOne(RecordWriter& w, const SetNumber& c) {
  WritePath(w, c.at);
  WriteByte(w, static_cast<std::uint8_t>(c.field));
  WriteInt16(w, c.value);
}
bool ReadOne(RecordReader& r, SetNumber& c) {
  std::uint8_t field = 0;
  if (!ReadObjektPath(r, c.at, Where::Anywhere) || !ReadByte(r, field) ||
      field > static_cast<std::uint8_t>(NumberField::Wert)) {
    return false;
  }
  c.field = static_cast<NumberField>(field);
  return ReadInt16(r, c.value);
}

// ---- Rename ----

Change ApplyOne(World& world, Rename c) {
  Rename inverse;
  inverse.names.reserve(c.names.size());
  for (Rename::Name& name : c.names) {
    TouchOwn(world, name.at);
    Objekt& o = Find(world, name.at);
    inverse.names.push_back({std::move(name.at), o.Name});
    o.Name = name.name;
  }
  std::reverse(inverse.names.begin(), inverse.names.end());
  return inverse;
}
void ReleaseOne(Rename& /*c*/, Retired& /*retired*/) {}
void NameOne(const Rename& c, Named& named) {
  for (const Rename::Name& name : c.names) Name(name.at.map, named);
}
void MarkOne(const Rename& /*c*/, LivingLists& /*living*/) {}
std::size_t BytesOne(const Rename& c) {
  return c.names.capacity() * sizeof(Rename::Name);
}
const Spieler* TargetOne(const Rename& c) {
  return c.names.empty() ? nullptr : c.names.front().at.map.owner;
}
void WriteOne(RecordWriter& w, const Rename& c) {
  WriteCount(w, c.names.size());
  for (const Rename::Name& name : c.names) {
    WritePath(w, name.at);
    WriteName(w, name.name);
  }
}
bool ReadOne(RecordReader& r, Rename& c) {
  std::size_t count = 0;
  if (!ReadCount(r, count, r.bytes.size())) return false;
  for (std::size_t i = 0; i < count; ++i) {
    Rename::Name name;
    if (!ReadObjektPath(r, name.at, Where::Anywhere) || !ReadName(r, name.name)) return false;
    c.names.push_back(std::move(name));
  }
  return true;
}

// ---- Move ----

Change ApplyOne(World& world, Move c) {
  Touch(world, c.from);
  Touch(world, c.to);
  const std::size_t from = c.from.below.back();
  ObjektPath oldParent = ParentPath(c.from);
  Objekt* o = DetachChild(Find(world, oldParent), from);
  Move inverse;
  inverse.positions.push_back({o->x, o->y});
  ForEachBelow(*o, [&](const Objekt& below) { inverse.positions.push_back({below.x, below.y}); });

  Objekt& to = Find(world, c.to);
  const std::size_t index = std::min(c.index, Count(to));
  InsertChild(to, *o, index);
  if (c.positions.empty()) {
    o->x = c.to.x;
    o->y = c.to.y;
    SetSubtreePos(o->Inhalt, c.to.x, c.to.y);
  } else {
    std::size_t i = 0;
    o->x = c.positions[i].x;
    o->y = c.positions[i].y;
    // The same walk as the one that took them, so each Objekt gets its own back.
    std::vector<Objekt*> open{o->Inhalt};
    while (!open.empty()) {
      Objekt* node = open.back();
      if (node == nullptr) {
        open.pop_back();
        continue;
      }
      open.back() = node->next;
      ++i;
      node->x = c.positions[i].x;
      node->y = c.positions[i].y;
      open.push_back(node->Inhalt);
    }
  }
  inverse.from = ChildPath(c.to, index);
  inverse.to = std::move(oldParent);
  inverse.index = from;
  return inverse;
}
void ReleaseOne(Move& /*c*/, Retired& /*retired*/) {}
void NameOne(const Move& c, Named& named) {
  Name(c.from.map, named);
  Name(c.to.map, named);
}
void MarkOne(const Move& /*c*/, LivingLists& /*living*/) {}
std::size_t BytesOne(const Move& c) {
  return c.positions.capacity() * sizeof(Move::Position);
}
const Spieler* TargetOne(const Move& c) {
  return c.from.map.owner;
}
void WriteOne(RecordWriter& w, const Move& c) {
  WritePath(w, c.from);
  WritePath(w, c.to);
  WriteIndex(w, c.index);
  WriteCount(w, c.positions.size());
  for (const Move::Position& position : c.positions) {
    WriteByte(w, position.x);
    WriteByte(w, position.y);
  }
}
bool ReadOne(RecordReader& r, Move& c) {
  if (!ReadObjektPath(r, c.from, Where::BelowAField) || !ReadPath(r, c.to)) return false;
  // The container is looked for once the Objekt is out of its own, so never within it.
  const Objekt* moved = Resolve(*r.world, c.from);
  std::size_t count = 0;
  if (Resolve(*r.world, c.to, moved) == nullptr || !ReadIndex(r, c.index) ||
      !ReadCount(r, count, r.bytes.size())) {
    return false;
  }
  // Positions are one for each Objekt of the tree, or none.
  if (count != 0 && count != TreeSize(*moved)) return false;
  for (std::size_t i = 0; i < count; ++i) {
    Move::Position position;
    if (!ReadByte(r, position.x) || !ReadByte(r, position.y)) return false;
    c.positions.push_back(position);
  }
  return true;
}

// ---- SetIds ----

Change ApplyOne(World& world, SetIds c) {
  TouchOwn(world, c.at);
  Objekt& o = Find(world, c.at);
  std::swap(o.Ids, c.ids);
  // The editor's lists are made apart from the pool: the pool's sweep finds them here.
  if (o.Ids != nullptr) world.pool.loose.insert(o.Ids);
  return c;
}
void ReleaseOne(SetIds& /*c*/, Retired& /*retired*/) {}
void NameOne(const SetIds& c, Named& named) {
  Name(c.at.map, named);
}
void MarkOne(const SetIds& c, LivingLists& living) {
  if (c.ids != nullptr) living.insert(c.ids);
}
std::size_t BytesOne(const SetIds& /*c*/) {
  return 0;
}
const Spieler* TargetOne(const SetIds& c) {
  return c.at.map.owner;
}
void WriteOne(RecordWriter& w, const SetIds& c) {
  WritePath(w, c.at);
  WriteIds(w, c.ids);
}
bool ReadOne(RecordReader& r, SetIds& c) {
  if (!ReadObjektPath(r, c.at, Where::Anywhere) || !ReadIds(r, c.ids)) return false;
  // Tried and taken back, the change puts both lists on the loose ones.
  const std::unordered_set<IdList>& loose = r.world->pool.loose;
  for (const IdList list : {Resolve(*r.world, c.at)->Ids, c.ids}) {
    if (list != nullptr && !loose.contains(list)) r.loosened.push_back(list);
  }
  return true;
}

// ---- Create ----

Change ApplyOne(World& world, const Create& c) {
  Touch(world, c.parent);
  Objekt& parent = Find(world, c.parent);
  const std::size_t index = std::min(c.index, Count(parent));
  InsertChild(parent, *c.objekt, index);
  return Destroy{ChildPath(c.parent, index)};
}
void ReleaseOne(Create& c, Retired& /*retired*/) {
  FreeTree(c.objekt);
  c.objekt = nullptr;
}
void NameOne(const Create& c, Named& named) {
  Name(c.parent.map, named);
}
void MarkOne(const Create& c, LivingLists& living) {
  MarkTree(c.objekt, living);
}
std::size_t BytesOne(const Create& c) {
  return TreeSize(*c.objekt) * kObjektBytes + c.parent.below.size() * 2;
}
const Spieler* TargetOne(const Create& c) {
  return c.parent.map.owner;
}
void WriteOne(RecordWriter& w, const Create& c) {
  assert(c.objekt != nullptr && "a new Objekt to put in");
  WritePath(w, c.parent);
  WriteIndex(w, c.index);
  WriteTree(w, *c.objekt);
}
bool ReadOne(RecordReader& r, Create& c) {
  if (!ReadObjektPath(r, c.parent, Where::Anywhere) || !ReadIndex(r, c.index) ||
      !ReadTree(r, c.objekt)) {
    return false;
  }
  r.trees.push_back(c.objekt);
  return true;
}

// ---- Destroy ----

Change ApplyOne(World& world, Destroy c) {
  Touch(world, c.at);
  const std::size_t index = c.at.below.back();
  ObjektPath parent = ParentPath(c.at);
  Objekt* o = DetachChild(Find(world, parent), index);
  return Create{std::move(parent), index, o};
}
void ReleaseOne(Destroy& /*c*/, Retired& /*retired*/) {}
void NameOne(const Destroy& c, Named& named) {
  Name(c.at.map, named);
}
void MarkOne(const Destroy& /*c*/, LivingLists& /*living*/) {}
std::size_t BytesOne(const Destroy& /*c*/) {
  return 0;
}
const Spieler* TargetOne(const Destroy& c) {
  return c.at.map.owner;
}
void WriteOne(RecordWriter& w, const Destroy& c) {
  WritePath(w, c.at);
}
bool ReadOne(RecordReader& r, Destroy& c) {
  return ReadObjektPath(r, c.at, Where::BelowAField);
}

// ---- SetPopulations ----

Change ApplyOne(World& world, SetPopulations c) {
  Spielfeld& spielfeld = MapOf(world, c.map);
  for (SetPopulations::Population& field : c.fields) {
    std::swap(spielfeld.cells[field.cell]->Anzahl, field.anzahl);
    FieldTouched(spielfeld, field.cell);
  }
  std::reverse(c.fields.begin(), c.fields.end());
  return c;
}
void ReleaseOne(SetPopulations& /*c*/, Retired& /*retired*/) {}
void NameOne(const SetPopulations& c, Named& named) {
  Name(c.map, named);
}
void MarkOne(const SetPopulations& /*c*/, LivingLists& /*living*/) {}
std::size_t BytesOne(const SetPopulations& c) {
  return c.fields.capacity() * sizeof(SetPopulations::Population);
}
const Spieler* TargetOne(const SetPopulations& c) {
  return c.map.owner;
}
void WriteOne(RecordWriter& w, const SetPopulations& c) {
  WritePlace(w, c.map);
  WriteCount(w, c.fields.size());
  for (const SetPopulations::Population& field : c.fields) {
    WriteCount(w, field.cell);
    WriteInt16(w, field.anzahl);
  }
}
bool ReadOne(RecordReader& r, SetPopulations& c) {
  std::size_t count = 0;
  if (!ReadMapWithFields(r, c.map) || !ReadCount(r, count, r.bytes.size())) return false;
  for (std::size_t i = 0; i < count; ++i) {
    SetPopulations::Population field;
    if (!ReadCell(r, field.cell) || !ReadInt16(r, field.anzahl)) return false;
    c.fields.push_back(field);
  }
  return true;
}

// ---- SwapFields ----

Change ApplyOne(World& world, SwapFields c) {
  Spielfeld& spielfeld = MapOf(world, c.map);
  for (SwapFields::Field& field : c.fields) {
    std::swap(spielfeld.cells[field.cell], field.feld);
    Touched(spielfeld, field.cell);
  }
  std::reverse(c.fields.begin(), c.fields.end());
  return c;
}
void ReleaseOne(SwapFields& c, Retired& /*retired*/) {
  for (SwapFields::Field& field : c.fields) {
    FreeTree(field.feld);
    field.feld = nullptr;
  }
}
void NameOne(const SwapFields& c, Named& named) {
  Name(c.map, named);
}
void MarkOne(const SwapFields& c, LivingLists& living) {
  for (const SwapFields::Field& field : c.fields) MarkTree(field.feld, living);
}
std::size_t BytesOne(const SwapFields& c) {
  std::size_t bytes = c.fields.capacity() * sizeof(SwapFields::Field);
  for (const SwapFields::Field& f : c.fields) bytes += TreeSize(*f.feld) * kObjektBytes;
  return bytes;
}
const Spieler* TargetOne(const SwapFields& c) {
  return c.map.owner;
}
void WriteOne(RecordWriter& w, const SwapFields& c) {
  WritePlace(w, c.map);
  WriteCount(w, c.fields.size());
  for (const SwapFields::Field& field : c.fields) {
    WriteCount(w, field.cell);
    WriteTree(w, *field.feld);
  }
}
bool ReadOne(RecordReader& r, SwapFields& c) {
  std::size_t count = 0;
  if (!ReadMapWithFields(r, c.map) || !ReadCount(r, count, r.bytes.size())) return false;
  for (std::size_t i = 0; i < count; ++i) {
    SwapFields::Field field;
    if (!ReadCell(r, field.cell) || !ReadTree(r, field.feld)) return false;
    r.trees.push_back(field.feld);
    c.fields.push_back(field);
  }
  return true;
}

// ---- AddPlayer ----

// The flags of a player's record: whether it becomes the active player, whether its map came
// from its map file.
constexpr std::uint8_t kActive = 1;
constexpr std::uint8_t kMapFromFolder = 2;

Change ApplyOne(World& world, AddPlayer c) {
  AppendSpieler(world, *c.spieler);
  if (c.active) world.AktiverSpieler = c.spieler;
  return RemovePlayer{};
}
void ReleaseOne(AddPlayer& c, Retired& retired) {
  retired.push_back({c.spieler, false});
  c.spieler = nullptr;
}
void NameOne(const AddPlayer& c, Named& named) {
  if (c.spieler != nullptr) named.insert(c.spieler);
}
void MarkOne(const AddPlayer& c, LivingLists& living) {
  if (c.spieler != nullptr) MarkLists(c.spieler->spielfeld, living);
}
std::size_t BytesOne(const AddPlayer& c) {
  return sizeof(Spieler) + (HasSpielfeld(*c.spieler) ? kCells * kObjektBytes : 0);
}
const Spieler* TargetOne(const AddPlayer& /*c*/) {
  return nullptr;
}
void WriteOne(RecordWriter& w, const AddPlayer& c) {
  assert(c.spieler != nullptr && "a player to add");
  const Spieler& spieler = *c.spieler;
  WriteByte(w, static_cast<std::uint8_t>((c.active ? kActive : 0) |
                                         (spieler.mapFromFolder ? kMapFromFolder : 0)));
  WriteName(w, spieler.Name);
  WriteName(w, spieler.Reich);
  WriteSpielfeld(w, spieler.spielfeld);
  // The changes after it find it at the end of the list.
  w.players.push_back(c.spieler);
  if (c.active) w.active = c.spieler;
}
bool ReadOne(RecordReader& r, AddPlayer& c) {
  std::uint8_t flags = 0;
  if (!ReadByte(r, flags) || (flags & ~(kActive | kMapFromFolder)) != 0) return false;
  c.active = (flags & kActive) != 0;
  c.spieler = AllocateSpieler();
  r.players.push_back(c.spieler);
  c.spieler->mapFromFolder = (flags & kMapFromFolder) != 0;
  return ReadName(r, c.spieler->Name) && ReadName(r, c.spieler->Reich) &&
         ReadSpielfeld(r, c.spieler->spielfeld);
}

// ---- RemovePlayer ----

Change ApplyOne(World& world, RemovePlayer /*c*/) {
  Spieler* spieler = RemoveLastSpieler(world);
  assert(spieler != nullptr && "no player to take off");
  const bool active = world.AktiverSpieler == spieler;
  if (active) world.AktiverSpieler = nullptr;
  return AddPlayer{spieler, active};
}
void ReleaseOne(RemovePlayer& /*c*/, Retired& /*retired*/) {}
void NameOne(const RemovePlayer& /*c*/, Named& /*named*/) {}
void MarkOne(const RemovePlayer& /*c*/, LivingLists& /*living*/) {}
std::size_t BytesOne(const RemovePlayer& /*c*/) {
  return 0;
}
const Spieler* TargetOne(const RemovePlayer& /*c*/) {
  return nullptr;
}
void WriteOne(RecordWriter& w, const RemovePlayer& /*c*/) {
  if (w.players.empty()) return;  // reads as none: there is no player to take off
  if (w.players.back() == w.active) w.active = nullptr;
  w.players.pop_back();
}
bool ReadOne(RecordReader& r, RemovePlayer& /*c*/) {
  return r.world->SpielerList != nullptr;
}

// ---- Load ----

// The flags of a load's record.
constexpr std::uint8_t kFromFolder = 1;
constexpr std::uint8_t kWithPlayers = 2;

Change ApplyOne(World& world, Load c) {
  Spielfeld& spielfeld = MapOf(world, c.map);
  assert(c.cells.size() == spielfeld.cells.size() && "a load replaces the whole map");
  std::swap_ranges(spielfeld.cells.begin(), spielfeld.cells.end(), c.cells.begin());
  TouchedAll(spielfeld);
  std::swap(FromFolder(world, c.map), c.fromFolder);
  if (c.withPlayers) std::swap(world.SpielerList, c.players);
  std::swap(c.heldRecords, c.shownRecords);
  return c;
}
void ReleaseOne(Load& c, Retired& retired) {
  for (Objekt*& feld : c.cells) {
    FreeTree(feld);
    feld = nullptr;
  }
  // The list comes apart: a record kept for a while (the active player) leads to no other.
  while (c.players != nullptr) {
    Spieler* next = c.players->next;
    c.players->next = nullptr;
    retired.push_back({c.players, true});
    c.players = next;
  }
}
void NameOne(const Load& c, Named& named) {
  Name(c.map, named);
  for (const Spieler* s = c.players; s != nullptr; s = s->next) named.insert(s);
}
void MarkOne(const Load& c, LivingLists& living) {
  for (const Objekt* feld : c.cells) MarkTree(feld, living);
  for (const Spieler* s = c.players; s != nullptr; s = s->next) MarkLists(s->spielfeld, living);
}
std::size_t BytesOne(const Load& c) {
  // One pointer a cell, and the records it holds.
  const std::size_t cellBytes = sizeof(c.cells.front());  // NOLINT(bugprone-sizeof-expression)
  return c.cells.capacity() * cellBytes + c.heldRecords * kObjektBytes + c.source.size();
}
const Spieler* TargetOne(const Load& c) {
  return c.map.owner;
}
void WriteOne(RecordWriter& w, const Load& c) {
  // What would follow stands on the map loaded, which the record does not hold.
  assert(w.changesAfter == 0 && "a Load ends its step");
  WritePlace(w, c.map);
  WriteByte(w, static_cast<std::uint8_t>((c.fromFolder ? kFromFolder : 0) |
                                         (c.withPlayers ? kWithPlayers : 0)));
  WriteString(w, c.source);
}
bool ReadOne(RecordReader& r, Load& c) {
  std::uint8_t flags = 0;
  if (r.changesAfter != 0 || !ReadPlace(r, c.map) || !ReadByte(r, flags) ||
      (flags & ~(kFromFolder | kWithPlayers)) != 0) {
    return false;
  }
  c.fromFolder = (flags & kFromFolder) != 0;
  c.withPlayers = (flags & kWithPlayers) != 0;
  return ReadString(r, c.source);
}

// ---- Reading a record's changes ----

// A change of the kind a record's kind byte names, not yet read.
template <std::size_t... Kind>
std::optional<Change> ChangeOfKind(std::size_t kind, std::index_sequence<Kind...> /*kinds*/) {
  static constexpr std::array<Change (*)(), sizeof...(Kind)> kMake = {
      +[] { return Change{std::in_place_index<Kind>}; }...};
  if (kind >= kMake.size()) return std::nullopt;
  return kMake[kind]();
}

// The step's changes, each read on the world as the ones before it leave it: those are
// applied on the way, their inverses kept in tried.
bool ReadSteps(RecordReader& r, StepRecord& step, std::vector<Change>& tried) {
  std::uint8_t version = 0;
  std::size_t count = 0;
  if (!ReadByte(r, version) || version != kStepRecordVersion || !ReadString(r, step.what) ||
      !ReadPlace(r, step.map) || !ReadCount(r, count, r.bytes.size())) {
    return false;
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) {
      // A copy: what the change holds stays the step's, the world only borrows it.
      Change before = step.changes.back();
      tried.emplace_back();
      try {
        tried.back() = Apply(*r.world, std::move(before));
      } catch (...) {
        tried.pop_back();
        throw;
      }
    }
    std::uint8_t kind = 0;
    if (!ReadByte(r, kind)) return false;
    std::optional<Change> change =
        ChangeOfKind(kind, std::make_index_sequence<std::variant_size_v<Change>>{});
    if (!change) return false;
    r.changesAfter = count - 1 - i;
    if (!std::visit([&r](auto& c) { return ReadOne(r, c); }, *change)) return false;
    step.changes.push_back(std::move(*change));
  }
  return r.bytes.empty();
}

}  // namespace

// No owner means the Master.
Spielfeld& MapOf(World& world, MapRef map) {
  return map.owner != nullptr ? map.owner->spielfeld : world.Master;
}

const Spielfeld& MapOf(const World& world, MapRef map) {
  return map.owner != nullptr ? map.owner->spielfeld : world.Master;
}

// Columns and rows count from 1. An empty below stands for the field itself.
ObjektPath FieldPath(MapRef map, int x, int y) {
  return {map, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), {}};
}

ObjektPath ChildPath(const ObjektPath& path, std::size_t index) {
  ObjektPath child = path;
  child.below.push_back(static_cast<std::uint16_t>(index));
  return child;
}

ObjektPath ParentPath(const ObjektPath& path) {
  assert(!path.below.empty() && "a field has no container");
  ObjektPath parent = path;
  parent.below.pop_back();
  return parent;
}

Objekt& Find(World& world, const ObjektPath& path) {
  Objekt* o = MapOf(world, path.map).at(path.x, path.y);
  for (const std::uint16_t index : path.below) {
    Objekt* node = o->Inhalt;
    for (std::uint16_t i = 0; i < index && node != nullptr; ++i) node = node->next;
    assert(node != nullptr && "the path leads to no Objekt");
    o = node;  // NOLINT(clang-analyzer-core.NullDereference): every path leads to one
  }
  return *o;
}

const Objekt& Find(const World& world, const ObjektPath& path) {
  return Find(const_cast<World&>(world), path);  // NOLINT: the same walk, read only
}

std::optional<ObjektPath> PathOf(const World& world, MapRef map, const Objekt& objekt) {
  std::vector<std::uint16_t> below;
  const Objekt* o = &objekt;
  while (o->parent != nullptr) {
    std::uint16_t index = 0;
    for (const Objekt* node = o->parent->Inhalt; node != o; node = node->next) ++index;
    below.push_back(index);
    o = o->parent;
  }
  std::reverse(below.begin(), below.end());
  const Spielfeld& spielfeld = MapOf(world, map);
  for (int x = 1; x <= kColumns; ++x) {
    for (int y = 1; y <= kRows; ++y) {
      if (spielfeld.at(x, y) == o) {
        return ObjektPath{map, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), below};
      }
    }
  }
  return std::nullopt;
}

Change Apply(World& world, Change change) {
  // The variant is a copy of the caller's or moved in, so its content can be moved on; the
  // returned change undoes this one.
  return std::visit([&world](auto& c) { return ApplyOne(world, std::move(c)); }, change);
}

void ReleaseHeld(Change& change, std::vector<RetiredPlayer>& retired) {
  std::visit([&retired](auto& c) { ReleaseOne(c, retired); }, change);
}

void NamedPlayers(const Change& change, std::unordered_set<const Spieler*>& named) {
  std::visit([&named](const auto& c) { NameOne(c, named); }, change);
}

void MarkHeldLists(const Change& change, LivingLists& living) {
  std::visit([&living](const auto& c) { MarkOne(c, living); }, change);
}

std::size_t TreeSize(const Objekt& root) {
  std::size_t n = 1;
  ForEachBelow(root, [&n](const Objekt&) { ++n; });
  return n;
}

std::size_t HeldBytes(const Change& change) {
  return sizeof(Change) + std::visit([](const auto& c) { return BytesOne(c); }, change);
}

const Spieler* TargetOf(const Change& change) {
  return std::visit([](const auto& c) { return TargetOne(c); }, change);
}

void WriteStepRecord(const World& world, std::string_view what, MapRef map,
                     const std::vector<Change>& changes, std::string& out) {
  RecordWriter w = StartWriting(world, out);
  WriteByte(w, kStepRecordVersion);
  WriteString(w, what);
  WritePlace(w, map);
  WriteCount(w, changes.size());
  for (std::size_t i = 0; i < changes.size(); ++i) {
    w.changesAfter = changes.size() - 1 - i;
    WriteByte(w, static_cast<std::uint8_t>(changes[i].index()));
    std::visit([&w](const auto& c) { WriteOne(w, c); }, changes[i]);
  }
}

std::optional<StepRecord> ReadStepRecord(World& world, std::string_view bytes) {
  RecordReader r = StartReading(world, bytes);
  StepRecord step;
  std::vector<Change> tried;
  // Taking back what was tried gives the active player back too: adding a player who becomes
  // active and taking it off again leaves none active.
  Spieler* const active = world.AktiverSpieler;
  const auto takeBack = [&] {
    while (!tried.empty()) {
      Apply(world, std::move(tried.back()));  // gives back the copy tried: the step holds it
      tried.pop_back();
    }
    world.AktiverSpieler = active;
    TakeBackLoosened(r);
  };
  bool read = false;
  try {
    read = ReadSteps(r, step, tried);
  } catch (...) {
    takeBack();
    GiveBack(r);
    throw;
  }
  takeBack();
  if (!read) {
    GiveBack(r);
    return std::nullopt;
  }
  return step;
}

}  // namespace sl
