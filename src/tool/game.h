// Loading the files of a game folder for the batch tool, with its messages.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "storage/result.h"
#include "tool/problem.h"
#include "world/spielfeld.h"

namespace sl::tool {

// The world made fresh, with the Master and the players of the folder; the exit status, 0 on
// success.
int LoadGame(World& world, std::ostream& err);
// The world made fresh, with one map file loaded into the Master; the exit status.
int LoadMapOnly(World& world, const std::string& baseUtf8, std::ostream& err);
// The code page 437 base name of a base name given in UTF-8, or none after saying why.
std::optional<std::string> BaseName(const std::string& baseUtf8, std::ostream& err);
// The player whose realm is the given one (UTF-8), or none after saying so.
Spieler* FindRealm(const World& world, const std::string& realmUtf8, std::ostream& err);
// The folder that a command writes its files into, made when missing; a folder the programs
// keep in a game folder (Sicherung/ ...) is refused. The exit status.
int OutputFolder(const std::string& folder, std::ostream& err);
// The same for the copies that go out to the players (pages, text copies), which is never the
// game folder itself: there a file system that ignores case would put Nordmark.txt in the
// place of Nordmark.TXT. The exit status.
int FolderApartFromGame(const std::string& folder, std::ostream& err);

}  // namespace sl::tool
