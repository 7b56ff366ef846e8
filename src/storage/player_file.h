// The player file QAMSpiel.dat: name and realm of every player in the order of their numbers,
// 50-byte records. Read whole and replaced only when complete, like the map files.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/files.h"
#include "storage/map_file.h"
#include "world/spielfeld.h"

namespace sl {

constexpr std::size_t kPlayerRecordSize = 50;
inline constexpr std::string_view kPlayerFileName = "QAMSpiel.dat";

using PlayerRecord = std::array<std::uint8_t, kPlayerRecordSize>;
// More players than any game has: a longer player file is taken for damaged and not read.
constexpr std::size_t kMostPlayers = 65535;

PlayerRecord SpielerToRecord(const Spieler& spieler);

// The players of a player file, read but not yet the player list.
struct LoadedPlayers {
  Spieler* first = nullptr;
};

StorageResult ParsePlayers(std::span<const std::uint8_t> bytes, LoadedPlayers& players);
StorageResult ReadPlayers(LoadedPlayers& players);
// The same from a file named by its whole path.
StorageResult ReadPlayersFile(const std::string& path, LoadedPlayers& players);
// The realms of a player file, in code page 437, as far as it can be read (for telling the
// game's files of a folder apart: no player is made of them).
std::vector<std::string> RealmsInPlayerFile(const std::string& path);
// The read players become the player list. The records of the list before stay where they
// are: the active player may still be one of them.
void InstallPlayers(World& world, LoadedPlayers& players);
void DiscardPlayers(LoadedPlayers& players);

// The Master's map and the player list of a game, read together but not yet installed.
struct LoadedGame {
  LoadedMap map;
  LoadedPlayers players;
};

// Reads the Master's map, then the player file; after a failure of either nothing read is
// kept. The result counts the map's IDs texts that did not rebuild, failed or not, so that
// the caller rings for them.
StorageResult ReadGame(IdListPool& pool, LoadedGame& game);
// The same from two files named by their whole paths.
StorageResult ReadGameFiles(IdListPool& pool, const std::string& mapPath,
                            const std::string& playersPath, LoadedGame& game);
// The read map becomes the Master's fields and the read players the player list.
void InstallGame(World& world, LoadedGame& game);

// The file written beside the old one and finished; PutFileInPlace puts it in place.
StorageResult WritePlayers(const World& world, OutputFile& out);
// The same into a file named by its whole path, as a file of that role.
StorageResult WritePlayersFile(const World& world, const std::string& path, OutputFile& out,
                               FileRole role);

// The bytes a save of the player list would write.
std::string PlayerFileBytes(const World& world);

StorageResult SavePlayers(const World& world);
StorageResult LoadPlayers(World& world);

}  // namespace sl
