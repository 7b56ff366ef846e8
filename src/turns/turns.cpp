// The kept turns of a game folder (to be built).
#include "turns/turns.h"

namespace sl {

std::vector<KeptTurn> KeptTurns() {
  return {};
}

int LastClosedTurn() {
  const std::vector<KeptTurn> turns = KeptTurns();
  return turns.empty() ? 0 : turns.back().number;
}

int CurrentTurn() {
  return LastClosedTurn() + 1;
}

bool FindTurn(int number, KeptTurn& turn) {
  for (const KeptTurn& kept : KeptTurns()) {
    if (kept.number == number) {
      turn = kept;
      return true;
    }
  }
  return false;
}

TurnClosed CloseTurn() {
  return {};
}

TurnsRemoved KeepLastTurns(std::size_t /*keep*/) {
  return {};
}

}  // namespace sl
