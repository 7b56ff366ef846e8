// Tests of the file layer: whole-file reads, files that replace their target only when complete,
// the backup, read-only files, the leftovers of ended saves, the folder lock, the case-blind
// search for a data file, and the error numbers of failures.
#include "platform/files.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/errors.h"
#include "platform/os.h"
#include "support/system.h"
#include "support/world_builder.h"

namespace sl {
namespace {

namespace fs = std::filesystem;

// Googletest builds a new fixture, and with it a new scratch directory, for each test, so file
// counts start from nothing. The tests that call DataDirectory() or FindDataFile expect these to
// mean the same directory that Put writes to.
class Files : public testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir.Path(name); }
  std::string Content(const std::string& name) const { return dir.Read(name); }
  void Put(const std::string& name, const std::string& bytes) const { dir.Write(name, bytes); }
  // Only the files a test made itself: no temporary file may be left behind.
  std::size_t FilesInDir() const { return dir.Files().size(); }

  test::ScratchDirectory dir{"files"};
};

TEST_F(Files, AFinishedFileReplacesItsTargetAndTheOldOneMayStayAsTheBackup) {
  Put("welt.dat", "alt");
  Put("welt.bak", "uralt");
  OutputFile out;
  ASSERT_TRUE(CreateOutputFile(out, Path("welt.dat")).ok());
  ASSERT_TRUE(WriteOutput(out, "neu", 3).ok());
  EXPECT_EQ(Content("welt.dat"), "alt");  // nothing replaced while it is written
  ASSERT_TRUE(FinishOutputFile(out).ok());
  EXPECT_EQ(Content("welt.dat"), "alt");
  ASSERT_TRUE(PutOutputInPlace(out, Path("welt.bak")).ok());
  EXPECT_EQ(Content("welt.dat"), "neu");
  EXPECT_EQ(Content("welt.bak"), "alt");
  EXPECT_EQ(dir.Files(), (std::vector<std::string>{"welt.bak", "welt.dat"}));

  // Without a backup the old file is gone; a first file has nothing to keep.
  ASSERT_TRUE(CreateOutputFile(out, Path("welt.dat")).ok());
  ASSERT_TRUE(FinishOutputFile(out).ok());
  ASSERT_TRUE(PutOutputInPlace(out, "").ok());
  EXPECT_EQ(Content("welt.dat"), "");
  EXPECT_EQ(Content("welt.bak"), "alt");
  ASSERT_TRUE(CreateOutputFile(out, Path("neu.dat")).ok());
  ASSERT_TRUE(FinishOutputFile(out).ok());
  ASSERT_TRUE(PutOutputInPlace(out, Path("neu.bak")).ok());
  EXPECT_TRUE(fs::exists(Path("neu.dat")));
  EXPECT_FALSE(fs::exists(Path("neu.bak")));
}

// A big old backup (16 MB and more) is removed beside the save rather than before it goes on:
// the backup is the file before all the same, and nothing of the old one stays behind.
TEST_F(Files, ABigOldBackupGoesAndTheNewOneIsTheFileBefore) {
  const std::string big(std::size_t{16} << 20, 'u');
  Put("welt.dat", "alt");
  Put("welt.bak", big);
  OutputFile out;
  ASSERT_TRUE(CreateOutputFile(out, Path("welt.dat")).ok());
  ASSERT_TRUE(WriteOutput(out, "neu", 3).ok());
  ASSERT_TRUE(FinishOutputFile(out).ok());
  ASSERT_TRUE(PutOutputInPlace(out, Path("welt.bak")).ok());
  EXPECT_EQ(Content("welt.dat"), "neu");
  EXPECT_EQ(Content("welt.bak"), "alt");
  // The old backup's removal ends within a moment.
  for (int wait = 0; wait < 500 && dir.Files().size() > 2; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(dir.Files(), (std::vector<std::string>{"welt.bak", "welt.dat"}));
}

TEST_F(Files, ADiscardedFileLeavesTheTargetAsItWas) {
  Put("welt.dat", "alt");
  OutputFile out;
  ASSERT_TRUE(CreateOutputFile(out, Path("welt.dat")).ok());
  ASSERT_TRUE(WriteOutput(out, "halb", 4).ok());
  DiscardOutputFile(out);
  EXPECT_EQ(Content("welt.dat"), "alt");
  EXPECT_EQ(FilesInDir(), 1u);
}

TEST_F(Files, AFullDiskIsAWriteErrorAndCostsNothing) {
#ifdef _WIN32
  GTEST_SKIP() << "a full disk is made by a file size limit, which Windows does not have";
#else
  Put("welt.dat", "alt");
  // A file size limit makes every write beyond it fail, as a full disk does.
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default SIGXFSZ ends the process. Ignored, it lets the write beyond the limit return an
  // error instead.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // The soft limit alone is lowered; the hard one stays, so an ordinary process may raise the soft
  // one back afterwards.
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

  OutputFile out;
  FileResult result = CreateOutputFile(out, Path("welt.dat"));
  ASSERT_TRUE(result.ok());
  const std::string block(100, 'x');
  // 100 blocks of 100 bytes make 10000, ten times the limit, so the error has to show in this loop
  // or, if bytes are still buffered, when the file is finished.
  for (int i = 0; i < 100 && result.ok(); ++i)
    result = WriteOutput(out, block.data(), block.size());
  if (result.ok()) result = FinishOutputFile(out);

  // The limit and the signal handler belong to the whole process and are put back before the
  // checks, which may write output of their own.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(result.error, kWriteError);
  DiscardOutputFile(out);
  EXPECT_EQ(Content("welt.dat"), "alt");
  EXPECT_EQ(FilesInDir(), 1u);
#endif
}

TEST_F(Files, FailuresCarryTheirErrorNumbers) {
  std::vector<std::uint8_t> bytes;
  EXPECT_EQ(ReadWholeFile(Path("fehlt.dat"), bytes).error, kFileNotFound);
  EXPECT_EQ(ReadWholeFile(Path("kein/fehlt.dat"), bytes).error, kPathNotFound);
  const FileResult folder = ReadWholeFile(Path("."), bytes);
  EXPECT_EQ(folder.error, kAccessDenied);  // a directory is no data file
  EXPECT_EQ(folder.refusal, FileRefusal::NotAFile);
  EXPECT_EQ(folder.kind, FileKind::Directory);
  OutputFile out;
  EXPECT_EQ(CreateOutputFile(out, Path("kein/neu.dat")).error, kPathNotFound);
}

TEST_F(Files, WholeFilesComeBackByteForByte) {
  OutputFile out;
  ASSERT_TRUE(CreateOutputFile(out, Path("t.txt")).ok());
  ASSERT_TRUE(WriteOutput(out, "Auswertung\r\n", 12).ok());
  ASSERT_TRUE(WriteOutput(out, "x\r", 2).ok());
  ASSERT_TRUE(WriteOutput(out, "", 0).ok());
  ASSERT_TRUE(WriteOutput(out, "\r\n", 2).ok());
  ASSERT_TRUE(FinishOutputFile(out).ok());
  ASSERT_TRUE(PutOutputInPlace(out, "").ok());
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(Path("t.txt"), bytes).ok());
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "Auswertung\r\nx\r\r\n");
  ASSERT_TRUE(ReadWholeFile(Path("t.txt"), bytes).ok());  // read again: not appended
  EXPECT_EQ(bytes.size(), 16u);
}

