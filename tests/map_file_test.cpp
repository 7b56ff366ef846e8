// Tests of the map file: the record layout, the order of the records, round trips, the pooling
// of IDs on loading, and that no failure (missing, cut short, damaged, a full disk, a bad name)
// costs the world in memory or the file on the disk.
#include "storage/map_file.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/errors.h"
#include "support/system.h"
#include "support/world_builder.h"

namespace sl {
namespace {

// The world (and history) these tests build and work on.
World& world = test::TestWorld();

using test::MasterFeld;
using test::Put;

constexpr std::size_t kRecord = 286;

MapRecord RecordAt(const std::string& file, std::size_t index) {
  MapRecord r{};
  std::memcpy(r.data(), file.data() + index * kRecord, kRecord);
  return r;
}

std::string NameOf(const MapRecord& r) {
  return std::string(reinterpret_cast<const char*>(r.data()) + 266, r[265]);
}

// One line per Objekt, indented by depth: what a map file must carry over.
void Dump(const Objekt& o, int depth, std::string& out) {
  out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + std::to_string(o.x) + "," +
         std::to_string(o.y) + " " + std::to_string(o.Typ) + " [" + JoinIds(o.Ids).str() + "] " +
         std::to_string(o.Anzahl) + "/" + std::to_string(o.Wert) + " " + std::to_string(o.Besitz) +
         " " + o.Name.str() + "\n";
  for (const Objekt* n = o.Inhalt; n != nullptr; n = n->next) {
    EXPECT_EQ(n->parent, &o) << "parent of " << n->Name.str();
    Dump(*n, depth + 1, out);
  }
}

std::string DumpAll(const Spielfeld& spielfeld) {
  std::string out;
  for (const Objekt* feld : spielfeld.cells) Dump(*feld, 0, out);
  return out;
}

// A small world with something of every kind, nested three deep.
void BuildWorld() {
  test::FreshWorld();
  Objekt& feld = MasterFeld(5, 5);
  feld.Typ = 6;
  feld.Besitz = 1;
  feld.Anzahl = 500;
  feld.Name = "Burgtal";
  Objekt& burg = Put(feld, {"Burg", "Gebäude"_cp}, {.Typ = 4, .Besitz = 1, .Name = "Hochwacht"});
  Objekt& troop =
      Put(burg, {"Krieger", "Truppe"}, {.Typ = 2, .Anzahl = 120, .Wert = 3, .Besitz = 1});
  Put(troop, {"Heerführ"_cp, "Person", "Truppe"}, {.Typ = 9, .Anzahl = 1, .Besitz = 1});
  Put(troop, {"Geld", "Tragbar"}, {.Anzahl = -7, .Wert = 32767});
  Put(feld, {"Körbe"_cp, "Handkart", "Tragbar"}, {.Typ = 7, .Anzahl = 1, .Wert = 3000});
  Objekt& ecke = MasterFeld(43, 25);
  ecke.Typ = -32768;
  Put(ecke, {"Tarnung", "Hidden"}, {.Typ = 1, .Name = "Nebel"});
}

class MapFile : public testing::Test {
 protected:
  void SetUp() override { test::FreshWorld(); }
  test::ScratchDirectory dir{"map-file"};
};

TEST(ObjektToRecord, PutsEveryFieldAtItsOffsetAndZerosBehindTheTexts) {
  test::FreshWorld();
  Objekt& o = Put(MasterFeld(3, 4), {"Geld", "Tragbar"},
                  {.Typ = -2, .Anzahl = 300, .Wert = -1, .Besitz = 2, .Name = "Schatz"});
  MapRecord want{};
  want[0] = 3;     // x
  want[1] = 4;     // y
  want[2] = 0xFE;  // Typ -2, little-endian
  want[3] = 0xFF;
  want[4] = 13;  // the IDs text, 13 characters
  std::memcpy(&want[5], "Geld|Tragbar|", 13);
  want[260] = 0x2C;  // Anzahl 300
  want[261] = 0x01;
  want[262] = 0xFF;  // Wert -1
  want[263] = 0xFF;
  want[264] = 2;  // Besitz
  want[265] = 6;  // the name, 6 characters
  std::memcpy(&want[266], "Schatz", 6);
  EXPECT_EQ(ObjektToRecord(o), want);

  const Objekt* back = RecordToObjekt(world.pool, want);
  EXPECT_EQ(back->x, 3);
  EXPECT_EQ(back->y, 4);
  EXPECT_EQ(back->Typ, -2);
  EXPECT_EQ(back->Anzahl, 300);
  EXPECT_EQ(back->Wert, -1);
  EXPECT_EQ(back->Besitz, 2);
  EXPECT_EQ(back->Name, "Schatz");
  EXPECT_EQ(back->Ids, o.Ids);  // pooled: the very list the original has
  EXPECT_EQ(back->Inhalt, nullptr);
  EXPECT_EQ(back->parent, nullptr);
}

TEST(RecordToObjekt, CutsTheNameToFifteenAndRefusesLengthsBeyondTheField) {
  test::FreshWorld();
  MapRecord r = ObjektToRecord(MasterFeld(1, 1));
  r[265] = 20;
  std::memcpy(&r[266], "Zwanzig Zeichen lang", 20);
  EXPECT_TRUE(RecordIsSound(r));
  EXPECT_EQ(RecordToObjekt(world.pool, r)->Name, "Zwanzig Zeichen");
  r[265] = 21;
  EXPECT_FALSE(RecordIsSound(r));
}

TEST_F(MapFile, AnEmptyWorldIsTwoRecordsPerFieldAndComesBackWhole) {
  ASSERT_TRUE(SaveMap(world, "QAMObjek", world.Master).ok());
  const std::string file = dir.Read("QAMObjek.dat");
  ASSERT_EQ(file.size(), 2 * 1075 * kRecord);
  EXPECT_EQ(NameOf(RecordAt(file, 0)), "unbenannt");
  EXPECT_EQ(NameOf(RecordAt(file, 1)), "0Objekt");
  const MapRecord closing = RecordAt(file, 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&closing[5]), closing[4]), "0Objekt|");

