// The player file.
#include "storage/player_file.h"

#include <cstring>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "storage/records.h"

namespace sl {

namespace {

// With both texts 20 characters wide, the name takes bytes 0 to 20, the reserved fields 21 to 28,
// the realm's length byte is at 29 and its characters end at byte 49.
constexpr std::size_t kName = 0;    // length byte, then 20 characters
constexpr std::size_t kReich = 29;  // after two reserved fields of 4 bytes, written as zero
constexpr std::size_t kTextCapacity = 20;
constexpr std::size_t kReserved = 4;  // twice
static_assert(kReich == kName + 1 + kTextCapacity + 2 * kReserved &&
                  kReich + 1 + kTextCapacity == kPlayerRecordSize,
              "the fields fill the 50-byte record exactly");

}  // namespace

// The record starts zeroed, so the reserved fields and the bytes behind a short text go to disk as
// zero. PutText checks no length: both texts must have at most 20 characters, or they would run
// into the next field or past the record.
PlayerRecord SpielerToRecord(const Spieler& spieler) {
  PlayerRecord r{};
  PutText(r, kName, spieler.Name.view());
  PutText(r, kReich, spieler.Reich.view());
  return r;
}

// Expects players to be empty, since the first record overwrites its head. Each failure returned
// as a result gives back the players built so far; an empty file is no failure and yields an empty
// list.
StorageResult ParsePlayers(std::span<const std::uint8_t> bytes, LoadedPlayers& players) {
  Spieler* last = nullptr;
  // A file of 120 bytes has 2 whole records; the 20 bytes left over are reported after the loop as
  // record 3 ending early.
  const std::size_t whole = bytes.size() / kPlayerRecordSize;
  for (std::size_t i = 0; i < whole; ++i) {
    PlayerRecord r;
    std::memcpy(r.data(), bytes.data() + i * kPlayerRecordSize, kPlayerRecordSize);
    // Must come before GetText, which takes the length byte as it is: a realm length of 21 would
    // make the view end at byte 51 of a 50-byte record.
    if (r[kName] > kTextCapacity || r[kReich] > kTextCapacity) {
      DiscardPlayers(players);
      return Problem(FileProblem::Damaged, 100, i + 1);
    }
    Spieler* spieler = nullptr;
    try {
      spieler = AllocateSpieler();  // with no Spielfeld until first chosen
    } catch (const FatalError& error) {
      // Only a full store becomes a result; any other fatal error goes on to the caller.
      if (error.number != kOutOfMemory) throw;
      DiscardPlayers(players);
      StorageResult full = Problem(FileProblem::OutOfStore, kOutOfMemory, i + 1);
      full.storeMib = StoreCapacity() >> 20;
      return full;
    }
    spieler->Name = GetText(r, kName);  // cut to 15
    spieler->Reich = GetText(r, kReich);
    // Appending at the tail keeps the file's order, which gives the players their numbers.
    if (last != nullptr) {
      last->next = spieler;
    } else {
      players.first = spieler;
    }
    last = spieler;
  }
  // Checked last, so a damaged whole record is reported before a short tail.
  if (bytes.size() % kPlayerRecordSize != 0) {
    DiscardPlayers(players);
    return Problem(FileProblem::EndsEarly, 100, whole + 1);
  }
  return {};
}

// The size limit is 65535 * 50 = 3276750 bytes. A refusal for size reaches the caller as TooLong,
// through FromFile.
StorageResult ReadPlayersFile(const std::string& path, LoadedPlayers& players) {
  StorageResult result;
  std::vector<std::uint8_t> bytes;
  const FileResult read = ReadWholeFile(path, bytes, kMostPlayers * kPlayerRecordSize);
  if (!read.ok()) {
    result = FromFile(read);
  } else {
    result = ParsePlayers(bytes, players);
  }
  // Set after both branches, because each of them replaces the whole result.
  result.file = FileNameOf(path);
  return result;
}

// More lenient than ParsePlayers: an unreadable file gives no realms, an incomplete last record is
// ignored, and the length byte of the name is not looked at. The realms found before a damaged
// record are kept.
std::vector<std::string> RealmsInPlayerFile(const std::string& path) {
  std::vector<std::string> realms;
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(path, bytes, kMostPlayers * kPlayerRecordSize).ok()) return realms;
  for (std::size_t at = 0; at + kPlayerRecordSize <= bytes.size(); at += kPlayerRecordSize) {
    PlayerRecord r;
    std::memcpy(r.data(), bytes.data() + at, kPlayerRecordSize);
    if (r[kReich] > kTextCapacity) break;  // damaged from here on
    realms.push_back(NameText(GetText(r, kReich)).str());
  }
  return realms;
}

