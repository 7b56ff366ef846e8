// The player file QAMSpiel.dat: name and realm of every player in the order of their numbers,
// 50-byte records. Read whole and replaced only when complete, like the map files.
#pragma once

#include <array>
#include <cstdint>
#include <span>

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
// The read players become the player list. The records of the list before stay where they
// are: the active player may still be one of them.
void InstallPlayers(World& world, LoadedPlayers& players);
void DiscardPlayers(LoadedPlayers& players);

// The file written beside the old one and finished; ReplaceTarget puts it in place.
StorageResult WritePlayers(const World& world, OutputFile& out);
// The same into a file named by its whole path.
StorageResult WritePlayersFile(const World& world, const std::string& path, OutputFile& out);

// The bytes a save of the player list would write.
std::string PlayerFileBytes(const World& world);

StorageResult SavePlayers(const World& world);
StorageResult LoadPlayers(World& world);

}  // namespace sl