  Spielfeld loaded;
  NewSpielfeld(world, loaded);
  ASSERT_TRUE(LoadMap(world, "QAMObjek", loaded).ok());
  for (int x = 1; x <= kColumns; ++x) {
    for (int y = 1; y <= kRows; ++y) {
      const Objekt& feld = *loaded.at(x, y);
      ASSERT_TRUE(HasId(feld, "Feld"));
      EXPECT_EQ(feld.x, x);
      EXPECT_EQ(feld.y, y);
      EXPECT_EQ(feld.Typ, 0);
      EXPECT_EQ(feld.Name, "unbenannt");
      EXPECT_EQ(feld.Inhalt, nullptr);
    }
  }
}

TEST_F(MapFile, AFieldWithAChildWithAChildIsSixRecordsInBlockOrder) {
  Objekt& child = Put(MasterFeld(1, 1), {"Truppe"}, {.Name = "Kind"});
  Put(child, {"Person"}, {.Name = "Enkel"});
  ASSERT_TRUE(SaveMap(world, "QAMObjek", world.Master).ok());
  const std::string file = dir.Read("QAMObjek.dat");
  ASSERT_EQ(file.size(), (2 * 1075 + 4) * kRecord);
  const char* names[] = {"unbenannt", "Kind", "Enkel", "0Objekt", "0Objekt", "0Objekt"};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(NameOf(RecordAt(file, i)), names[i]) << i;
  EXPECT_EQ(RecordAt(file, 2)[0], 1);  // the grandchild carries the field's position
  EXPECT_EQ(RecordAt(file, 2)[1], 1);
  EXPECT_EQ(RecordAt(file, 6)[1], 2);  // then the field at column 1, row 2
}

TEST_F(MapFile, AWorldComesBackAsItWasSaved) {
  BuildWorld();
  const std::string before = DumpAll(world.Master);
  ASSERT_TRUE(SaveMap(world, "QAMObjek", world.Master).ok());
  Spielfeld loaded;
  NewSpielfeld(world, loaded);
  ASSERT_TRUE(LoadMap(world, "QAMObjek", loaded).ok());
  EXPECT_EQ(DumpAll(loaded), before);
  // Saving the loaded world gives the same bytes.
  const std::string first = dir.Read("QAMObjek.dat");
  ASSERT_TRUE(SaveMap(world, "QAMObjek", loaded).ok());
  EXPECT_EQ(dir.Read("QAMObjek.dat"), first);
}

