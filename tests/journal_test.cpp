// Tests of the journal: entries of every kind come back as written, a torn end is dropped and
// said, a file that is no journal is foreign, a Journal that is no folder is refused and left,
// each writer has its own file, a failed append is said and the next goes on, the sessions are
// listed and pruned to the budget, and the stamps tell a changed file from the same one.
#include "storage/journal.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "storage/game_folder.h"
#include "support/system.h"
#include "support/world_builder.h"

namespace sl {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The header's bytes: the magic, the version, the process (at kProcessAt), the moment opened.
constexpr std::size_t kProcessAt = kJournalMagic.size() + 4;
constexpr std::size_t kHeaderBytes = kJournalMagic.size() + 16;

// The game folder of the test.
const std::string& Folder() {
  return DataDirectory();
}

// A closed session of these entries; its path.
std::string Session(const std::vector<JournalEntry>& entries) {
  JournalWriter writer;
  EXPECT_TRUE(OpenJournal(Folder(), writer).ok());
  for (const JournalEntry& e : entries) {
    EXPECT_TRUE(AppendEntry(writer, e.kind, e.time, e.payload).ok());
  }
  return writer.path;
}

std::string Bytes(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  EXPECT_TRUE(ReadWholeFile(path, bytes).ok()) << path;
  return {bytes.begin(), bytes.end()};
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(NativePath(path), std::ios::binary | std::ios::trunc) << bytes;
}

class JournalTest : public testing::Test {
 protected:
  test::ScratchDirectory dir{"journal"};
};

std::vector<JournalEntry> EveryKind() {
  FileStamp there{.name = "QAMObjek.dat", .present = true, .size = 1234};
  for (std::size_t i = 0; i < there.hash.size(); ++i) there.hash[i] = static_cast<std::uint8_t>(i);
  const FileStamp missing{.name = "Nordmark.dat"};
  return {
      {EntryKind::Base, 1'700'000'000, StampsPayload({there, missing})},
      {EntryKind::Step, 1'700'000'001, std::string("\0\1\2\xff Schritt", 12)},
      {EntryKind::Step, 1'700'000'002, std::string(70'000, 'x')},  // beyond 16 bits of length
      {EntryKind::Undo, 1'700'000'003, ""},
      {EntryKind::Redo, -1, ""},  // a clock before the epoch stays what it said
      {EntryKind::Saved, 1'700'000'004, StampsPayload({there})},
      {EntryKind::Discarded, INT64_MAX, "x"},
      {EntryKind::Chosen, 1'700'000'005, "\1"},
      {EntryKind::MapGiven, 1'700'000'006, "\2"},
      {EntryKind::FileSaved, 1'700'000'007, StampsPayload({there})},
  };
}

TEST_F(JournalTest, EveryKindOfEntryComesBackAsWritten) {
  JournalWriter writer;
  ASSERT_TRUE(OpenJournal(Folder(), writer).ok());
  const std::vector<JournalEntry> entries = EveryKind();
  for (const JournalEntry& e : entries) {
    ASSERT_TRUE(AppendEntry(writer, e.kind, e.time, e.payload).ok());
  }
  // Read while the writer still has it open, as after a kill.
  JournalContents read;
  ASSERT_TRUE(ReadJournal(writer.path, read).ok());
  EXPECT_EQ(read.entries, entries);
  EXPECT_FALSE(read.torn);
  EXPECT_FALSE(read.foreign);
  EXPECT_EQ(read.version, kJournalVersion);
  EXPECT_EQ(read.process, os::ProcessId());
  EXPECT_EQ(read.goodBytes, writer.bytes);
  EXPECT_EQ(fs::file_size(NativePath(writer.path)), writer.bytes);
  const std::string bytes = Bytes(writer.path);
  EXPECT_EQ(bytes.substr(0, kJournalMagic.size() + 4), std::string(kJournalMagic) + "\1\0\0\0"s);

  std::vector<FileStamp> stamps;
  ASSERT_TRUE(StampsFromPayload(read.entries[0].payload, stamps));
  EXPECT_EQ(StampsPayload(stamps), entries[0].payload);
  ASSERT_EQ(stamps.size(), 2u);
  EXPECT_EQ(stamps[0].name, "QAMObjek.dat");
  EXPECT_EQ(stamps[0].size, 1234u);
  EXPECT_EQ(stamps[0].hash[15], 15);
  EXPECT_FALSE(stamps[1].present);
}

// Every cut of a payload of stamps, and one byte too many, is no payload of stamps.
TEST_F(JournalTest, StampsFromAPayloadCutShortOrTooLongAreRefused) {
  const std::string payload = EveryKind()[0].payload;
  std::vector<FileStamp> stamps;
  for (std::size_t cut = 0; cut < payload.size(); ++cut) {
    EXPECT_FALSE(StampsFromPayload(payload.substr(0, cut), stamps)) << cut;
  }
  EXPECT_FALSE(StampsFromPayload(payload + "x", stamps));
  EXPECT_TRUE(StampsFromPayload(payload, stamps));
  EXPECT_TRUE(StampsFromPayload(StampsPayload({}), stamps));
  EXPECT_TRUE(stamps.empty());
}

// The session ended while its last entry was written: every cut of that entry, a byte of it
// changed, and zeros where it should be are dropped and said; the entries before stay.
TEST_F(JournalTest, ATornLastEntryIsDroppedAndSaid) {
  JournalWriter writer;
  ASSERT_TRUE(OpenJournal(Folder(), writer).ok());
  const std::vector<JournalEntry> kept = {{EntryKind::Base, 10, "Basis"},
                                          {EntryKind::Step, 11, "erster Schritt"}};
  for (const JournalEntry& e : kept)
    ASSERT_TRUE(AppendEntry(writer, e.kind, e.time, e.payload).ok());
  const std::uint64_t before = writer.bytes;
  ASSERT_TRUE(AppendEntry(writer, EntryKind::Step, 12, "der letzte Schritt").ok());
  const std::string whole = Bytes(writer.path);
  const std::string cutPath = dir.Path("cut.journal");

  const auto expectTorn = [&](const std::string& bytes, bool torn, const std::string& what) {
    dir.Write("cut.journal", bytes);
    JournalContents read;
    ASSERT_TRUE(ReadJournal(cutPath, read).ok()) << what;
    EXPECT_EQ(read.entries, kept) << what;
    EXPECT_EQ(read.torn, torn) << what;
    EXPECT_EQ(read.goodBytes, before) << what;
  };
  // Cut right behind the entries before: nothing torn.
  for (std::size_t cut = before; cut < whole.size(); ++cut) {
    expectTorn(whole.substr(0, cut), cut > before, "cut at " + std::to_string(cut));
  }
  for (std::size_t at = before; at < whole.size(); ++at) {
    std::string flipped = whole;
    flipped[at] = static_cast<char>(flipped[at] ^ 0x20);
    expectTorn(flipped, true, "byte " + std::to_string(at) + " changed");
  }
  expectTorn(whole.substr(0, before) + std::string(64, '\0'), true, "zeros behind");
}

// Cut in its header: still a journal (with nothing in it) once the magic is whole.
TEST_F(JournalTest, AFileCutInItsHeaderHoldsNoEntries) {
  const std::string whole = Bytes(Session({{EntryKind::Base, 10, "Basis"}}));
  for (std::size_t cut = kJournalMagic.size(); cut <= kHeaderBytes; ++cut) {
    dir.Write("kurz.journal", whole.substr(0, cut));
    JournalContents read;
    ASSERT_TRUE(ReadJournal(dir.Path("kurz.journal"), read).ok()) << cut;
    EXPECT_TRUE(read.entries.empty()) << cut;
    EXPECT_EQ(read.torn, cut < kHeaderBytes) << cut;
    EXPECT_FALSE(read.foreign) << cut;
  }
}

TEST_F(JournalTest, AFileThatIsNoJournalIsForeignNotEmpty) {
  const std::string journal = Bytes(Session({{EntryKind::Base, 10, "Basis"}}));
  std::string later = journal;
  later[kJournalMagic.size()] = 2;  // version 2
  const struct {
    const char* what;
    std::string bytes;
    bool foreign;
  } cases[] = {
      {"empty", "", true},
      {"the magic cut short", journal.substr(0, kJournalMagic.size() - 1), true},
      {"the magic with a byte changed", "X" + journal.substr(1), true},
      {"a map file", std::string(286, '\0'), true},
      {"a later version", later, false},
  };
  for (const auto& c : cases) {
    dir.Write("fremd.journal", c.bytes);
    JournalContents read;
    const StorageResult result = ReadJournal(dir.Path("fremd.journal"), read);
    EXPECT_EQ(result.problem, FileProblem::Damaged) << c.what;
    EXPECT_EQ(result.error, kReadError) << c.what;
    EXPECT_EQ(read.foreign, c.foreign) << c.what;
    EXPECT_TRUE(read.entries.empty()) << c.what;
  }
  JournalContents read;
  EXPECT_EQ(ReadJournal(dir.Path("fehlt.journal"), read).error, kFileNotFound);
  fs::create_directories(NativePath(dir.Path("ordner.journal")));
  const StorageResult folder = ReadJournal(dir.Path("ordner.journal"), read);
  EXPECT_EQ(folder.problem, FileProblem::NotAFile);
  EXPECT_EQ(folder.kind, FileKind::Directory);
}

// A link, a file or another kind of file named Journal is refused, never followed, never
// removed, and nothing is written where a link points.
TEST_F(JournalTest, AJournalThatIsAFileOrALinkIsRefusedAndLeftAsItIs) {
  fs::create_directories(NativePath(dir.Path("anderswo")));
  const struct {
    const char* what;
    FileKind kind;
  } cases[] = {
      {"file", FileKind::Regular},
#ifndef _WIN32
      {"link", FileKind::Link},
      {"dangling link", FileKind::Link},
#endif
  };
  for (const auto& c : cases) {
    const std::string journal = dir.Path("Journal");
    if (c.what == std::string("file")) {
      dir.Write("Journal", "Notizen");
    } else if (c.what == std::string("link")) {
      fs::create_directory_symlink("anderswo", NativePath(journal));
    } else {
      fs::create_directory_symlink("nirgends", NativePath(journal));
    }
    JournalWriter writer;
    const StorageResult refused = OpenJournal(Folder(), writer);
    EXPECT_EQ(refused.problem, FileProblem::NotOurFolder) << c.what;
    EXPECT_EQ(refused.kind, c.kind) << c.what;
    EXPECT_EQ(refused.file, "Journal") << c.what;
    EXPECT_EQ(os::KindOfEntry(journal), c.kind) << c.what;
    EXPECT_TRUE(fs::is_empty(NativePath(dir.Path("anderswo")))) << c.what;
    EXPECT_FALSE(fs::exists(NativePath(dir.Path("nirgends")))) << c.what;
    EXPECT_FALSE(AppendEntry(writer, EntryKind::Base, 1, "").ok()) << c.what;
    EXPECT_TRUE(ListSessions(Folder()).empty()) << c.what;
    if (c.kind == FileKind::Regular) {
      EXPECT_EQ(dir.Read("Journal"), "Notizen");
    }
    fs::remove(NativePath(journal));
  }
}

TEST_F(JournalTest, TwoWritersInOneFolderGetTwoFiles) {
  JournalWriter first;
  JournalWriter second;
  ASSERT_TRUE(OpenJournal(Folder(), first).ok());
  ASSERT_TRUE(OpenJournal(Folder(), second).ok());
  EXPECT_NE(first.path, second.path);
  ASSERT_TRUE(AppendEntry(first, EntryKind::Step, 1, "eins").ok());
  ASSERT_TRUE(AppendEntry(second, EntryKind::Step, 2, "zwei").ok());
  ASSERT_TRUE(AppendEntry(first, EntryKind::Step, 3, "drei").ok());
  for (const auto& [writer, payloads] :
       {std::pair{&first, std::vector<std::string>{"eins", "drei"}},
        std::pair{&second, std::vector<std::string>{"zwei"}}}) {
    JournalContents read;
    ASSERT_TRUE(ReadJournal(writer->path, read).ok());
    std::vector<std::string> got;
    for (const JournalEntry& e : read.entries) got.push_back(e.payload);
    EXPECT_EQ(got, payloads);
    const std::string name = FileNameOf(writer->path);
    EXPECT_NE(name.find("-" + std::to_string(os::ProcessId())), std::string::npos) << name;
    EXPECT_EQ(name.substr(name.size() - kJournalExtension.size()), kJournalExtension);
  }
  const std::vector<SessionInfo> sessions = ListSessions(Folder());
  ASSERT_EQ(sessions.size(), 2u);
  EXPECT_EQ(sessions[0].path, first.path);  // opened first
  EXPECT_EQ(sessions[1].path, second.path);
}

// A session written beside its name (a replay into it) is no session until it takes its name:
// cut short before that, no list sees it, and its name is one of the leftovers that go once
// their process is gone.
TEST_F(JournalTest, ASessionWrittenBesideItsNameIsListedOnlyOnceItTakesIt) {
  JournalWriter writer;
  ASSERT_TRUE(OpenJournal(Folder(), writer, JournalPlace::Beside).ok());
  ASSERT_TRUE(AppendEntry(writer, EntryKind::Step, 1, "eins").ok());
  long process = 0;
  EXPECT_TRUE(IsTemporaryName(FileNameOf(writer.path), process)) << writer.path;
  EXPECT_EQ(process, os::ProcessId());
  EXPECT_EQ(ListSessions(Folder()).size(), 0u);

  ASSERT_TRUE(PutJournalInPlace(writer).ok());
  ASSERT_TRUE(AppendEntry(writer, EntryKind::Step, 2, "zwei").ok());
  const std::vector<SessionInfo> sessions = ListSessions(Folder());
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].path, writer.path);
  EXPECT_TRUE(FileNameOf(writer.path).ends_with(kJournalExtension)) << writer.path;
  EXPECT_EQ(sessions[0].unsavedSteps, 2u);
}

#ifndef _WIN32
// The disk full half-way through an entry: the append says so with its error number, the
// entry is not in the journal, and the next append goes on behind the last whole entry.
TEST_F(JournalTest, AFailedAppendIsSaidAndTheNextGoesOn) {
  JournalWriter writer;
  ASSERT_TRUE(OpenJournal(Folder(), writer).ok());
  ASSERT_TRUE(AppendEntry(writer, EntryKind::Base, 1, "Basis").ok());
  const std::uint64_t before = writer.bytes;

  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = before + 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const StorageResult full = AppendEntry(writer, EntryKind::Step, 2, std::string(1000, 'x'));
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(full.problem, FileProblem::Failed);
  EXPECT_EQ(full.error, kWriteError);
  EXPECT_EQ(full.file, "Journal/" + FileNameOf(writer.path));
  EXPECT_EQ(writer.lastError.error, kWriteError);
  EXPECT_EQ(writer.bytes, before);
  JournalContents read;
  ASSERT_TRUE(ReadJournal(writer.path, read).ok());
  EXPECT_TRUE(read.torn);  // what made it to the disk of the failed entry

  ASSERT_TRUE(AppendEntry(writer, EntryKind::Step, 3, "danach").ok());
  EXPECT_TRUE(writer.lastError.ok());
  ASSERT_TRUE(ReadJournal(writer.path, read).ok());
  EXPECT_EQ(read.entries, (std::vector<JournalEntry>{{EntryKind::Base, 1, "Basis"},
                                                     {EntryKind::Step, 3, "danach"}}));
  EXPECT_FALSE(read.torn);
}
#endif

// What the list says of each session: the steps, taken back and done again since nothing was
// unsaved, torn or not, the times, oldest first; files that are no journals and links are no
// sessions.
TEST_F(JournalTest, TheSessionsAreListedOldestFirst) {
  const struct {
    std::vector<EntryKind> kinds;
    std::uint64_t unsavedSteps;
  } cases[] = {
      {{}, 0},
      {{EntryKind::Step, EntryKind::Step}, 2},
      {{EntryKind::Base, EntryKind::Step, EntryKind::Undo, EntryKind::Redo, EntryKind::Step}, 4},
      {{EntryKind::Base, EntryKind::Step, EntryKind::Saved, EntryKind::Step}, 1},
      {{EntryKind::Step, EntryKind::Saved}, 0},
      {{EntryKind::Step, EntryKind::Discarded}, 0},
      // A load leaves unsaved what it did not replace; the notes that are no steps count
      // for nothing.
      {{EntryKind::Step, EntryKind::Base}, 1},
      {{EntryKind::Step, EntryKind::Chosen, EntryKind::MapGiven, EntryKind::FileSaved}, 1},
      {{EntryKind::Saved, EntryKind::Undo}, 1},
  };
  std::vector<std::string> paths;
  for (const auto& c : cases) {
    std::vector<JournalEntry> entries;
    std::int64_t time = 100;
    for (const EntryKind kind : c.kinds) entries.push_back({kind, time++, "x"});
    paths.push_back(Session(entries));
  }
  // Torn: the last entry cut short.
  const std::string torn = Session({{EntryKind::Step, 50, "a"}, {EntryKind::Step, 51, "b"}});
  std::string tornBytes = Bytes(torn);
  tornBytes.pop_back();
  WriteBytes(torn, tornBytes);
  dir.Write("Journal/fremd.journal", "keine Sitzung");
  dir.Write("Journal/notiz.txt", Bytes(paths[1]));
#ifndef _WIN32
  fs::create_symlink(fs::absolute(NativePath(paths[1])), NativePath(dir.Path("Journal/l.journal")));
#endif

  const std::vector<SessionInfo> sessions = ListSessions(Folder());
  ASSERT_EQ(sessions.size(), std::size(cases) + 1);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(sessions[i].path, paths[i]) << i;
    EXPECT_EQ(sessions[i].unsavedSteps, cases[i].unsavedSteps) << i;
    EXPECT_EQ(sessions[i].process, os::ProcessId()) << i;
    EXPECT_FALSE(sessions[i].torn) << i;
    EXPECT_EQ(sessions[i].bytes, fs::file_size(NativePath(paths[i]))) << i;
  }
  EXPECT_EQ(sessions[2].firstTime, 100);
  EXPECT_EQ(sessions[2].lastTime, 104);
  // A session without entries: the time it was opened.
  EXPECT_LE(std::abs(sessions[0].firstTime - std::time(nullptr)), 5);
  EXPECT_EQ(sessions.back().path, torn);
  EXPECT_TRUE(sessions.back().torn);
  EXPECT_EQ(sessions.back().unsavedSteps, 1u);
}

// Sessions of sizes s0 .. s3 (oldest first) with s1 the one being written: the oldest go until
// the rest fit, s1 and a file that is no journal never.
TEST_F(JournalTest, PruningKeepsTheNewestWithinTheBudget) {
  const struct {
    const char* what;
    int budget;  // in sessions: -1 all of them, -2 all but a byte, -3 s1 + s3
    std::vector<std::size_t> removed;
  } cases[] = {
      {"all fit", -1, {}},
      {"one byte too many", -2, {0}},
      {"room for two", -3, {0, 2}},
      {"nothing fits", 0, {0, 2, 3}},
  };
  for (const auto& c : cases) {
    fs::remove_all(NativePath(dir.Path("Journal")));
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < 4; ++i) {
      const auto time = static_cast<std::int64_t>(i);
      paths.push_back(Session({{EntryKind::Step, time, std::string(100 * (i + 1), 'x')},
                               {EntryKind::Saved, time, {}}}));
    }
    const std::string foreign(5000, 'f');
    dir.Write("Journal/fremd.journal", foreign);
    std::uint64_t sizes[4];
    for (std::size_t i = 0; i < 4; ++i) sizes[i] = fs::file_size(NativePath(paths[i]));
    const std::uint64_t all = sizes[0] + sizes[1] + sizes[2] + sizes[3];
    const std::uint64_t budget = c.budget == -1   ? all
                                 : c.budget == -2 ? all - 1
                                 : c.budget == -3 ? sizes[1] + sizes[3]
                                                  : 0;
    std::vector<std::string> expected;
    for (const std::size_t i : c.removed) expected.push_back(FileNameOf(paths[i]));
    EXPECT_EQ(PruneSessions(Folder(), budget, paths[1]), expected) << c.what;
    for (std::size_t i = 0; i < 4; ++i) {
      const bool gone = std::find(c.removed.begin(), c.removed.end(), i) != c.removed.end();
      EXPECT_EQ(fs::exists(NativePath(paths[i])), !gone) << c.what << " " << i;
    }
    EXPECT_EQ(dir.Read("Journal/fremd.journal"), foreign) << c.what;
  }
}

// Unsaved work is kept whatever the budget: a session whose last steps follow its last save
// mark stays, one taken over or saved goes.
TEST_F(JournalTest, PruningNeverRemovesUnsavedWork) {
  const std::string unsaved =
      Session({{EntryKind::Saved, 1, {}}, {EntryKind::Step, 2, std::string(300, 'u')}});
  const std::string dropped =
      Session({{EntryKind::Step, 3, "x"}, {EntryKind::Discarded, 4, "anderswo"}});
  const std::vector<std::string> removed = PruneSessions(Folder(), 0, "");
  EXPECT_EQ(removed, std::vector<std::string>{FileNameOf(dropped)});
  EXPECT_TRUE(fs::exists(NativePath(unsaved)));
}

// A session taken over ends in its Discarded entry, whatever torn end it had: it then reads as
// whole, with nothing unsaved.
TEST_F(JournalTest, ASessionTakenOverReadsAsWholeAndSaved) {
  for (const std::size_t tail : {std::size_t{3}, std::size_t{200}}) {
    const std::string path = Session({{EntryKind::Step, 1, "a"}, {EntryKind::Step, 2, "b"}});
    WriteBytes(path, Bytes(path) + std::string(tail, '\x7f'));
    ASSERT_TRUE(MarkSessionTakenOver(path, 3, "anderswo").ok());
    JournalContents read;
    ASSERT_TRUE(ReadJournal(path, read).ok());
    EXPECT_FALSE(read.torn) << tail;
    ASSERT_EQ(read.entries.size(), 3u) << tail;
    EXPECT_EQ(read.entries.back(), (JournalEntry{EntryKind::Discarded, 3, "anderswo"}));
    EXPECT_EQ(ListSessions(Folder()).back().unsavedSteps, 0u);
    fs::remove(NativePath(path));
  }
}

// The session of a process still running is its own to prune; one of an ended process is not.
TEST_F(JournalTest, PruningLeavesTheSessionOfARunningProcess) {
  const struct {
    const char* what;
    long process;
    bool removed;
  } cases[] = {
      {"ended", test::EndedProcessId(), true},
#ifndef _WIN32
      {"running", static_cast<long>(getppid()), false},
#endif
  };
  for (const auto& c : cases) {
    const std::string path = Session({{EntryKind::Step, 1, "x"}, {EntryKind::Saved, 1, {}}});
    std::string bytes = Bytes(path);
    for (std::size_t i = 0; i < 4; ++i) {
      bytes[kProcessAt + i] = static_cast<char>((c.process >> (8 * i)) & 0xff);
    }
    WriteBytes(path, bytes);
    ASSERT_EQ(ListSessions(Folder()).at(0).process, c.process);
    EXPECT_EQ(PruneSessions(Folder(), 0, "").size(), c.removed ? 1u : 0u) << c.what;
    EXPECT_EQ(fs::exists(NativePath(path)), !c.removed) << c.what;
    fs::remove_all(NativePath(dir.Path("Journal")));
  }
}

TEST(JournalBudget, ComesFromTheEnvironment) {
  const struct {
    const char* setting;
    std::uint64_t budget;
  } cases[] = {
      {nullptr, kDefaultJournalBudget},
      {"", kDefaultJournalBudget},
      {"0", 0},
      {"1", std::uint64_t{1} << 20},
      {"4096", std::uint64_t{4096} << 20},
      {"12x", kDefaultJournalBudget},
      {"-1", kDefaultJournalBudget},
  };
  for (const auto& c : cases) {
    test::SetEnvironment("SPIELLEITER_JOURNAL_MIB", c.setting);
    EXPECT_EQ(JournalBudgetFromEnvironment(), c.budget) << (c.setting ? c.setting : "unset");
  }
  test::SetEnvironment("SPIELLEITER_JOURNAL_MIB", nullptr);
}

// The same bytes give the same stamp; a changed byte (also past the first piece read) and a
// changed length do not; a missing file is not there.
TEST_F(JournalTest, AStampTellsAChangedByteAndAChangedSizeFromTheSameFile) {
  std::string bytes(std::size_t{1} << 20, 'a');
  bytes += "Ende";
  dir.Write("QAMObjek.dat", bytes);
  const FileStamp stamp = StampOf(dir.Path("QAMObjek.dat"));
  EXPECT_EQ(stamp.name, "QAMObjek.dat");
  EXPECT_TRUE(stamp.present);
  EXPECT_EQ(stamp.size, bytes.size());
  EXPECT_EQ(stamp.error, 0);

  dir.Write("QAMObjek.dat", bytes);  // written anew, the same bytes
  EXPECT_EQ(StampOf(dir.Path("QAMObjek.dat")), stamp);
  for (const std::size_t at : {std::size_t{0}, bytes.size() / 2, bytes.size() - 1}) {
    std::string changed = bytes;
    changed[at] = 'b';
    dir.Write("QAMObjek.dat", changed);
    const FileStamp other = StampOf(dir.Path("QAMObjek.dat"));
    EXPECT_EQ(other.size, stamp.size) << at;
    EXPECT_NE(other.hash, stamp.hash) << at;
  }
  dir.Write("QAMObjek.dat", bytes + "\0"s);
  EXPECT_EQ(StampOf(dir.Path("QAMObjek.dat")).size, bytes.size() + 1);
  EXPECT_NE(StampOf(dir.Path("QAMObjek.dat")).hash, stamp.hash);

  const FileStamp missing = StampOf(dir.Path("fehlt.dat"));
  EXPECT_FALSE(missing.present);
  EXPECT_EQ(missing.error, 0);
  // XXH3-128 of no bytes, as the algorithm defines it: the stamps stay those of older journals.
  dir.Write("leer.dat", "");
  const FileStamp empty = StampOf(dir.Path("leer.dat"));
  EXPECT_TRUE(empty.present);
  EXPECT_EQ(empty.hash,
            (std::array<std::uint8_t, 16>{0x99, 0xaa, 0x06, 0xd3, 0x01, 0x47, 0x98, 0xd8, 0x60,
                                          0x01, 0xc3, 0x24, 0x46, 0x8d, 0x49, 0x7f}));

  // A file longer than the longest asked for is told by its size alone: the last length read,
  // and one byte more is not read.
  dir.Write("QAMObjek.dat", bytes);
  EXPECT_EQ(StampOf(dir.Path("QAMObjek.dat"), bytes.size()), stamp);
  const FileStamp tooLong = StampOf(dir.Path("QAMObjek.dat"), bytes.size() - 1);
  EXPECT_TRUE(tooLong.present);
  EXPECT_EQ(tooLong.size, bytes.size());
  EXPECT_EQ(tooLong.hash, (std::array<std::uint8_t, 16>{}));
}

}  // namespace
}  // namespace sl
