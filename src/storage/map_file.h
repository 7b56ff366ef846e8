// The map file: one whole Spielfeld with every Objekt tree on it, as a sequence of 286-byte
// records in the cell order, each Objekt followed by its children block and a closing record.
//
// Loading reads the whole file and builds the new fields aside; they replace the old ones only
// when everything was read. Saving writes a file beside the old one and puts it in the old
// one's place only when it is complete on the disk; the old file stays as BASE.bak.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"
#include "storage/game_folder.h"
#include "storage/result.h"
#include "world/objekt.h"
#include "world/spielfeld.h"

namespace sl {

constexpr std::size_t kMapRecordSize = 286;
// The base name of the Master's map file.
inline constexpr std::string_view kMasterBase = "QAMObjek";

using MapRecord = std::array<std::uint8_t, kMapRecordSize>;

MapRecord ObjektToRecord(const Objekt& objekt);
// Whether the length bytes of the record stay within their fields.
bool RecordIsSound(const MapRecord& record);
// A fresh Objekt from a sound record, its IDs pooled; an IDs text that does not rebuild to the
// text stored is counted (the caller rings the bell for it).
Objekt* RecordToObjekt(IdListPool& pool, const MapRecord& record,
                       std::uint64_t* unrebuilt = nullptr);
// The IDs text a record holds, as it was written.
std::string_view IdsTextOf(const MapRecord& record);
// A record named "0Objekt" closes a children block.
bool IsClosingRecord(const MapRecord& record);

// What a read of a piece of the file brought.
struct PieceRead {
  std::size_t got = 0;
  FileResult result;
};

// The pieces of a file read ahead of the parsing, on a thread of their own.
struct PieceRing;
struct EndPieceRing {
  void operator()(PieceRing* ring) const;
};

// The records of a map file, read one after the other: from bytes in memory, and when those
// run out, from the file in large pieces, the next ones read from the disk while one is parsed.
struct MapReader {
  IdListPool* pool = nullptr;           // where the IDs are pooled
  std::span<const std::uint8_t> bytes;  // bytes not read yet
  InputFile* file = nullptr;            // where more bytes come from, if anywhere
  // The pieces of the file: the one being parsed and those read ahead meanwhile, in the
  // thread's buffers of the reads before (their pages already in memory), never zeroed.
  std::unique_ptr<PieceRing, EndPieceRing> ring;
  FileResult failure;           // a read error of the file
  std::uint64_t next = 0;       // index of the next record
  std::uint64_t unrebuilt = 0;  // IDs texts that did not come back as themselves
};

// Reads the container's children block and builds its Inhalt below it.
StorageResult ReadChildren(MapReader& reader, Objekt& container);
// Writes the children block of an Objekt: each child and its own block, then a closing record
// (the sentinel's). Refuses (ClosingName) an Objekt named "0Objekt" below it, before anything
// is written.
StorageResult WriteChildren(OutputFile& out, const Objekt& objekt, const Objekt& sentinel);

// The fields of a map file, read but not yet put into a Spielfeld; in the cell order.
struct LoadedMap {
  std::array<Objekt*, kColumns * kRows> fields{};
};

// The map file of a base name (code page 437), as it is found in the data directory.
std::string MapFileName(std::string_view base);
// Whether a base name stays a plain file name in the data directory.
bool UsableAsBaseName(std::string_view base);

StorageResult ParseMap(IdListPool& pool, std::span<const std::uint8_t> bytes, LoadedMap& map);
StorageResult ReadMap(IdListPool& pool, std::string_view base, LoadedMap& map);
// The same from a file named by its whole path.
StorageResult ReadMapFile(IdListPool& pool, const std::string& path, LoadedMap& map);
// Puts the read fields into the Spielfeld, releasing the old ones with their trees.
void InstallMap(LoadedMap& map, Spielfeld& spielfeld);
void DiscardMap(LoadedMap& map);

// The file written beside the old one and finished; PutFileInPlace puts it in place.
StorageResult WriteMap(const World& world, std::string_view base, const Spielfeld& spielfeld,
                       OutputFile& out);
// The same into a file named by its whole path, as a file of that role.
StorageResult WriteMapFile(const World& world, const std::string& path, const Spielfeld& spielfeld,
                           OutputFile& out, FileRole role);

StorageResult SaveMap(const World& world, std::string_view base, const Spielfeld& spielfeld);
// Loads the map file into the Spielfeld, releasing the fields it held.
StorageResult LoadMap(World& world, std::string_view base, Spielfeld& spielfeld);
// The bytes a save of the map would write (whatever the names of its Objekte).
std::string MapFileBytes(const World& world, const Spielfeld& spielfeld);
// The number of Objekte of the fields and below them.
std::size_t RecordsOf(const std::array<Objekt*, kColumns * kRows>& cells);

}  // namespace sl
