// The crafted map files of tests/corpus/map (also the fuzzer's seeds): each ends in the world or
// the problem it was made for, and every file there loads without harm.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include "storage/map_file.h"
#include "support/world_builder.h"

namespace sl {
namespace {

// The world (and history) these tests build and work on.
World& world = test::TestWorld();

namespace fs = std::filesystem;

const fs::path kCorpus = fs::path(SPIELLEITER_TEST_SOURCE_DIR) / "corpus" / "map";

std::vector<std::uint8_t> Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Outcome {
  FileProblem problem;
  std::uint64_t record;  // 0: the record right after the file's last one
};

TEST(MapCorpus, EveryCraftedFileEndsAsItWasMadeTo) {
  const std::map<std::string, Outcome> expected = {
      {"world.dat", {FileProblem::None, 0}},
      {"empty.dat", {FileProblem::EndsEarly, 1}},
      {"cut_in_block.dat", {FileProblem::EndsEarly, 0}},
      {"long_name.dat", {FileProblem::Damaged, 2}},
      {"too_deep.dat", {FileProblem::TooDeep, 1002}},
      {"odd_ids.dat", {FileProblem::None, 0}},
      {"closing_name.dat", {FileProblem::None, 0}},
  };
  std::size_t seen = 0;
  for (const auto& entry : fs::directory_iterator(kCorpus)) {
    test::FreshWorld();
    const std::string name = entry.path().filename().string();
    const auto bytes = Bytes(entry.path());
    LoadedMap map;
    testing::internal::CaptureStdout();  // the bell of odd IDs texts
    const StorageResult result = ParseMap(world.pool, bytes, map);
    testing::internal::GetCapturedStdout();
    if (result.ok()) InstallMap(map, world.Master);
    const auto known = expected.find(name);
    if (known == expected.end()) continue;  // a file the fuzzer found: it must only not harm
    ++seen;
    EXPECT_EQ(result.problem, known->second.problem) << name;
    if (!result.ok()) {
      const std::uint64_t record =
          known->second.record != 0 ? known->second.record : bytes.size() / 286 + 1;
      EXPECT_EQ(result.record, record) << name;
    }
  }
  EXPECT_EQ(seen, expected.size());
}

TEST(MapCorpus, TheLivedInWorldHasItsTree) {
  test::FreshWorld();
  LoadedMap map;
  ASSERT_TRUE(ParseMap(world.pool, Bytes(kCorpus / "world.dat"), map).ok());
  InstallMap(map, world.Master);
  const Objekt& feld = test::MasterFeld(5, 5);
  ASSERT_NE(feld.Inhalt, nullptr);
  const Objekt& burg = *feld.Inhalt;
  EXPECT_EQ(burg.Name, "Hochwacht");
  EXPECT_TRUE(HasId(burg, "Gebäude"_cp));
  const Objekt& garde = *burg.Inhalt;
  EXPECT_EQ(garde.Anzahl, 120);
  EXPECT_EQ(garde.Inhalt->Name, "Hauptmann");
  EXPECT_EQ(garde.Inhalt->next->Wert, 500);
  EXPECT_EQ(feld.Inhalt->next->Wert, 3000);
}

// The reader counts the texts for the bell; the workbench rings it (the batch tool does not).
TEST(MapCorpus, OddIdsTextsAreCountedForTheBellAndKeepWhatRebuilds) {
  test::FreshWorld();
  LoadedMap map;
  testing::internal::CaptureStdout();
  const StorageResult result = ParseMap(world.pool, Bytes(kCorpus / "odd_ids.dat"), map);
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.unrebuiltIds, 3u);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  InstallMap(map, world.Master);
  const Objekt* child = test::MasterFeld(2, 2).Inhalt;
  const char* rebuilt[] = {"Geld|", "Handkart|Tragbar|", "Geld|"};
  for (const char* ids : rebuilt) {
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(JoinIds(child->Ids), ids);
    child = child->next;
  }
}

}  // namespace
}  // namespace sl