TEST_F(MapFile, EqualIdsShareOneListAfterLoading) {
  Objekt& a = Put(MasterFeld(2, 2), {});
  Objekt& b = Put(MasterFeld(3, 3), {});
  a.Ids = ParseIdText("Geld|Tragbar|");  // equal but separate lists, outside the pool
  b.Ids = ParseIdText("Geld|Tragbar|");
  ASSERT_NE(a.Ids, b.Ids);
  ASSERT_TRUE(SaveMap(world, "QAMObjek", world.Master).ok());
  ASSERT_TRUE(LoadMap(world, "QAMObjek", world.Master).ok());
  const Objekt& la = *MasterFeld(2, 2).Inhalt;
  const Objekt& lb = *MasterFeld(3, 3).Inhalt;
  EXPECT_EQ(la.Ids, lb.Ids);
  Objekt fresh;
  InitObjekt(fresh);
  AddId(world.pool, fresh, "Geld");
  AddId(world.pool, fresh, "Tragbar");
  EXPECT_EQ(fresh.Ids, la.Ids);  // the pool's own list
  // Every field shares the one list of "Feld" as well.
  EXPECT_EQ(MasterFeld(1, 1).Ids, MasterFeld(43, 25).Ids);
}

TEST_F(MapFile, AnEmptyIdIsLostOnLoadingAndCountedForTheBell) {
  Objekt& o = Put(MasterFeld(2, 2), {});
  o.Ids = ParseIdText("|Geld|");  // the editor can put an empty ID in front
  ASSERT_TRUE(SaveMap(world, "QAMObjek", world.Master).ok());
  const StorageResult loaded = LoadMap(world, "QAMObjek", world.Master);
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded.unrebuiltIds, 1u);
  EXPECT_EQ(JoinIds(MasterFeld(2, 2).Inhalt->Ids), "Geld|");
}

TEST_F(MapFile, AChildNamedLikeTheClosingRecordEndsItsBlockOnLoading) {
  // Such a file comes from elsewhere (this program refuses to write one): field (1,1) holds
  // an Objekt named 0Objekt, which closes the field's block when read.
  std::string file;
  const auto add = [&](const Objekt& o) {
    const MapRecord r = ObjektToRecord(o);
    file.append(reinterpret_cast<const char*>(r.data()), kRecord);
  };
  Objekt misnamed;
  InitObjekt(misnamed);
  AddId(world.pool, misnamed, "Truppe");
  misnamed.Name = "0Objekt";
  for (std::size_t cell = 0; cell < world.Master.cells.size(); ++cell) {
    add(*world.Master.cells[cell]);
    if (cell == 0) {
      add(misnamed);
      add(*world.Sentinel);
    }
    add(*world.Sentinel);
  }
  dir.Write("QAMObjek.dat", file);
  ASSERT_TRUE(LoadMap(world, "QAMObjek", world.Master).ok());
  EXPECT_EQ(MasterFeld(1, 1).Inhalt, nullptr);
  // The closing record of the misnamed child became the next field, and so on.
  EXPECT_EQ(MasterFeld(1, 2).Name, "0Objekt");
  EXPECT_EQ(MasterFeld(1, 3).y, 2);
}

TEST_F(MapFile, AWorldWithAnObjektNamedLikeTheClosingRecordIsNotWritten) {
  ASSERT_TRUE(SaveMap(world, "QAMObjek", world.Master).ok());
  const std::string before = dir.Read("QAMObjek.dat");
  Objekt& troop = Put(MasterFeld(7, 3), {"Truppe"});
  Put(troop, {"Person"}, {.Name = "0Objekt"});
  const StorageResult result = SaveMap(world, "QAMObjek", world.Master);
  EXPECT_EQ(result.problem, FileProblem::ClosingName);
  EXPECT_EQ(result.x, 7);
  EXPECT_EQ(result.y, 3);
  EXPECT_EQ(dir.Read("QAMObjek.dat"), before);
  // A field of that name is read as a field all the same, so it may be written.
  FreeSubtree(MasterFeld(7, 3));
  MasterFeld(7, 3).Name = "0Objekt";
  EXPECT_TRUE(SaveMap(world, "QAMObjek", world.Master).ok());
}

