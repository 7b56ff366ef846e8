// The parts of a step's record.
#include "editing/change_record.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>
#include <span>

#include "platform/memory.h"
#include "storage/map_file.h"

namespace sl {

namespace {

constexpr std::string_view kClosingName = "0Objekt";
constexpr std::size_t kLongestId = IdText{}.chars.size();
// The most a count may take: 9 bytes of 7 bits stay within 64 bits.
constexpr int kLongestCount = 9;

// A place beyond every map: what a map of no listed and no active player is written as, so
// that reading its record gives none.
std::size_t NoPlace(const RecordWriter& w) {
  return w.players.size() + 2;
}

enum class MapForm : std::uint8_t { None = 0, Fresh = 1, Fields = 2 };

void WriteRecord(RecordWriter& w, const MapRecord& record) {
  w.out->append(reinterpret_cast<const char*>(record.data()), record.size());
}

// The record of an Objekt below a tree's root: one named as the closing record goes nameless.
MapRecord BelowRecord(const Objekt& objekt) {
  if (objekt.Name != kClosingName) return ObjektToRecord(objekt);
  Objekt nameless = objekt;
  nameless.Name = "";
  return ObjektToRecord(nameless);
}

// Whether a map is as NewSpielfeld makes it: every field of Typ 0 with the one ID "Feld", the
// name of a new Objekt and nothing else.
bool IsFresh(const Spielfeld& spielfeld) {
  for (int x = 1; x <= kColumns; ++x) {
    for (int y = 1; y <= kRows; ++y) {
      const Objekt* feld = spielfeld.at(x, y);
      if (feld == nullptr || feld->x != x || feld->y != y || feld->Typ != 0 || feld->Anzahl != 0 ||
          feld->Wert != 0 || feld->Besitz != 0 || feld->Inhalt != nullptr ||
          feld->Name != "unbenannt"_cp || JoinIds(feld->Ids) != "Feld|"_cp) {
        return false;
      }
    }
  }
  return true;
}

void ReleaseList(IdList list) {
  for (auto* node = const_cast<IdNode*>(list); node != nullptr;) {  // NOLINT: made here
    IdNode* after = node->next;
    StoreDelete(node);
    node = after;
  }
}

bool SameIds(IdList list, const std::vector<IdText>& ids) {
  for (const IdText& id : ids) {
    if (list == nullptr || list->text != id) return false;
    list = list->next;
  }
  return list == nullptr;
}

// Every Objekt below the root, each before what it contains, in the order of the Inhalt lists
// (the order the records are written in).
std::vector<Objekt*> EveryBelow(Objekt& root) {
  std::vector<Objekt*> below;
  // The tree is the caller's to change; the walk only reads its lists.
  ForEachBelow(root, [&below](const Objekt& o) {
    below.push_back(const_cast<Objekt*>(&o));  // NOLINT(cppcoreguidelines-pro-type-const-cast)
  });
  return below;
}

// The IDs of an Objekt read from its record as the list written there. The map loader pools a
// text one AddId for each ID, which drops an empty ID within it ("Feld||Ufer|" gives Feld,
// Ufer); the editor makes such a list apart from the pool, and so does this.
void IdsAsWritten(RecordReader& r, Objekt& objekt, std::string_view written) {
  if (JoinIds(objekt.Ids).view() == written) return;
  objekt.Ids = ParseIdText(written);
  r.apart.push_back(objekt.Ids);
  r.world->pool.loose.insert(objekt.Ids);
}

// The root's children block, the IDs of those below it as they were written, and the names of
// those that were written nameless.
bool ReadBelow(RecordReader& r, Objekt& root, const std::vector<std::size_t>& closingNamed) {
  MapReader reader;
  reader.pool = &r.world->pool;
  reader.bytes = std::span(reinterpret_cast<const std::uint8_t*>(r.bytes.data()), r.bytes.size());
  const StorageResult result = ReadChildren(reader, root);
  const std::string_view records = r.bytes.substr(0, r.bytes.size() - reader.bytes.size());
  r.bytes.remove_prefix(records.size());
  if (!result.ok()) return false;
  const std::vector<Objekt*> below = EveryBelow(root);
  // The records read, but for the closing ones, are those of the walk below the root.
  std::size_t next = 0;
  for (std::size_t at = 0; at + kMapRecordSize <= records.size(); at += kMapRecordSize) {
    MapRecord record;
    std::memcpy(record.data(), records.data() + at, record.size());
    if (IsClosingRecord(record)) continue;
    if (next == below.size()) return false;
    IdsAsWritten(r, *below[next++], IdsTextOf(record));
  }
  for (const std::size_t position : closingNamed) {
    if (position >= below.size() || !below[position]->Name.empty()) return false;
    below[position]->Name = kClosingName;
  }
  return true;
}

}  // namespace

RecordWriter StartWriting(const World& world, std::string& out) {
  RecordWriter w;
  w.world = &world;
  w.out = &out;
  for (const Spieler* s = world.SpielerList; s != nullptr; s = s->next) w.players.push_back(s);
  w.active = world.AktiverSpieler;
  return w;
}

RecordReader StartReading(World& world, std::string_view bytes) {
  RecordReader r;
  r.world = &world;
  r.bytes = bytes;
  r.mark = MarkOf(world.pool);
  return r;
}

void TakeBackLoosened(RecordReader& r) {
  for (const IdList list : r.loosened) r.world->pool.loose.erase(list);
  r.loosened.clear();
}

void GiveBack(RecordReader& r) {
  for (Objekt* root : r.trees) FreeTree(root);
  r.trees.clear();
  for (Spieler* spieler : r.players) ReleaseSpieler(spieler);
  r.players.clear();
  for (const IdList list : r.apart) {
    r.world->pool.loose.erase(list);
    ReleaseList(list);
  }
  r.apart.clear();
  RollBack(r.world->pool, r.mark);
}

void FreeTree(Objekt* root) {
  if (root == nullptr) return;
  FreeSubtree(*root);
  ReleaseObjekt(root);
}

void WriteByte(RecordWriter& w, std::uint8_t byte) {
  w.out->push_back(static_cast<char>(byte));
}

void WriteCount(RecordWriter& w, std::uint64_t count) {
  while (count >= 0x80) {
    WriteByte(w, static_cast<std::uint8_t>((count & 0x7Fu) | 0x80u));
    count >>= 7;
  }
  WriteByte(w, static_cast<std::uint8_t>(count));
}

void WriteInt16(RecordWriter& w, std::int16_t number) {
  const auto bits = static_cast<std::uint16_t>(number);
  WriteByte(w, static_cast<std::uint8_t>(bits & 0xFFu));
  WriteByte(w, static_cast<std::uint8_t>(bits >> 8));
}

void WriteString(RecordWriter& w, std::string_view text) {
  WriteCount(w, text.size());
  w.out->append(text);
}

void WriteName(RecordWriter& w, const NameText& name) {
  WriteByte(w, name.length);
  w.out->append(name.view());
}

void WritePlace(RecordWriter& w, MapRef map) {
  if (map.owner == nullptr) return WriteCount(w, 0);
  const auto listed = std::find(w.players.begin(), w.players.end(), map.owner);
  if (listed != w.players.end()) {
    return WriteCount(w, static_cast<std::size_t>(listed - w.players.begin()) + 1);
  }
  // The views show the Master, a listed player's map or the active player's: no step changes
  // another.
  assert(map.owner == w.active && "a map of a player in no list and not active");
  WriteCount(w, map.owner == w.active ? w.players.size() + 1 : NoPlace(w));
}

void WritePath(RecordWriter& w, const ObjektPath& path) {
  WritePlace(w, path.map);
  WriteByte(w, path.x);
  WriteByte(w, path.y);
  WriteCount(w, path.below.size());
  for (const std::uint16_t index : path.below) WriteCount(w, index);
}

void WriteIndex(RecordWriter& w, std::size_t index) {
  // Every position beyond the end puts the Objekt at the end: those beyond any Inhalt there is
  // are written as kAtTheEnd.
  const bool atTheEnd = index >= std::numeric_limits<std::uint32_t>::max();
  WriteCount(w, atTheEnd ? 0 : std::uint64_t{index} + 1);
}

void WriteIds(RecordWriter& w, IdList ids) {
  std::size_t count = 0;
  for (const IdNode* node = ids; node != nullptr; node = node->next) ++count;
  WriteCount(w, count);
  for (const IdNode* node = ids; node != nullptr; node = node->next) {
    WriteByte(w, node->text.length);
    w.out->append(node->text.view());
  }
}

void WriteTree(RecordWriter& w, const Objekt& root) {
  std::vector<std::size_t> closingNamed;
  std::size_t position = 0;
  ForEachBelow(root, [&](const Objekt& o) {
    if (o.Name == kClosingName) closingNamed.push_back(position);
    ++position;
  });
  WriteCount(w, closingNamed.size());
  for (const std::size_t at : closingNamed) WriteCount(w, at);

  WriteRecord(w, ObjektToRecord(root));
  const MapRecord closing = ObjektToRecord(*w.world->Sentinel);
  // The next child to write at each open level; a level without one gets its closing record.
  std::vector<const Objekt*> open{root.Inhalt};
  while (!open.empty()) {
    const Objekt* node = open.back();
    if (node == nullptr) {
      open.pop_back();
      WriteRecord(w, closing);
      continue;
    }
    open.back() = node->next;
    WriteRecord(w, BelowRecord(*node));
    open.push_back(node->Inhalt);
  }
}

void WriteSpielfeld(RecordWriter& w, const Spielfeld& spielfeld) {
  if (spielfeld.cells.front() == nullptr)
    return WriteByte(w, static_cast<std::uint8_t>(MapForm::None));
  if (IsFresh(spielfeld)) return WriteByte(w, static_cast<std::uint8_t>(MapForm::Fresh));
  WriteByte(w, static_cast<std::uint8_t>(MapForm::Fields));
  for (const Objekt* feld : spielfeld.cells) WriteTree(w, *feld);
}

bool ReadByte(RecordReader& r, std::uint8_t& byte) {
  if (r.bytes.empty()) return false;
  byte = static_cast<std::uint8_t>(r.bytes.front());
  r.bytes.remove_prefix(1);
  return true;
}

bool ReadCount(RecordReader& r, std::size_t& count, std::size_t most) {
  std::uint64_t value = 0;
  for (int i = 0; i < kLongestCount; ++i) {
    std::uint8_t byte = 0;
    if (!ReadByte(r, byte)) return false;
    value |= std::uint64_t{byte & 0x7Fu} << (7 * i);
    if ((byte & 0x80u) == 0) {
      // A last byte of 0 after the first only makes the count longer than it is.
      if (byte == 0 && i > 0) return false;
      if (value > most) return false;
      count = static_cast<std::size_t>(value);
      return true;
    }
  }
  return false;
}

bool ReadInt16(RecordReader& r, std::int16_t& number) {
  std::uint8_t low = 0;
  std::uint8_t high = 0;
  if (!ReadByte(r, low) || !ReadByte(r, high)) return false;
  number = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
  return true;
}

bool ReadString(RecordReader& r, std::string& text) {
  std::size_t length = 0;
  if (!ReadCount(r, length, r.bytes.size())) return false;
  text.assign(r.bytes.substr(0, length));
  r.bytes.remove_prefix(length);
  return true;
}

bool ReadName(RecordReader& r, NameText& name) {
  std::uint8_t length = 0;
  if (!ReadByte(r, length) || length > name.chars.size() || length > r.bytes.size()) return false;
  name = r.bytes.substr(0, length);
  r.bytes.remove_prefix(length);
  return true;
}

bool ReadPlace(RecordReader& r, MapRef& map) {
  std::size_t place = 0;
  if (!ReadCount(r, place, std::numeric_limits<std::uint32_t>::max())) return false;
  if (place == 0) {
    map = MapRef{};
    return true;
  }
  const World& world = *r.world;
  std::size_t position = 1;
  bool activeListed = false;
  for (Spieler* s = world.SpielerList; s != nullptr; s = s->next, ++position) {
    if (position == place) {
      map = MapRef{s};
      return true;
    }
    if (s == world.AktiverSpieler) activeListed = true;
  }
  if (place != position || world.AktiverSpieler == nullptr || activeListed) return false;
  map = MapRef{world.AktiverSpieler};
  return true;
}

bool ReadPath(RecordReader& r, ObjektPath& path) {
  std::size_t depth = 0;
  if (!ReadPlace(r, path.map) || !ReadByte(r, path.x) || !ReadByte(r, path.y) || path.x < 1 ||
      path.x > kColumns || path.y < 1 || path.y > kRows ||
      !ReadCount(r, depth, static_cast<std::size_t>(kDeepestNesting))) {
    return false;
  }
  path.below.clear();
  for (std::size_t level = 0; level < depth; ++level) {
    std::size_t index = 0;
    if (!ReadCount(r, index, std::numeric_limits<std::uint16_t>::max())) return false;
    path.below.push_back(static_cast<std::uint16_t>(index));
  }
  return true;
}

bool ReadIndex(RecordReader& r, std::size_t& index) {
  std::size_t written = 0;
  if (!ReadCount(r, written, std::numeric_limits<std::uint32_t>::max())) return false;
  index = written == 0 ? kAtTheEnd : written - 1;
  return true;
}

bool ReadIds(RecordReader& r, IdList& ids) {
  std::size_t count = 0;
  if (!ReadCount(r, count, r.bytes.size())) return false;
  std::vector<IdText> read;
  bool anEmptyOne = false;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t length = 0;
    if (!ReadByte(r, length) || length > kLongestId || length > r.bytes.size()) return false;
    const std::string_view id = r.bytes.substr(0, length);
    r.bytes.remove_prefix(length);
    // A "|" ends an ID: no list holds one within.
    if (id.find('|') != std::string_view::npos) return false;
    anEmptyOne = anEmptyOne || id.empty();
    read.emplace_back(id);
  }
  ids = nullptr;
  if (read.empty()) return true;
  if (!anEmptyOne) {
    Objekt pooled;
    InitObjekt(pooled);
    for (const IdText& id : read) AddId(r.world->pool, pooled, id.view());
    ids = pooled.Ids;
  }
  if (!SameIds(ids, read)) {
    // The list as a text that ParseIdText gives back whole: each ID closed by its "|", and one
    // more, so that an empty ID at the end is read too.
    std::string text;
    for (const IdText& id : read) text.append(id.view()).push_back('|');
    text.push_back('|');
    ids = ParseIdText(text);
    r.apart.push_back(ids);
    assert(SameIds(ids, read) && "the text gives back the list");
  }
  return true;
}

