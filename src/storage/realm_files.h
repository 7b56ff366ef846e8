// The files of a realm: its map (<Reich>.dat, with .bak) and its evaluation (<Reich>.TXT) in
// the game folder. A realm names them only when they stay its own: not empty, with no
// character a file name cannot hold on some system, not the name of the game's own files
// (QAMObjek, QAMSpiel, Statisti) and not another player's realm, all ignoring case.
#pragma once

#include <string_view>

#include "storage/result.h"
#include "world/spielfeld.h"

namespace sl {

// Whether the realm may name files of its own; self is the player that has it (none for a
// realm being typed for a new player), whose own realm does not count as another's.
RealmCheck CheckRealm(const World& world, const Spieler* self, std::string_view reich);
// The refusal of a file of the realm as a result, or an ok result.
StorageResult RealmRefusal(const World& world, const Spieler& spieler);

}  // namespace sl
