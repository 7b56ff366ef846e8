// What changed on a map since a closed turn (to be built).
#include "turns/changes.h"

namespace sl {

Changes CompareMaps(const World& /*world*/, const Spielfeld& /*before*/, const Spielfeld& /*now*/,
                    const Ownership* /*realm*/) {
  return {};
}

ChangesSince ChangesSinceTurn(World& /*world*/, const KeptTurn& turn, const Spieler* /*realm*/) {
  ChangesSince since;
  since.changes.since = turn.number;
  return since;
}

const FieldChanges* ChangesOn(const Changes& changes, int x, int y) {
  for (const FieldChanges& field : changes.fields) {
    if (field.x == x && field.y == y) return &field;
  }
  return nullptr;
}

std::vector<std::string> ChangeLines(const Changes& /*changes*/) {
  return {};
}

std::string ChangesJson(const Changes& /*changes*/) {
  return "{}";
}

}  // namespace sl
