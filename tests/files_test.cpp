// Tests of the file layer: record and text files and the error numbers of their failures.
#include "platform/files.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/errors.h"

namespace sl {
namespace {

namespace fs = std::filesystem;

class Files : public testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(testing::TempDir()) / "files-test";
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  std::string Path(const std::string& name) const { return (dir / name).string(); }
  fs::path dir;
};

TEST_F(Files, RecordsComeBackInOrderAndTheEndIsSeen) {
  RecordFile out;
  ASSERT_TRUE(CreateRecordFile(out, Path("r.dat"), 3).ok());
  for (const char* record : {"abc", "def"}) ASSERT_TRUE(WriteRecord(out, record).ok());
  ASSERT_TRUE(CloseRecordFile(out).ok());
  EXPECT_EQ(fs::file_size(Path("r.dat")), 6u);

  RecordFile in;
  ASSERT_TRUE(OpenRecordFile(in, Path("r.dat"), 3).ok());
  std::array<char, 3> record{};
  FileResult result;
  EXPECT_FALSE(AtEnd(in, result));
  ASSERT_TRUE(ReadRecord(in, record.data()).ok());
  EXPECT_EQ(std::string(record.data(), 3), "abc");
  ASSERT_TRUE(ReadRecord(in, record.data()).ok());
  EXPECT_TRUE(AtEnd(in, result));
  EXPECT_TRUE(result.ok());
  // Reading past the end is a read error, at the record where it happened.
  const FileResult past = ReadRecord(in, record.data());
  EXPECT_EQ(past.error, kReadError);
  EXPECT_EQ(past.record, 2u);
  EXPECT_TRUE(CloseRecordFile(in).ok());
}

TEST_F(Files, ARecordCutShortIsAReadError) {
  std::ofstream(Path("short.dat"), std::ios::binary) << "abcd";
  RecordFile in;
  ASSERT_TRUE(OpenRecordFile(in, Path("short.dat"), 3).ok());
  std::array<char, 3> record{};
  EXPECT_TRUE(ReadRecord(in, record.data()).ok());
  EXPECT_EQ(ReadRecord(in, record.data()).error, kReadError);
  CloseRecordFile(in);
}

TEST_F(Files, FailuresCarryTheirErrorNumbers) {
  RecordFile file;
  EXPECT_EQ(OpenRecordFile(file, Path("missing.dat"), 3).error, kFileNotFound);
  EXPECT_EQ(OpenRecordFile(file, Path("nodir/missing.dat"), 3).error, kPathNotFound);
  EXPECT_EQ(CreateRecordFile(file, Path("nodir/new.dat"), 3).error, kPathNotFound);
  EXPECT_EQ(CreateRecordFile(file, dir.string(), 3).error, kAccessDenied);  // a directory

  // A full disk: the buffered records fail at the latest when the file is closed.
  ASSERT_TRUE(CreateRecordFile(file, "/dev/full", 4).ok());
  FileResult result;
  for (int i = 0; i < 1000 && result.ok(); ++i) result = WriteRecord(file, "full");
  const FileResult closed = CloseRecordFile(file);
  EXPECT_EQ(result.ok() ? closed.error : result.error, kWriteError);
}

TEST_F(Files, TextLinesEndWithCarriageReturnAndLineFeed) {
  TextFile text;
  ASSERT_TRUE(CreateTextFile(text, Path("t.txt")).ok());
  ASSERT_TRUE(WriteTextLine(text, "Auswertung").ok());
  ASSERT_TRUE(WriteText(text, "x\r").ok());
  ASSERT_TRUE(WriteTextLine(text, "").ok());
  ASSERT_TRUE(CloseTextFile(text).ok());
  std::ifstream in(Path("t.txt"), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str(), "Auswertung\r\nx\r\r\n");
}

TEST(DataPath, PutsTheDataDirectoryInFront) {
  const std::string before = DataDirectory();
  SetDataDirectory("");
  EXPECT_EQ(DataPath("QAMObjek.dat"), "QAMObjek.dat");
  SetDataDirectory("spiel");
  EXPECT_EQ(DataPath("QAMObjek.dat"), "spiel/QAMObjek.dat");
  SetDataDirectory("spiel/");
  EXPECT_EQ(DataPath("QAMObjek.dat"), "spiel/QAMObjek.dat");
  SetDataDirectory(before);
}

}  // namespace
}  // namespace sl
