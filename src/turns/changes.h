// What changed on a map between a closed turn and now, field by field in the order of the
// cells: the field's own values (terrain, name, owner, population) and its Objekte added,
// removed, moved away to another field or here from one, and changed (name, owner, count,
// value, IDs), each named by its path below the field. Made from the journal's steps where
// they cover the whole time since the turn (then a moved Objekt is a move, exactly), or by
// comparing the two maps' trees, matching Objekte by their place, IDs and name.
//
// The game master's changes compare the Master of the turn with the Master now; a realm's
// compare the realm's own map of the turn with its own map now, as the realm is shown them
// (others' persons left out, a camouflaged Objekt as it looks).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rules/ownership.h"
#include "storage/result.h"
#include "turns/turns.h"
#include "world/spielfeld.h"

namespace sl {

// How a list of changes was made.
enum class ChangesSource { Journal, Comparison };

// One value before and after, as the game master reads it (UTF-8): {"Anzahl", "1200", "1450"},
// {"Besitzer", "Nordmark", "Südmark"}, {"Terrain", "Tiefland", "Hochland"}.
struct ValueChange {
  std::string what;
  std::string before;
  std::string after;
  friend bool operator==(const ValueChange&, const ValueChange&) = default;
};

enum class ObjektChangeKind { Added, Removed, MovedAway, MovedHere, Changed };

struct ObjektChange {
  ObjektChangeKind kind = ObjektChangeKind::Changed;
  // The names of the Objekt's containers below the field and its own, " > " between them
  // (UTF-8; an Objekt without a name by its type label): "Nordburg > Krieger".
  std::string path;
  // A move: the field it went to (MovedAway) or came from (MovedHere); else 0.
  int otherX = 0;
  int otherY = 0;
  // Changed: what of it changed; Added and Removed: none.
  std::vector<ValueChange> values;
  friend bool operator==(const ObjektChange&, const ObjektChange&) = default;
};

// The changes on one field; only a field with at least one change is listed.
struct FieldChanges {
  int x = 0;
  int y = 0;
  std::vector<ValueChange> field;     // the field's own values
  std::vector<ObjektChange> objekte;  // in the order of the field's tree now, the removed after
  friend bool operator==(const FieldChanges&, const FieldChanges&) = default;
};

struct Changes {
  int since = 0;  // the closed turn compared with
  ChangesSource source = ChangesSource::Comparison;
  std::vector<FieldChanges> fields;  // in cell order (column by column)
};

// The changes between two maps of the world by comparing their trees. With a realm, as that
// realm is shown the two maps; without, as the game master holds them. Owners are named by the
// world's player list (OwnerLabel).
Changes CompareMaps(const World& world, const Spielfeld& before, const Spielfeld& now,
                    const Ownership* realm = nullptr);

// The changes since a kept turn: of the Master in memory (without a realm), or of the realm's
// own map in memory (loaded by the caller) as the realm is shown it, against the turn's own
// files. From the journal where its steps cover the whole time since the turn, else by
// comparing; the turn's map is read into the store for the comparison and given back before
// it returns. A result that is not ok says why the turn's map could not be read.
struct ChangesSince {
  StorageResult result;
  Changes changes;
};
ChangesSince ChangesSinceTurn(World& world, const KeptTurn& turn, const Spieler* realm = nullptr);

// The changes on the field of column x, row y; none when nothing changed there.
const FieldChanges* ChangesOn(const Changes& changes, int x, int y);

// How changes read: between a value before and after (" → " in a line of text, " -> " on line
// 7, whose character set has no arrow), and whether an Objekt's changed values stand in
// parentheses after its path.
struct ChangeWording {
  std::string_view arrow = " → ";
  bool parentheses = true;
};
// A field's or an Objekt's changed values: "Anzahl 1200 → 1450, Wert 3 → 4" (UTF-8).
std::string ValuesText(const std::vector<ValueChange>& values, ChangeWording wording = {});
// One change of an Objekt after its field's position, its path given as it is to be shown:
// "neu: PATH", "weg: PATH", "PATH nach R10", "PATH von Q10", "PATH (Anzahl 1200 → 1450)".
std::string ObjektChangeText(const ObjektChange& o, std::string_view path,
                             ChangeWording wording = {});

// One line per change, each beginning with the field's position: "Q10 Nordburg > Krieger
// (Anzahl 1200 → 1450)", "Q10 Terrain Tiefland → Hochland", "Q10 neu: Krieger", "Q10 weg:
// Spion", "Q10 Reiter nach R10", "R10 Reiter von Q10" (UTF-8).
std::vector<std::string> ChangeLines(const Changes& changes);
// The same as JSON: {"seit": N, "aus": "journal"|"vergleich", "felder": [{"pos": "Q10",
// "feld": [...], "objekte": [...]}]}.
std::string ChangesJson(const Changes& changes);

}  // namespace sl