bool ReadTree(RecordReader& r, Objekt*& root) {
  root = nullptr;
  std::size_t count = 0;
  if (!ReadCount(r, count, r.bytes.size())) return false;
  std::vector<std::size_t> closingNamed;
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t position = 0;
    if (!ReadCount(r, position, r.bytes.size())) return false;
    if (!closingNamed.empty() && position <= closingNamed.back()) return false;
    closingNamed.push_back(position);
  }
  MapRecord record;
  if (r.bytes.size() < record.size()) return false;
  std::memcpy(record.data(), r.bytes.data(), record.size());
  r.bytes.remove_prefix(record.size());
  if (!RecordIsSound(record)) return false;
  Objekt* made = RecordToObjekt(r.world->pool, record);
  IdsAsWritten(r, *made, IdsTextOf(record));
  bool read = false;
  try {
    read = ReadBelow(r, *made, closingNamed);
  } catch (...) {
    FreeTree(made);
    throw;
  }
  if (!read) {
    FreeTree(made);
    return false;
  }
  root = made;
  return true;
}

bool ReadSpielfeld(RecordReader& r, Spielfeld& spielfeld) {
  std::uint8_t form = 0;
  if (!ReadByte(r, form)) return false;
  switch (MapForm{form}) {
    case MapForm::None:
      return true;
    case MapForm::Fresh:
      NewSpielfeld(*r.world, spielfeld);
      return true;
    case MapForm::Fields:
      for (Objekt*& feld : spielfeld.cells) {
        if (!ReadTree(r, feld)) return false;
      }
      TouchedAll(spielfeld);
      return true;
  }
  return false;  // a form no writer makes
}

