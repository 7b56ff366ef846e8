// The map file.
#include "storage/map_file.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "storage/records.h"

namespace sl {

namespace {

// Offsets of the record's fields.
constexpr std::size_t kX = 0;
constexpr std::size_t kY = 1;
constexpr std::size_t kTyp = 2;
constexpr std::size_t kIds = 4;  // length byte, then 255 characters
constexpr std::size_t kIdsCapacity = 255;
constexpr std::size_t kAnzahl = 260;
constexpr std::size_t kWert = 262;
constexpr std::size_t kBesitz = 264;
constexpr std::size_t kName = 265;  // length byte, then 20 characters
constexpr std::size_t kNameCapacity = 20;
static_assert(kIds == kTyp + 2 && kAnzahl == kIds + 1 + kIdsCapacity && kWert == kAnzahl + 2 &&
                  kBesitz == kWert + 2 && kName == kBesitz + 1 &&
                  kName + 1 + kNameCapacity == kMapRecordSize,
              "the fields fill the 286-byte record exactly");

// A load reads its file in pieces of 1 MiB: the parsing starts after the first, and what is left
// to parse when the last has come is little.
constexpr std::size_t kPieceBytes = 1 << 20;
// Room before a piece's bytes for what was left of the piece before: a record read across the
// two stays in one run of bytes.
constexpr std::size_t kPieceHead = kMapRecordSize;

// The pieces read ahead of the parsing at most (16 MiB): the disk is kept busy while pieces that
// are slower to parse than to read are parsed, and the parsing while pieces are slow to come.
constexpr std::size_t kPiecesAhead = 16;

// The buffers of the last file read by this thread, kept for the next: a load then neither
// zeroes nor faults in fresh buffers per file (the pages of a realm's many small maps).
std::unique_ptr<std::uint8_t[]>& SparePiece(std::size_t which) {
  thread_local std::array<std::unique_ptr<std::uint8_t[]>, kPiecesAhead> spare;
  return spare.at(which);
}

PieceRead ReadPieceInto(InputFile& file, std::uint8_t* into) {
  PieceRead read;
  read.result = ReadInput(file, into, kPieceBytes, read.got);
  return read;
}

}  // namespace

// Piece n of the file goes into buffer n % kPiecesAhead. The parser holds one piece at a time
// (held); the reading thread reads the pieces after it into the other buffers as long as there
// is a buffer the parser does not hold, and stops after a piece that is not full.
struct PieceRing {
  InputFile* file = nullptr;
  std::array<std::unique_ptr<std::uint8_t[]>, kPiecesAhead> buffers;
  std::array<PieceRead, kPiecesAhead> reads;
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t held = 0;    // the piece the parser holds
  std::size_t filled = 0;  // the pieces read so far
  bool stop = false;       // the parser needs no more pieces
  std::thread reader;      // none where the system gives no thread: the parser reads itself
};

namespace {

// Where the bytes of a piece go, behind the head of its buffer.
std::uint8_t* PieceBytes(const PieceRing& ring, std::size_t piece) {
  return ring.buffers.at(piece % kPiecesAhead).get() + kPieceHead;
}

// The reading thread's work: the pieces after those read, each as soon as its buffer is free.
void ReadAhead(PieceRing& ring) {
  for (std::size_t piece = ring.filled;; ++piece) {
    {
      std::unique_lock lock(ring.mutex);
      ring.changed.wait(lock, [&] { return ring.stop || piece < ring.held + kPiecesAhead; });
      if (ring.stop) return;
    }
    const PieceRead read = ReadPieceInto(*ring.file, PieceBytes(ring, piece));
    {
      const std::lock_guard lock(ring.mutex);
      ring.reads.at(piece % kPiecesAhead) = read;
      ring.filled = piece + 1;
    }
    ring.changed.notify_all();
    if (read.got < kPieceBytes) return;
  }
}

// The next piece after the one held, waited for, with the bytes left of the one held put in
// the head before it; then the one held is given up to the reading.
PieceRead NextPiece(PieceRing& ring, std::span<const std::uint8_t> left) {
  const std::size_t piece = ring.held + 1;
  const auto keep = [&] {
    if (!left.empty())
      std::memmove(PieceBytes(ring, piece) - left.size(), left.data(), left.size());
    ring.held = piece;
  };
  if (!ring.reader.joinable()) {
    keep();
    ring.filled = piece + 1;
    return ReadPieceInto(*ring.file, PieceBytes(ring, piece));
  }
  std::unique_lock lock(ring.mutex);
  ring.changed.wait(lock, [&] { return ring.filled > piece; });
  keep();
  const PieceRead read = ring.reads.at(piece % kPiecesAhead);
  lock.unlock();
  ring.changed.notify_all();
  return read;
}

}  // namespace

// Ends the reading ahead and keeps the buffers for this thread's next file.
void EndPieceRing::operator()(PieceRing* ring) const {
  if (ring->reader.joinable()) {
    {
      const std::lock_guard lock(ring->mutex);
      ring->stop = true;
    }
    ring->changed.notify_all();
    ring->reader.join();
  }
  for (std::size_t which = 0; which < kPiecesAhead; ++which) {
    SparePiece(which) = std::move(ring->buffers.at(which));
  }
  delete ring;  // NOLINT(cppcoreguidelines-owning-memory): the ring's own deleter
}

namespace {

// The ring for the reader's file, its first piece read at once behind the bytes left (a small
// file needs no other piece and no thread); the reading ahead starts after a full first piece.
PieceRead StartRing(MapReader& reader, std::span<const std::uint8_t> left) {
  reader.ring.reset(new PieceRing);  // NOLINT(cppcoreguidelines-owning-memory)
  PieceRing& ring = *reader.ring;
  ring.file = reader.file;
  for (std::size_t which = 0; which < kPiecesAhead; ++which) {
    ring.buffers.at(which) =
        SparePiece(which)
            ? std::move(SparePiece(which))
            : std::make_unique_for_overwrite<std::uint8_t[]>(kPieceHead + kPieceBytes);
  }
  if (!left.empty()) std::memmove(PieceBytes(ring, 0) - left.size(), left.data(), left.size());
  const PieceRead first = ReadPieceInto(*ring.file, PieceBytes(ring, 0));
  ring.filled = 1;
  if (first.got < kPieceBytes) return first;
  try {
    ring.reader = std::thread([&ring] { ReadAhead(ring); });
  } catch (const std::system_error&) {
    // No thread: the parser reads each next piece itself.
  }
  return first;
}

// Takes the next piece of the file behind what is left of the last one.
void ReadPiece(MapReader& reader) {
  const std::span<const std::uint8_t> left = reader.bytes;  // less than a record: fits the head
  const PieceRead read = reader.ring ? NextPiece(*reader.ring, left) : StartRing(reader, left);
  std::uint8_t* start = PieceBytes(*reader.ring, reader.ring->held) - left.size();
  reader.failure = read.result;
  reader.bytes = std::span<const std::uint8_t>(start, left.size() + read.got);
  if (read.got < kPieceBytes) reader.file = nullptr;  // the end, or a read error
}

// Waits for a read under way and keeps the reader's buffers for the next file.
void FinishReading(MapReader& reader) {
  reader.ring.reset();
}

// The next record, valid until the one after it is taken; none when the file has ended.
const MapRecord* NextRecord(MapReader& reader) {
  if (reader.bytes.size() < kMapRecordSize && reader.file != nullptr) ReadPiece(reader);
  if (reader.bytes.size() < kMapRecordSize) return nullptr;
  const auto* record = reinterpret_cast<const MapRecord*>(reader.bytes.data());
  reader.bytes = reader.bytes.subspan(kMapRecordSize);
  ++reader.next;
  return record;
}

// A file that ends early, or could not be read on.
StorageResult EndOf(const MapReader& reader) {
  if (!reader.failure.ok())
    return Problem(FileProblem::Failed, reader.failure.error, reader.next + 1);
  return Problem(FileProblem::EndsEarly, 100, reader.next + 1);
}

// RecordToObjekt, with the lists of IDs texts met before in the same file. A record is given
// back to the store when its IDs cannot be pooled for want of room.
Objekt* BuildObjekt(IdListPool& pool, const MapRecord& r, MapReader* reader,
                    std::uint64_t& unrebuilt) {
  Objekt* o = AllocateObjekt();
  InitObjekt(*o);
  struct Unfinished {
    Objekt*& o;
    ~Unfinished() {
      if (o != nullptr) ReleaseObjekt(o);
    }
  };
  Objekt* building = o;
  const Unfinished unfinished{building};
  o->x = r[kX];
  o->y = r[kY];
  o->Typ = Get16(r, kTyp);
  const std::string_view stored = GetText(r, kIds);
  // A text the pool already names (one that rebuilds to itself: the pool's index is keyed by
  // the texts its lists join to) needs one look-up instead of one AddId per ID; this holds
  // across the files of one world, so a realm's map after the world costs no AddId at all.
  if (const auto pooled = reader != nullptr ? pool.index.find(stored) : pool.index.end();
      pooled != pool.index.end()) {
    o->Ids = pooled->second;
  } else {
    ForEachIdPiece(stored, [&](std::string_view id) { AddId(pool, *o, id); });
    if (JoinIds(o->Ids).view() != stored) ++unrebuilt;
  }
  o->Anzahl = Get16(r, kAnzahl);
  o->Wert = Get16(r, kWert);
  o->Besitz = r[kBesitz];
  o->Name = GetText(r, kName);  // cut to 15
  building = nullptr;
  return o;
}

// The first Objekt below the given one that a reader would take for a closing record.
const Objekt* NamedLikeTheClosingRecord(const Objekt& objekt) {
  const Objekt* found = nullptr;
  ForEachBelow(objekt, [&](const Objekt& o) {
    if (found == nullptr && o.Name == "0Objekt") found = &o;
  });
  return found;
}

// The children block of an Objekt: each child and its own block, then the closing record;
// each record handed to put as its Objekt (none for a closing record), and put gives false
// when it cannot take it.
template <class Put>
bool EmitBlock(const Objekt& objekt, Put&& put) {
  // The next child to write at each open level; a level without one gets its closing record.
  std::vector<const Objekt*> open{objekt.Inhalt};
  while (!open.empty()) {
    const Objekt* node = open.back();
    if (node == nullptr) {
      open.pop_back();
      if (!put(nullptr)) return false;
      continue;
    }
    open.back() = node->next;
    if (!put(node)) return false;
    open.push_back(node->Inhalt);
  }
  return true;
}

// Every record of a map in the order of the file, each handed to put as EmitBlock does.
template <class Put>
bool EmitMap(const Spielfeld& spielfeld, Put&& put) {
  for (const Objekt* feld : spielfeld.cells) {
    if (!put(feld) || !EmitBlock(*feld, put)) return false;
  }
  return true;
}

// The record of an Objekt, made where it is written: the bytes after every text's significant
// characters are zero, and the IDs are joined straight into their field.
void FillRecord(const Objekt& objekt, MapRecord& r) {
  r.fill(0);
  r[kX] = objekt.x;
  r[kY] = objekt.y;
  Put16(r, kTyp, objekt.Typ);
  static_assert(kIdsCapacity == kJoinedIdsLength, "a joined IDs text fits its field");
  r[kIds] = static_cast<std::uint8_t>(
      JoinIdsInto(objekt.Ids, reinterpret_cast<char*>(r.data() + kIds + 1)));
  Put16(r, kAnzahl, objekt.Anzahl);
  Put16(r, kWert, objekt.Wert);
  r[kBesitz] = objekt.Besitz;
  PutText(r, kName, objekt.Name.view());
}

// The records of a save go to the file in blocks of about 4 MiB. A writing thread writes each
// full block as soon as it is handed over and sets the disk to work on it, while the next
// blocks are made: with up to kBlocksAhead blocks on their way, the writes follow each other
// without a pause whenever making a block is quicker than writing it.
constexpr std::size_t kBlockRecords = (std::size_t{4} << 20) / kMapRecordSize;
constexpr std::size_t kBlocksAhead = 4;

// The blocks of the last file written by this thread, kept for the next, as SparePiece is.
std::unique_ptr<MapRecord[]>& SpareBlock(std::size_t which) {
  thread_local std::array<std::unique_ptr<MapRecord[]>, kBlocksAhead> spare;
  return spare.at(which);
}

FileResult WriteRecordsOut(OutputFile& out, const MapRecord* records, std::size_t count) {
  FileResult result = WriteOutput(out, records, count * kMapRecordSize);
  if (result.ok()) StartOutputToDisk(out, count * kMapRecordSize);
  return result;
}

// Block n is made in buffer n % kBlocksAhead. The maker hands over each full block (made); the
// writing thread writes them in their order (written) and stops at the first that fails. A
// file of one block needs no thread; where the system gives none, the maker writes each block
// itself. The ring ends its thread and keeps its buffers for this thread's next file.
struct BlockRing {
  OutputFile* out = nullptr;
  std::array<std::unique_ptr<MapRecord[]>, kBlocksAhead> blocks;
  std::array<std::size_t, kBlocksAhead> counts{};
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t made = 0;
  std::size_t written = 0;
  bool last = false;  // the maker hands over no more blocks
  FileResult result;  // the first write that failed
  std::thread writer;