StorageResult ReadPlayers(LoadedPlayers& players) {
  const std::string name = FindDataFile(kPlayerFileName);
  StorageResult result = ReadPlayersFile(DataPath(name), players);
  result.file = name;
  return result;
}

namespace {

// The second half of reading a game: the players after the map, or the map given back.
StorageResult WithPlayers(StorageResult mapRead, StorageResult playersRead, LoadedGame& game) {
  // On success the map's result stands for both files, so its file name and its count of unrebuilt
  // IDs are what the caller sees. A failed player read has already emptied its own list, so only
  // the map is left to discard.
  if (!mapRead.ok()) return mapRead;
  if (!playersRead.ok()) {
    DiscardMap(game.map);
    playersRead.unrebuiltIds = mapRead.unrebuiltIds;
    return playersRead;
  }
  return mapRead;
}

}  // namespace

StorageResult ReadGame(IdListPool& pool, LoadedGame& game) {
  StorageResult mapRead = ReadMap(pool, kMasterBase, game.map);
  // This check can't be left to WithPlayers: the player file is read as its argument, before its
  // body runs, and players read after a failed map would not be discarded there.
  if (!mapRead.ok()) return mapRead;
  return WithPlayers(std::move(mapRead), ReadPlayers(game.players), game);
}

StorageResult ReadGameFiles(IdListPool& pool, const std::string& mapPath,
                            const std::string& playersPath, LoadedGame& game) {
  StorageResult mapRead = ReadMapFile(pool, mapPath, game.map);
  if (!mapRead.ok()) return mapRead;
  return WithPlayers(std::move(mapRead), ReadPlayersFile(playersPath, game.players), game);
}

// Call it only after a successful read: it checks nothing, and both old states are replaced.
void InstallGame(World& world, LoadedGame& game) {
  InstallMap(game.map, world.Master);
  InstallPlayers(world, game.players);
}

void InstallPlayers(World& world, LoadedPlayers& players) {
  world.SpielerList = players.first;
  // The World's list has the records now; clearing the head keeps a later DiscardPlayers from
  // deleting them.
  players.first = nullptr;
}

void DiscardPlayers(LoadedPlayers& players) {
  while (players.first != nullptr) {
    // The link is fetched before its record is deleted. At the end the head is null, so a second
    // call does nothing.
    Spieler* next = players.first->next;
    StoreDelete(players.first);
    players.first = next;
  }
}

StorageResult WritePlayers(const World& world, OutputFile& out) {
  const std::string name = FindDataFile(kPlayerFileName);
  StorageResult result = WritePlayersFile(world, DataPath(name), out, FileRole::GameFile);
  result.file = name;
  return result;
}

StorageResult WritePlayersFile(const World& world, const std::string& path, OutputFile& out,
                               FileRole role) {
  StorageResult result;
  result.file = FileNameOf(path);
  if (StorageResult opened = OpenFileToWrite(out, path, role); !opened.ok()) {
    // The result of opening is returned in place of the prepared one, so it needs the name too.
    opened.file = result.file;
    return opened;
  }
  FileResult written;
  // Stops at the first failed write, whose error Written then reports. An empty player list still
  // gives a finished file, of no bytes.
  for (const Spieler* s = world.SpielerList; written.ok() && s != nullptr; s = s->next) {
    const PlayerRecord record = SpielerToRecord(*s);
    written = WriteOutput(out, record.data(), record.size());
  }
  if (written.ok()) written = FinishOutputFile(out);
  return Written(std::move(result), out, written);
}

std::string PlayerFileBytes(const World& world) {
  std::string bytes;
  for (const Spieler* s = world.SpielerList; s != nullptr; s = s->next) {
    const PlayerRecord record = SpielerToRecord(*s);
    bytes.append(reinterpret_cast<const char*>(record.data()), record.size());
  }
  return bytes;
}

StorageResult SavePlayers(const World& world) {
  OutputFile out;
  StorageResult result = WritePlayers(world, out);
  if (!result.ok()) return result;
  // Only now is the old file replaced; a failed write has returned before and left it alone. The
  // result of this step is the one returned, so it takes over the file name.
  StorageResult placed = PutFileInPlace(out, FileRole::GameFile);
  placed.file = std::move(result.file);
  return placed;
}

StorageResult LoadPlayers(World& world) {
  LoadedPlayers players;
  StorageResult result = ReadPlayers(players);
  // The new list is complete before the World is touched; after a failure the old list stays in
  // use.
  if (result.ok()) InstallPlayers(world, players);
  return result;
}

}  // namespace sl