// A map file built record by record: the empty world, with changes.
std::string EmptyWorldFile() {
  std::string file;
  for (const Objekt* feld : world.Master.cells) {
    for (const Objekt* o : {feld, static_cast<const Objekt*>(world.Sentinel)}) {
      const MapRecord r = ObjektToRecord(*o);
      file.append(reinterpret_cast<const char*>(r.data()), kRecord);
    }
  }
  return file;
}

// The first field followed by `levels` Objekte each inside the one before, then the blocks
// closed and the other fields as in the empty world.
std::string NestedFile(int levels) {
  const std::string empty = EmptyWorldFile();
  Objekt deep;
  InitObjekt(deep);
  AddId(world.pool, deep, "Truppe");
  const MapRecord r = ObjektToRecord(deep);
  const std::string record(reinterpret_cast<const char*>(r.data()), kRecord);
  std::string file = empty.substr(0, kRecord);  // the field
  for (int i = 0; i < levels; ++i) file += record;
  for (int i = 0; i <= levels; ++i) file += empty.substr(kRecord, kRecord);  // closings
  return file + empty.substr(2 * kRecord);
}

TEST_F(MapFile, AFileThatCannotBeReadWholeLeavesTheWorldAsItWas) {
  const std::string empty = EmptyWorldFile();
  std::string longName = empty;
  longName[4 * kRecord + 265] = 21;  // the name of record 5
  const struct {
    const char* what;
    std::string bytes;
    FileProblem problem;
    std::uint64_t record;
  } cases[] = {
      {"an empty file", "", FileProblem::EndsEarly, 1},
      {"a record cut short", empty.substr(0, empty.size() - 100), FileProblem::EndsEarly, 2150},
      {"the last block not closed", empty.substr(0, empty.size() - kRecord), FileProblem::EndsEarly,
       2150},
      {"ends inside a field's block", empty.substr(0, 1001 * kRecord), FileProblem::EndsEarly,
       1002},
      {"a name longer than its field", longName, FileProblem::Damaged, 5},
      {"nested deeper than any world", NestedFile(kDeepestNesting + 1), FileProblem::TooDeep,
       static_cast<std::uint64_t>(kDeepestNesting) + 2},
  };
  for (const auto& c : cases) {
    test::FreshWorld();
    MasterFeld(9, 9).Typ = 13;
    const auto cells = world.Master.cells;
    dir.Write("QAMObjek.dat", c.bytes);
    const StorageResult result = LoadMap(world, "QAMObjek", world.Master);
    EXPECT_EQ(result.problem, c.problem) << c.what;
    EXPECT_EQ(result.error, kReadError) << c.what;
    EXPECT_EQ(result.record, c.record) << c.what;
    EXPECT_EQ(result.file, "QAMObjek.dat") << c.what;
    EXPECT_EQ(world.Master.cells, cells) << c.what;
    EXPECT_EQ(MasterFeld(9, 9).Typ, 13) << c.what;
  }
  // As deep as the limit allows still loads.
  dir.Write("QAMObjek.dat", NestedFile(kDeepestNesting));
  ASSERT_TRUE(LoadMap(world, "QAMObjek", world.Master).ok());
  int depth = 0;
  for (const Objekt* o = &MasterFeld(1, 1); o->Inhalt != nullptr; o = o->Inhalt) ++depth;
  EXPECT_EQ(depth, kDeepestNesting);
}

TEST_F(MapFile, AMissingFileIsErrorTwoAndAMissingDirectoryErrorThree) {
  const auto cells = world.Master.cells;
  StorageResult result = LoadMap(world, "QAMObjek", world.Master);
  EXPECT_EQ(result.problem, FileProblem::Failed);
  EXPECT_EQ(result.error, kFileNotFound);
  EXPECT_EQ(world.Master.cells, cells);
  SetDataDirectory(dir.Path("fehlt"));
  EXPECT_EQ(LoadMap(world, "QAMObjek", world.Master).error, kPathNotFound);
  EXPECT_EQ(SaveMap(world, "QAMObjek", world.Master).error, kPathNotFound);
}