TEST_F(Files, ADataFileIsFoundWhateverTheCaseOfItsName) {
  EXPECT_EQ(FindDataFile("QAMObjek.dat"), "QAMObjek.dat");  // none there: the name itself
  Put("QAMOBJEK.DAT", "dos");
  // The name comes back as it is spelt on the disk, so it can be opened where case counts.
  EXPECT_EQ(FindDataFile("QAMObjek.dat"), "QAMOBJEK.DAT");
#ifndef _WIN32
  // Names that differ only in case are two files only where the file system tells case apart.
  Put("QAMObjek.dat", "neu");
  EXPECT_EQ(FindDataFile("QAMObjek.dat"), "QAMObjek.dat");  // the exact name comes first
  fs::remove(Path("QAMObjek.dat"));
  Put("qamobjek.dat", "auch");
  EXPECT_EQ(FindDataFile("QAMObjek.dat"), "QAMObjek.dat");  // two candidates: neither
#endif
}

TEST_F(Files, AReadOnlyFileIsNotReplaced) {
  Put("welt.dat", "alt");
  const fs::perms writable =
      fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  fs::permissions(Path("welt.dat"), writable, fs::perm_options::remove);
  OutputFile out;
  const FileResult refused = CreateOutputFile(out, Path("welt.dat"));
  // Write permission returns before the checks: Windows does not delete a read-only file, which
  // would keep the scratch directory from being cleared.
  fs::permissions(Path("welt.dat"), fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(refused.error, kAccessDenied);
  EXPECT_EQ(refused.refusal, FileRefusal::ReadOnly);
  EXPECT_EQ(Content("welt.dat"), "alt");
  EXPECT_EQ(FilesInDir(), 1u);
}

TEST_F(Files, AHeldFolderIsRefusedToASecondHoldWhichSaysWhoHoldsIt) {
  os::FolderHold first = os::HoldFolder(DataDirectory());
  ASSERT_TRUE(first.held);
  os::FolderHold second = os::HoldFolder(DataDirectory());
  EXPECT_FALSE(second.held);
  // The hold counts within one process as well, so the holder named is this process itself.
  EXPECT_EQ(second.other, os::ProcessId());
  os::LetGoOfFolder(first);
  os::FolderHold third = os::HoldFolder(DataDirectory());
  EXPECT_TRUE(third.held);
  os::LetGoOfFolder(third);
}

TEST(DataPath, PutsTheDataDirectoryInFront) {
  const std::string before = DataDirectory();
  SetDataDirectory("");
  EXPECT_EQ(DataPath("QAMObjek.dat"), "QAMObjek.dat");
  SetDataDirectory("spiel");
  EXPECT_EQ(DataPath("QAMObjek.dat"), "spiel/QAMObjek.dat");
  SetDataDirectory("spiel/");
  EXPECT_EQ(DataPath("QAMObjek.dat"), "spiel/QAMObjek.dat");
  // The data directory is shared by the whole process. The checks above are EXPECTs, which go on
  // after a failure, so this line is still reached.
  SetDataDirectory(before);
}

}  // namespace
}  // namespace sl
