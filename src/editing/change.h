// Changes to the world as small plain records. Each is applied by one function that gives back
// its inverse, so that every step of the game master can be taken back and done again. An
// Objekt is named by where it stands (its map, its cell and the child positions below the
// field), never by a pointer that a later change could leave dangling; what a change takes out
// of the world (a destroyed subtree, a replaced field, a loaded-over world) is kept by its
// inverse until the history lets go of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <variant>
#include <vector>

#include "world/objekt.h"
#include "world/spielfeld.h"

namespace sl {

// A map of the world: the Master, or the own map of a player.
struct MapRef {
  Spieler* owner = nullptr;  // none: the Master
  friend bool operator==(const MapRef&, const MapRef&) = default;
};

Spielfeld& MapOf(World& world, MapRef map);
const Spielfeld& MapOf(const World& world, MapRef map);

// Where an Objekt stands: the field of a cell of a map, and below it the position of each
// container in the Inhalt of the one above (0 is the first child).
struct ObjektPath {
  MapRef map;
  std::uint8_t x = 0;
  std::uint8_t y = 0;
  std::vector<std::uint16_t> below;
  friend bool operator==(const ObjektPath&, const ObjektPath&) = default;
};

ObjektPath FieldPath(MapRef map, int x, int y);
ObjektPath ChildPath(const ObjektPath& path, std::size_t index);
ObjektPath ParentPath(const ObjektPath& path);
Objekt& Find(World& world, const ObjektPath& path);
const Objekt& Find(const World& world, const ObjektPath& path);
// Where an Objekt of the map stands, found through its containers; none when its field is in
// no cell of the map.
std::optional<ObjektPath> PathOf(const World& world, MapRef map, const Objekt& objekt);

constexpr std::size_t kAtTheEnd = std::numeric_limits<std::size_t>::max();

enum class NumberField { Besitz, Typ, Anzahl, Wert };

// One of the numbers of an Objekt (Besitz takes the low 8 bits).
struct SetNumber {
  ObjektPath at;
  NumberField field = NumberField::Typ;
  std::int16_t value = 0;
};

// Names, set in this order: an Objekt's own, and for a field named with a number the names of
// its block.
struct Rename {
  struct Name {
    ObjektPath at;
    NameText name;
  };
  std::vector<Name> names;
};

// An Objekt with its subtree, out of its container and into another at a position. Without
// positions the Objekt and everything below it take the cell of the new container's map
// position; with them (the way back) each takes its old one, in the order of a walk from the
// Objekt down.
struct Move {
  struct Position {
    std::uint8_t x = 0, y = 0;
  };
  ObjektPath from;
  ObjektPath to;
  std::size_t index = kAtTheEnd;
  std::vector<Position> positions;
};

// The ID list of an Objekt.
struct SetIds {
  ObjektPath at;
  IdList ids = nullptr;
};

// A new Objekt (or one taken out before) put into a container at a position; held here while
// it is not in the world.
struct Create {
  ObjektPath parent;
  std::size_t index = kAtTheEnd;
  Objekt* objekt = nullptr;
};

// An Objekt taken out of its container with its whole subtree.
struct Destroy {
  ObjektPath at;
};

// The Anzahl of fields of a map, by cell: the populations that seeding drew.
struct SetPopulations {
  struct Population {
    std::uint16_t cell = 0;
    std::int16_t anzahl = 0;
  };
  MapRef map;
  std::vector<Population> fields;
};

// Fields of a map replaced, in this order, by the ones held here (copies of the Master's);
// what they replace is held by the inverse.
struct SwapFields {
  struct Field {
    std::uint16_t cell = 0;
    Objekt* feld = nullptr;
  };
  MapRef map;
  std::vector<Field> fields;
};

// A player appended to the player list (made active again if it was active when taken off).
struct AddPlayer {
  Spieler* spieler = nullptr;
  bool active = false;
};

// The last player taken off the player list.
struct RemovePlayer {};

// A whole map replaced by the one held here (a load), with where it came from, and for the
// Master the player list as well. The counts of records on both sides are known when it is
// made, so that taking it back and forth stays a swap.
struct Load {
  MapRef map;
  std::vector<Objekt*> cells;  // kColumns * kRows fields
  bool fromFolder = false;
  bool withPlayers = false;
  Spieler* players = nullptr;
  std::size_t heldRecords = 0;   // Objekte below and in the cells held here
  std::size_t shownRecords = 0;  // the same of the map it replaces
  // Which file the map came from, as the journal notes it (its name, size and hash): a step's
  // record holds this instead of the cells, and the replay reads the file again.
  std::string source;
};

// The kinds of change. The position of a kind is its kind byte in a step's record: a new kind
// goes at the end.
using Change = std::variant<SetNumber, Rename, Move, SetIds, Create, Destroy, SetPopulations,
                            SwapFields, AddPlayer, RemovePlayer, Load>;

// Applies a change to the world and gives back its inverse, which holds whatever the change
// took out of the world.
Change Apply(World& world, Change change);

// A player record that a change held when the history let go of it: given back once nothing
// reaches it any more.
struct RetiredPlayer {
  Spieler* spieler = nullptr;
  // Of a player list a load replaced: a view may still show the player's map after another
  // player was chosen. A player taken off the list is shown by none (taking it off leaves
  // the view).
  bool ofReplacedList = false;
};

// Gives back to the store what a change holds that is not in the world; the player records
// it holds go to retired instead, since the active player may still be one of them.
void ReleaseHeld(Change& change, std::vector<RetiredPlayer>& retired);
// Adds every player record the change names: the owner of a map it changes, a player it holds.
void NamedPlayers(const Change& change, std::unordered_set<const Spieler*>& named);
// Adds the ID lists of what the change holds: Objekte out of the world, the maps of the players
// it holds, a list of IDs.
void MarkHeldLists(const Change& change, LivingLists& living);
// About how many bytes a change holds, records of the store and its own lists together.
std::size_t HeldBytes(const Change& change);
// Which map's file a change alters: the player's own, or (none) the Master and players.
const Spieler* TargetOf(const Change& change);
// The number of Objekte of a tree, the root included.
std::size_t TreeSize(const Objekt& root);

// A step as its record on the disk holds it: what it did, the map it changed and its changes
// in the order they are applied, before they are.
struct StepRecord {
  std::string what;
  MapRef map;
  std::vector<Change> changes;
};

// The first byte of a step's record: the form of what follows.
constexpr std::uint8_t kStepRecordVersion = 1;

// Appends the record of a step to out: its changes as given to Record, written on the world
// they are about to be applied to. A map is named by its player's position in the player list
// as each change finds it (an active player in no list by the position after the last), an
// Objekt by its path, names and IDs by their text, an Objekt tree by its map-file records; a
// load by its map, its flags and its source alone, without the cells. A Load ends its step.
void WriteStepRecord(const World& world, std::string_view what, MapRef map,
                     const std::vector<Change>& changes, std::string& out);
// The step of a record, read on the world in the state it was written on; none when the bytes
// are not a whole record, or name what the world does not hold for the change that names it
// (an Objekt, a player, a cell), and then whatever the reading made is given back. The world
// is as it was when this returns; a read Load holds no cells and no players: the replay reads
// them from its source.
std::optional<StepRecord> ReadStepRecord(World& world, std::string_view bytes);

}  // namespace sl