const Objekt* Resolve(const World& world, const ObjektPath& path, const Objekt* skipped) {
  if (path.x < 1 || path.x > kColumns || path.y < 1 || path.y > kRows) return nullptr;
  const Objekt* o = MapOf(world, path.map).at(path.x, path.y);
  for (const std::uint16_t index : path.below) {
    if (o == nullptr) return nullptr;
    const Objekt* node = o->Inhalt;
    for (std::size_t i = 0; node != nullptr; node = node->next) {
      if (node == skipped) continue;
      if (i == index) break;
      ++i;
    }
    o = node;
  }
  return o;
}

bool HasFields(const World& world, MapRef map) {
  return MapOf(world, map).cells.front() != nullptr;
}

std::string ChosenNote(const World& world, const Spieler* chosen) {
  std::string payload;
  RecordWriter w = StartWriting(world, payload);
  WriteByte(w, chosen != nullptr ? 1 : 0);
  if (chosen != nullptr) WritePlace(w, MapRef{const_cast<Spieler*>(chosen)});  // NOLINT: named
  return payload;
}

bool ReadChosenNote(World& world, std::string_view payload, Spieler*& chosen) {
  RecordReader r = StartReading(world, payload);
  std::uint8_t any = 0;
  if (!ReadByte(r, any) || any > 1) return false;
  MapRef place;
  if (any == 1 && (!ReadPlace(r, place) || place.owner == nullptr)) return false;
  if (!r.bytes.empty()) return false;
  chosen = place.owner;
  return true;
}

std::string MapGivenNote(const World& world, const Spieler& spieler, std::string_view source) {
  std::string payload;
  RecordWriter w = StartWriting(world, payload);
  WritePlace(w, MapRef{const_cast<Spieler*>(&spieler)});  // NOLINT: only named, not changed
  WriteString(w, source);
  return payload;
}

bool ReadMapGivenNote(World& world, std::string_view payload, Spieler*& spieler,
                      std::string& source) {
  RecordReader r = StartReading(world, payload);
  MapRef place;
  if (!ReadPlace(r, place) || place.owner == nullptr || !ReadString(r, source) ||
      !r.bytes.empty()) {
    return false;
  }
  spieler = place.owner;
  return true;
}

}  // namespace sl