TEST_F(MapFile, AFullDiskKeepsTheOldFileAndLeavesNothingBehind) {
#ifdef _WIN32
  GTEST_SKIP() << "a full disk is made by a file size limit, which Windows does not have";
#else
  ASSERT_TRUE(SaveMap(world, "QAMObjek", world.Master).ok());
  const std::string before = dir.Read("QAMObjek.dat");
  MasterFeld(1, 1).Typ = 2;
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 100000;  // less than the file
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const StorageResult result = SaveMap(world, "QAMObjek", world.Master);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(result.problem, FileProblem::Failed);
  EXPECT_EQ(result.error, kWriteError);
  EXPECT_EQ(dir.Read("QAMObjek.dat"), before);
  EXPECT_EQ(dir.Files(), (std::vector<std::string>{"QAMObjek.dat"}));
#endif
}

// A world of 40,000 Objekte, some inside others: about 23 MB of records, more than five of the
// pieces a load reads and the blocks a save writes (about 4 MiB each, read and written on a
// thread of their own while the one before is parsed or the next is made), so that records lie
// across their borders.
void BuildWorldOfManyPieces() {
  test::FreshWorld();
  Objekt* last = nullptr;
  for (int i = 0; i < 40000; ++i) {
    Objekt& feld = MasterFeld(1 + i % kColumns, 1 + (i / kColumns) % kRows);
    Objekt& into = i % 5 == 4 ? *last : feld;
    const std::string name = "Nr " + std::to_string(i);
    last = &Put(into, {i % 2 == 0 ? "Krieger" : "Geld", i % 3 == 0 ? "Truppe" : "Tragbar"},
                {.Typ = static_cast<std::int16_t>(i % 50),
                 .Anzahl = static_cast<std::int16_t>(i),
                 .Wert = static_cast<std::int16_t>(-i),
                 .Besitz = static_cast<std::uint8_t>(i % 13),
                 .Name = name});
  }
}

TEST_F(MapFile, AWorldOfManyPiecesComesBackWholeAndCutShortInAnyPieceLeavesTheWorld) {
  BuildWorldOfManyPieces();
  const std::string before = DumpAll(world.Master);
  ASSERT_TRUE(SaveMap(world, "QAMObjek", world.Master).ok());
  const std::string file = dir.Read("QAMObjek.dat");
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  ASSERT_GT(file.size(), 20 * kPiece);
  EXPECT_EQ(file, MapFileBytes(world, world.Master));
  {
    Spielfeld loaded;
    NewSpielfeld(world, loaded);
    ASSERT_TRUE(LoadMap(world, "QAMObjek", loaded).ok());
    EXPECT_EQ(DumpAll(loaded), before);
    ASSERT_TRUE(SaveMap(world, "QAMObjek", loaded).ok());
    EXPECT_EQ(dir.Read("QAMObjek.dat"), file);
  }
  const std::size_t damagedAt = 2 * kPiece / kRecord + 5;  // a record in the third piece
  std::string damaged = file;
  damaged[damagedAt * kRecord + 265] = 21;
  const struct {
    const char* what;
    std::string bytes;
    FileProblem problem;
    std::uint64_t record;
  } cases[] = {
      {"exactly the first piece", file.substr(0, kPiece), FileProblem::EndsEarly,
       kPiece / kRecord + 1},
      {"cut inside a record across the second border", file.substr(0, 2 * kPiece + 100),
       FileProblem::EndsEarly, (2 * kPiece + 100) / kRecord + 1},
      {"exactly the sixteen pieces read ahead", file.substr(0, 16 * kPiece), FileProblem::EndsEarly,
       16 * kPiece / kRecord + 1},
      {"cut in the seventeenth piece, the first buffer again", file.substr(0, 16 * kPiece + 100),
       FileProblem::EndsEarly, (16 * kPiece + 100) / kRecord + 1},
      {"one byte short", file.substr(0, file.size() - 1), FileProblem::EndsEarly,
       file.size() / kRecord},
      {"a name longer than its field in the third piece", damaged, FileProblem::Damaged,
       damagedAt + 1},
  };
  for (const auto& c : cases) {
    const auto cells = world.Master.cells;
    dir.Write("QAMObjek.dat", c.bytes);
    const StorageResult result = LoadMap(world, "QAMObjek", world.Master);
    EXPECT_EQ(result.problem, c.problem) << c.what;
    EXPECT_EQ(result.error, kReadError) << c.what;
    EXPECT_EQ(result.record, c.record) << c.what;
    EXPECT_EQ(world.Master.cells, cells) << c.what;
    EXPECT_EQ(DumpAll(world.Master), before) << c.what;
  }
}