  BlockRing() = default;
  BlockRing(const BlockRing&) = delete;
  BlockRing& operator=(const BlockRing&) = delete;
  ~BlockRing();
};

// The buffer block n is made in, taken from the spares or made new when first needed.
MapRecord* BlockBuffer(BlockRing& ring, std::size_t block) {
  std::unique_ptr<MapRecord[]>& buffer = ring.blocks.at(block % kBlocksAhead);
  if (!buffer) {
    buffer = std::move(SpareBlock(block % kBlocksAhead));
    if (!buffer) buffer = std::make_unique_for_overwrite<MapRecord[]>(kBlockRecords);
  }
  return buffer.get();
}

// The writing thread's work: each block made, in turn, until the last is written or one fails.
void WriteBehind(BlockRing& ring) {
  for (;;) {
    std::size_t block = 0;
    {
      std::unique_lock lock(ring.mutex);
      ring.changed.wait(lock, [&] { return ring.written < ring.made || ring.last; });
      if (ring.written == ring.made) return;
      block = ring.written;
    }
    const FileResult wrote = WriteRecordsOut(*ring.out, ring.blocks.at(block % kBlocksAhead).get(),
                                             ring.counts.at(block % kBlocksAhead));
    {
      const std::lock_guard lock(ring.mutex);
      if (wrote.ok()) {
        ring.written = block + 1;
      } else {
        ring.result = wrote;
      }
    }
    ring.changed.notify_all();
    if (!wrote.ok()) return;
  }
}

// Hands over the block being made, of count records, and waits until the buffer of the next is
// free; false once a write has failed. The thread starts with the first block handed over.
bool HandOver(BlockRing& ring, std::size_t count) {
  const std::size_t block = ring.made;
  if (block == 0) {
    try {
      ring.writer = std::thread([&ring] { WriteBehind(ring); });
    } catch (const std::system_error&) {
      // No thread: the blocks are written here, one after the other.
    }
  }
  if (!ring.writer.joinable()) {
    ring.result = WriteRecordsOut(*ring.out, ring.blocks.at(block % kBlocksAhead).get(), count);
    ring.made = ring.written = block + 1;
    return ring.result.ok();
  }
  std::unique_lock lock(ring.mutex);
  ring.counts.at(block % kBlocksAhead) = count;
  ring.made = block + 1;
  lock.unlock();
  ring.changed.notify_all();
  lock.lock();
  ring.changed.wait(lock,
                    [&] { return !ring.result.ok() || ring.made - ring.written < kBlocksAhead; });
  return ring.result.ok();
}

// Waits for every block handed over to be written; the first failed write, if any.
FileResult EndWriting(BlockRing& ring) {
  if (ring.writer.joinable()) {
    {
      const std::lock_guard lock(ring.mutex);
      ring.last = true;
    }
    ring.changed.notify_all();
    ring.writer.join();
  }
  return ring.result;
}

BlockRing::~BlockRing() {
  EndWriting(*this);
  for (std::size_t which = 0; which < kBlocksAhead; ++which) {
    if (blocks.at(which)) SpareBlock(which) = std::move(blocks.at(which));
  }
}

// Writes the records emit hands to its put (as EmitBlock does) into the file, in blocks;
// closing is the closing record.
template <class Emit>
FileResult WriteInBlocks(OutputFile& out, const MapRecord& closing, Emit&& emit) {
  BlockRing ring;
  ring.out = &out;
  MapRecord* filling = BlockBuffer(ring, 0);
  std::size_t used = 0;
  const bool whole = emit([&](const Objekt* objekt) {
    MapRecord& record = filling[used];
    if (objekt != nullptr) {
      FillRecord(*objekt, record);
    } else {
      record = closing;
    }
    if (++used < kBlockRecords) return true;
    if (!HandOver(ring, used)) return false;
    filling = BlockBuffer(ring, ring.made);
    used = 0;
    return true;
  });
  if (whole && used != 0) {
    if (ring.made == 0) return WriteRecordsOut(out, filling, used);  // a file of one block
    HandOver(ring, used);
  }
  return EndWriting(ring);
}

FileResult WriteBlock(OutputFile& out, const Objekt& objekt, const MapRecord& closing) {
  return WriteInBlocks(out, closing, [&](auto&& put) { return EmitBlock(objekt, put); });
}

StorageResult Refused(const Objekt& objekt) {
  StorageResult result;
  result.problem = FileProblem::ClosingName;
  result.x = objekt.x;
  result.y = objekt.y;
  return result;
}

}  // namespace

MapRecord ObjektToRecord(const Objekt& objekt) {
  MapRecord r{};
  FillRecord(objekt, r);
  return r;
}

bool RecordIsSound(const MapRecord& record) {
  static_assert(kIdsCapacity == 255, "every IDs length byte fits its field");
  return record[kName] <= kNameCapacity;
}

Objekt* RecordToObjekt(IdListPool& pool, const MapRecord& record, std::uint64_t* unrebuilt) {
  std::uint64_t count = 0;
  Objekt* o = BuildObjekt(pool, record, nullptr, count);
  if (unrebuilt != nullptr) *unrebuilt += count;
  return o;
}

std::string_view IdsTextOf(const MapRecord& record) {
  return GetText(record, kIds);
}

bool IsClosingRecord(const MapRecord& record) {
  return GetText(record, kName) == "0Objekt";
}

StorageResult ReadChildren(MapReader& reader, Objekt& container) {
  container.Inhalt = nullptr;
  // One level per open block: its Objekt and the last Objekt of its Inhalt, for appending.
  struct Level {
    Objekt* objekt = nullptr;
    Objekt* last = nullptr;
  };
  std::vector<Level> open{{&container, nullptr}};
  while (!open.empty()) {
    const MapRecord* r = NextRecord(reader);
    if (r == nullptr) return EndOf(reader);
    if (!RecordIsSound(*r)) return Problem(FileProblem::Damaged, 100, reader.next);
    if (IsClosingRecord(*r)) {
      open.pop_back();
      continue;
    }
    if (open.size() > static_cast<std::size_t>(kDeepestNesting)) {
      return Problem(FileProblem::TooDeep, 100, reader.next);
    }
    Level& level = open.back();
    Objekt* child = BuildObjekt(*reader.pool, *r, &reader, reader.unrebuilt);
    child->parent = level.objekt;
    if (level.last != nullptr) {
      level.last->next = child;
    } else {
      level.objekt->Inhalt = child;
    }
    level.last = child;
    open.push_back({child, nullptr});
  }
  return {};
}

StorageResult WriteChildren(OutputFile& out, const Objekt& objekt, const Objekt& sentinel) {
  if (const Objekt* misnamed = NamedLikeTheClosingRecord(objekt)) return Refused(*misnamed);
  const FileResult written = WriteBlock(out, objekt, ObjektToRecord(sentinel));
  if (!written.ok()) return FromFile(written);
  return {};
}

std::string MapFileName(std::string_view base) {
  return FindDataFile(Utf8FromCp437(base) + ".dat");
}

bool UsableAsBaseName(std::string_view base) {
  if (base == "." || base == "..") return false;
  return std::none_of(base.begin(), base.end(), [](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    return c == '/' || c == '\\' || c < 32 || c == 127;
  });
}

namespace {

StorageResult ParseCells(MapReader& reader, LoadedMap& map) {
  for (Objekt*& feld : map.fields) {
    const MapRecord* r = NextRecord(reader);
    StorageResult result;
    if (r == nullptr) {
      result = EndOf(reader);
    } else if (!RecordIsSound(*r)) {
      result = Problem(FileProblem::Damaged, 100, reader.next);
    } else {
      feld = BuildObjekt(*reader.pool, *r, &reader, reader.unrebuilt);
      result = ReadChildren(reader, *feld);
    }
    if (!result.ok()) return result;
  }
  return {};
}

// The cells of a map file; whatever stops the reading (a damaged file, a store too small for
// it) leaves nothing of it behind: the records read so far and the ID lists pooled for them
// go back to the store.
StorageResult ParseRecords(MapReader& reader, LoadedMap& map) {
  const PoolMark mark = MarkOf(*reader.pool);
  StorageResult result;
  try {
    result = ParseCells(reader, map);
  } catch (const FatalError& error) {
    if (error.number != kOutOfMemory) throw;
    result = Problem(FileProblem::OutOfStore, kOutOfMemory, reader.next);
    result.storeMib = StoreCapacity() >> 20;
  }
  if (!result.ok()) {
    DiscardMap(map);
    RollBack(*reader.pool, mark);
  }
  result.unrebuiltIds = reader.unrebuilt;
  return result;
}

}  // namespace

StorageResult ParseMap(IdListPool& pool, std::span<const std::uint8_t> bytes, LoadedMap& map) {
  MapReader reader;
  reader.pool = &pool;
  reader.bytes = bytes;
  return ParseRecords(reader, map);
}

StorageResult ReadMapFile(IdListPool& pool, const std::string& path, LoadedMap& map) {
  StorageResult result;
  InputFile file;
  const FileResult opened = OpenInputFile(file, path);
  if (!opened.ok()) {
    result = FromFile(opened);
  } else {
    MapReader reader;
    reader.pool = &pool;
    reader.file = &file;
    result = ParseRecords(reader, map);
    FinishReading(reader);
    CloseInputFile(file);
  }
  result.file = FileNameOf(path);
  return result;
}

StorageResult ReadMap(IdListPool& pool, std::string_view base, LoadedMap& map) {
  if (!UsableAsBaseName(base)) return BadNameResult(Utf8FromCp437(base));
  const std::string name = MapFileName(base);
  StorageResult result = ReadMapFile(pool, DataPath(name), map);
  result.file = name;
  return result;
}

void InstallMap(LoadedMap& map, Spielfeld& spielfeld) {
  for (std::size_t cell = 0; cell < map.fields.size(); ++cell) {
    if (Objekt* old = spielfeld.cells[cell]) {
      FreeSubtree(*old);
      ReleaseObjekt(old);
    }
    spielfeld.cells[cell] = map.fields[cell];
    map.fields[cell] = nullptr;
  }
  TouchedAll(spielfeld);
}

void DiscardMap(LoadedMap& map) {
  for (Objekt*& feld : map.fields) {
    if (feld == nullptr) continue;
    FreeSubtree(*feld);
    ReleaseObjekt(feld);
    feld = nullptr;
  }
}

StorageResult WriteMap(const World& world, std::string_view base, const Spielfeld& spielfeld,
                       OutputFile& out) {
  if (!UsableAsBaseName(base)) return BadNameResult(Utf8FromCp437(base));
  const std::string name = MapFileName(base);
  StorageResult result = WriteMapFile(world, DataPath(name), spielfeld, out, FileRole::GameFile);
  result.file = name;
  return result;
}

StorageResult WriteMapFile(const World& world, const std::string& path, const Spielfeld& spielfeld,
                           OutputFile& out, FileRole role) {
  StorageResult result;
  result.file = FileNameOf(path);
  for (const Objekt* feld : spielfeld.cells) {
    if (const Objekt* misnamed = NamedLikeTheClosingRecord(*feld)) {
      StorageResult refused = Refused(*misnamed);
      refused.file = result.file;
      return refused;
    }
  }
  const MapRecord closing = ObjektToRecord(*world.Sentinel);
  if (StorageResult opened = OpenFileToWrite(out, path, role); !opened.ok()) {
    opened.file = result.file;
    return opened;
  }
  WriteThrough(out);  // the blocks go to the system as they are
  FileResult written =
      WriteInBlocks(out, closing, [&](auto&& put) { return EmitMap(spielfeld, put); });
  if (written.ok()) written = FinishOutputFile(out);
  return Written(std::move(result), out, written);
}

StorageResult SaveMap(const World& world, std::string_view base, const Spielfeld& spielfeld) {
  OutputFile out;
  StorageResult result = WriteMap(world, base, spielfeld, out);
  if (!result.ok()) return result;
  StorageResult placed = PutFileInPlace(out, FileRole::GameFile);
  placed.file = std::move(result.file);
  return placed;
}

StorageResult LoadMap(World& world, std::string_view base, Spielfeld& spielfeld) {
  LoadedMap map;
  StorageResult result = ReadMap(world.pool, base, map);
  if (result.ok()) InstallMap(map, spielfeld);
  return result;
}

std::string MapFileBytes(const World& world, const Spielfeld& spielfeld) {
  const MapRecord closing = ObjektToRecord(*world.Sentinel);
  std::string bytes;
  EmitMap(spielfeld, [&](const Objekt* objekt) {
    const MapRecord record = objekt != nullptr ? ObjektToRecord(*objekt) : closing;
    bytes.append(reinterpret_cast<const char*>(record.data()), record.size());
    return true;
  });
  return bytes;
}

std::size_t RecordsOf(const std::array<Objekt*, kColumns * kRows>& cells) {
  std::size_t n = 0;
  for (const Objekt* feld : cells) {
    if (feld == nullptr) continue;
    ++n;
    ForEachBelow(*feld, [&n](const Objekt&) { ++n; });
  }
  return n;
}

}  // namespace sl
