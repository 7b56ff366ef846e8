// The parts a step's record is made of: counts, numbers, texts, the place of a map, paths to
// Objekte, ID lists, Objekt trees as map-file records and player maps, each written as bytes
// and read back on the world the step is about to change. The kinds of change put them
// together (change.cpp), each in its own home.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editing/change.h"
#include "world/objekt.h"
#include "world/spielfeld.h"

namespace sl {

// Writing a record. A map is named by where its player stands in the player list as the change
// being written finds it: the changes before it in the step may have added or taken off one.
struct RecordWriter {
  const World* world = nullptr;
  std::string* out = nullptr;
  std::vector<const Spieler*> players;  // the list as the next change finds it
  const Spieler* active = nullptr;
  std::size_t changesAfter = 0;  // changes of the step after the one being written
};

RecordWriter StartWriting(const World& world, std::string& out);

// Reading a record. What it makes (Objekt trees, players, ID lists) is noted here, so that a
// record that turns out damaged gives all of it back.
struct RecordReader {
  World* world = nullptr;
  std::string_view bytes;        // not read yet
  std::size_t changesAfter = 0;  // changes of the step after the one being read
  PoolMark mark;                 // where the pool ended before the record
  std::vector<Objekt*> trees;    // held by the changes read (not by a player's map)
  std::vector<Spieler*> players;
  // Lists made apart from the pool: of SetIds, and of Objekte read whose IDs no key of the
  // pool gives (read ones are on pool.loose at once, as the editor's are once applied).
  std::vector<IdList> apart;
  // Lists that trying the changes on the way puts on pool.loose (a SetIds puts there what it
  // swaps in), which were not there before: taken off again with the changes.
  std::vector<IdList> loosened;
};

RecordReader StartReading(World& world, std::string_view bytes);
// After the changes tried on the way were taken back: pool.loose as it was before.
void TakeBackLoosened(RecordReader& reader);
// A damaged record: everything the reading made goes back to the store, the pool to where it
// ended before.
void GiveBack(RecordReader& reader);

// Gives an Objekt and everything below it back to the store.
void FreeTree(Objekt* root);

// Counts (and lengths, positions, cells) take one byte below 128, a byte more for every 7 bits
// beyond; reading refuses a count above most, and a longer form of a count than it needs.
void WriteByte(RecordWriter& w, std::uint8_t byte);
void WriteCount(RecordWriter& w, std::uint64_t count);
void WriteInt16(RecordWriter& w, std::int16_t number);
// A text of any length: its count of bytes, then the bytes.
void WriteString(RecordWriter& w, std::string_view text);
void WriteName(RecordWriter& w, const NameText& name);
void WritePlace(RecordWriter& w, MapRef map);
void WritePath(RecordWriter& w, const ObjektPath& path);
// A position in an Inhalt, kAtTheEnd included.
void WriteIndex(RecordWriter& w, std::size_t index);
void WriteIds(RecordWriter& w, IdList ids);
// An Objekt with its children block as the map file writes them. An Objekt below it named as
// the closing record is written nameless and named again when read: the count of those and
// their positions in the walk come first.
void WriteTree(RecordWriter& w, const Objekt& root);
// A player's map: none, a fresh one (as NewSpielfeld makes it), or every field's tree.
void WriteSpielfeld(RecordWriter& w, const Spielfeld& spielfeld);

bool ReadByte(RecordReader& r, std::uint8_t& byte);
bool ReadCount(RecordReader& r, std::size_t& count, std::size_t most);
bool ReadInt16(RecordReader& r, std::int16_t& number);
bool ReadString(RecordReader& r, std::string& text);
bool ReadName(RecordReader& r, NameText& name);
// A map of the world as it is now: the Master, a player of the list, or the active player
// where it is in no list.
bool ReadPlace(RecordReader& r, MapRef& map);
// A path within the map's cells and the deepest nesting; whether it names an Objekt is the
// caller's to ask (Resolve).
bool ReadPath(RecordReader& r, ObjektPath& path);
bool ReadIndex(RecordReader& r, std::size_t& index);
// An ID list through the world's pool, as the map loader pools them; a list no key of the pool
// gives (one with an empty ID) is made apart from it, as the editor makes its lists.
bool ReadIds(RecordReader& r, IdList& ids);
// A tree, owned by the caller once read; nothing of it is left when it cannot be read.
bool ReadTree(RecordReader& r, Objekt*& root);
// The map of a player record being read, which owns what is read into it.
bool ReadSpielfeld(RecordReader& r, Spielfeld& spielfeld);

// The journal's notes that are no step, written and read: the player chosen (none for no
// player), and a player's first map with the source of the file it was read from (empty for a
// fresh one). A reader says whether the payload is a whole note of a player of the world.
std::string ChosenNote(const World& world, const Spieler* chosen);
bool ReadChosenNote(World& world, std::string_view payload, Spieler*& chosen);
std::string MapGivenNote(const World& world, const Spieler& spieler, std::string_view source);
bool ReadMapGivenNote(World& world, std::string_view payload, Spieler*& spieler,
                      std::string& source);

// The Objekt a path names in the world, none when it names none (a map without a Spielfeld,
// a cell outside the map, a position beyond an Inhalt); an Objekt skipped counts as taken out
// of its container, as a move takes it out before it looks for where it goes.
const Objekt* Resolve(const World& world, const ObjektPath& path, const Objekt* skipped = nullptr);
// Whether the map has its fields (a player's has none until it is first chosen).
bool HasFields(const World& world, MapRef map);

}  // namespace sl