// A save hands its blocks of 14,665 records to a writing thread, up to four on their way: a
// file one record short of a block is written without the thread, and the last block may be
// full, cut, or the first to use a buffer again. Every Objekt is two records (its own and the
// closing one of its contents), so the counts are even.
TEST_F(MapFile, EveryCountOfRecordsAroundTheBlocksIsWrittenWholeAndComesBack) {
  constexpr std::size_t kBlock = (std::size_t{4} << 20) / kRecord;
  ASSERT_EQ(kBlock, 14665u);
  for (const std::size_t records :
       {kBlock - 1, kBlock + 1, 2 * kBlock, 4 * kBlock, 4 * kBlock + 2, 5 * kBlock + 1}) {
    test::FreshWorld();
    for (std::size_t i = 0; i < (records - 2 * 1075) / 2; ++i) {
      Put(MasterFeld(1 + static_cast<int>(i % kColumns),
                     1 + static_cast<int>(i / kColumns % kRows)),
          {"Krieger"}, {.Anzahl = static_cast<std::int16_t>(i), .Name = "Nr " + std::to_string(i)});
    }
    const std::string before = DumpAll(world.Master);
    ASSERT_TRUE(SaveMap(world, "QAMObjek", world.Master).ok()) << records;
    const std::string file = dir.Read("QAMObjek.dat");
    EXPECT_EQ(file.size(), records * kRecord);
    EXPECT_EQ(file, MapFileBytes(world, world.Master)) << records;
    Spielfeld loaded;
    NewSpielfeld(world, loaded);
    ASSERT_TRUE(LoadMap(world, "QAMObjek", loaded).ok()) << records;
    EXPECT_EQ(DumpAll(loaded), before) << records;
  }
}

TEST_F(MapFile, ADiskFullInALaterBlockKeepsTheOldFileAndLeavesNothingBehind) {
#ifdef _WIN32
  GTEST_SKIP() << "a full disk is made by a file size limit, which Windows does not have";
#else
  ASSERT_TRUE(SaveMap(world, "QAMObjek", world.Master).ok());
  const std::string before = dir.Read("QAMObjek.dat");
  BuildWorldOfManyPieces();
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 10 << 20;  // within the third block
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const StorageResult result = SaveMap(world, "QAMObjek", world.Master);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(result.problem, FileProblem::Failed);
  EXPECT_EQ(result.error, kWriteError);
  EXPECT_EQ(dir.Read("QAMObjek.dat"), before);
  EXPECT_EQ(dir.Files(), (std::vector<std::string>{"QAMObjek.dat"}));
#endif
}

