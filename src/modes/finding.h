// Finding one's way on the map: "G" goes to a position typed as the panel writes it ("U12",
// "hh5") or as two numbers ("21,12"); "/" finds the next field whose tree holds an Objekt with
// a name or an ID that contains a text, and "N" the match after it, wrapping round.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editing/change.h"
#include "world/spielfeld.h"

namespace sl {

struct MapPosition {
  int x = 0, y = 0;
  friend bool operator==(const MapPosition&, const MapPosition&) = default;
};

// A position as typed: a column letter (A..Z) or two equal ones (AA..QQ) and a row, in any
// case, or column and row as two numbers with a comma; blanks around are fine. None for
// anything else, or a position off the map.
std::optional<MapPosition> ParsePosition(std::string_view typed);

// An Objekt whose name or one of whose IDs contains the text, ignoring case (the umlauts too).
struct Match {
  MapPosition at;     // the field it belongs to
  std::string where;  // the way to it in the field's tree: "Burg > Reiter > Heerführer"
};
// Every match on the map, field by field in the cell order, each field's tree from the field
// down in the order of the Inhalt lists.
std::vector<Match> FindMatches(const World& world, MapRef map, std::string_view text);
// The first match on a field after the position in the cell order, wrapping round.
std::size_t FirstMatchAfter(const std::vector<Match>& matches, MapPosition after);

}  // namespace sl