TEST_F(MapFile, SavingKeepsTheReplacedFileAsBackup) {
  ASSERT_TRUE(SaveMap(world, "QAMObjek", world.Master).ok());
  const std::string first = dir.Read("QAMObjek.dat");
  MasterFeld(1, 1).Typ = 2;
  ASSERT_TRUE(SaveMap(world, "QAMObjek", world.Master).ok());
  const std::string second = dir.Read("QAMObjek.dat");
  EXPECT_NE(second, first);
  EXPECT_EQ(dir.Read("QAMObjek.bak"), first);
  MasterFeld(1, 1).Typ = 3;
  ASSERT_TRUE(SaveMap(world, "QAMObjek", world.Master).ok());
  EXPECT_EQ(dir.Read("QAMObjek.bak"), second);  // one generation only
  EXPECT_EQ(dir.Files(), (std::vector<std::string>{"QAMObjek.bak", "QAMObjek.dat", "Sicherung"}));
  // Every file replaced is kept with the number of its copy and the time of its replacement,
  // oldest first by name.
  std::vector<std::string> copies;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path("Sicherung"))) {
    copies.push_back(entry.path().filename().string());
  }
  std::sort(copies.begin(), copies.end());
  ASSERT_EQ(copies.size(), 2u);
  for (const std::string& name : copies) {
    // QAMObjek-000001-YYYY-MM-DD-HHMMSS.dat
    EXPECT_EQ(name.size(), std::string("QAMObjek-000001-2026-12-24-081503.dat").size()) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".dat") << name;
  }
  EXPECT_EQ(copies[0].rfind("QAMObjek-000001-20", 0), 0u) << copies[0];
  EXPECT_EQ(copies[1].rfind("QAMObjek-000002-20", 0), 0u) << copies[1];
  EXPECT_EQ(dir.Read("Sicherung/" + copies[0]), first);
  EXPECT_EQ(dir.Read("Sicherung/" + copies[1]), second);
}

TEST_F(MapFile, TheDatedCopiesKeepTheNewestTwentyOrAsManyAsSetOrNone) {
  const struct {
    const char* setting;  // SPIELLEITER_SICHERUNGEN, or none
    std::size_t kept;
  } cases[] = {{nullptr, 20}, {"3", 3}, {"0", 0}};
  for (const auto& c : cases) {
    test::ScratchDirectory scratch{"dated-copies"};
    if (c.setting != nullptr) test::SetEnvironment("SPIELLEITER_SICHERUNGEN", c.setting);
    for (int i = 0; i < 25; ++i) {
      MasterFeld(1, 1).Typ = static_cast<std::int16_t>(i % 16);
      ASSERT_TRUE(SaveMap(world, "QAMObjek", world.Master).ok());
    }
    test::SetEnvironment("SPIELLEITER_SICHERUNGEN", nullptr);
    std::size_t copies = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path("Sicherung"), ec)) {
      (void)entry;
      ++copies;
    }
    EXPECT_EQ(copies, c.kept) << (c.setting != nullptr ? c.setting : "default");
  }
}

TEST_F(MapFile, ARealmNameThatWouldLeaveTheDataDirectoryIsRefused) {
  for (const char* base : {"../Nordmark", "a/b", "a\\b", ".", "..", "Tab\tReich", "\x7f"}) {
    EXPECT_EQ(SaveMap(world, base, world.Master).problem, FileProblem::BadName) << base;
    EXPECT_EQ(LoadMap(world, base, world.Master).problem, FileProblem::BadName) << base;
  }
  EXPECT_TRUE(dir.Files().empty());
  // Umlauts, blanks and dots inside are fine: the file name is the realm in UTF-8.
  EXPECT_TRUE(SaveMap(world, "Süd-Mark 2.0"_cp, world.Master).ok());
  EXPECT_TRUE(dir.Has("Süd-Mark 2.0.dat"));
}

TEST_F(MapFile, AFileFromADosDiskIsFoundWhateverTheCaseAndSavedUnderItsName) {
  MasterFeld(4, 4).Typ = 5;
  ASSERT_TRUE(SaveMap(world, "QAMObjek", world.Master).ok());
  // Removed before it is written anew: where the file system is blind to case, both names are
  // one file.
  const std::string saved = dir.Read("QAMObjek.dat");
  std::filesystem::remove(dir.Path("QAMObjek.dat"));
  dir.Write("QAMOBJEK.DAT", saved);
  test::FreshWorld();
  const StorageResult loaded = LoadMap(world, "QAMObjek", world.Master);
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded.file, "QAMOBJEK.DAT");
  EXPECT_EQ(MasterFeld(4, 4).Typ, 5);
  ASSERT_TRUE(SaveMap(world, "QAMObjek", world.Master).ok());
  EXPECT_EQ(dir.Files(), (std::vector<std::string>{"QAMOBJEK.DAT", "QAMOBJEK.bak", "Sicherung"}));
}

}  // namespace
}  // namespace sl
