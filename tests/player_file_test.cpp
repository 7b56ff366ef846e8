// Tests of the player file: the 50-byte record, the order of the players, players without a
// Spielfeld after loading, and failures that leave the player list as it was.
#include "storage/player_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "support/world_builder.h"

namespace sl {
namespace {

// The world (and history) these tests build and work on.
World& world = test::TestWorld();

using test::AddPlayer;

// The storage calls take no path; the tests find their QAMSpiel.dat in dir. Each test gets a new
// fixture object and with it its own dir.
class PlayerFile : public testing::Test {
 protected:
  void SetUp() override { test::FreshWorld(); }
  test::ScratchDirectory dir{"player-file"};
};

// Byte 0 holds the length of the name and bytes 1 to 20 its characters; byte 29 holds the length
// of the realm and bytes 30 to 49 its characters. The record starts out as zeros and is compared
// whole, so unused characters and the reserved fields must be zero as well.
TEST(SpielerToRecord, NameReservedZerosAndRealmAtTheirOffsets) {
  test::FreshWorld();
  const Spieler& anna = AddPlayer("Anna", "Nordmark", test::Grid::None);
  PlayerRecord want{};
  want[0] = 4;
  std::memcpy(&want[1], "Anna", 4);
  want[29] = 8;  // after 20 characters of name and two reserved fields of 4 bytes
  std::memcpy(&want[30], "Nordmark", 8);
  EXPECT_EQ(SpielerToRecord(anna), want);
}

// The order in the file matters because a player's place in the list is the owner number: after
// loading, owner 2 must still be Südland. Three records of 50 bytes give the 150.
TEST_F(PlayerFile, PlayersComeBackInTheirOrderWithoutASpielfeld) {
  AddPlayer("Anna", "Nordmark");
  AddPlayer("Bert", "Südland"_cp);
  AddPlayer("Carl", "Piraten");
  ASSERT_TRUE(SavePlayers(world).ok());
  EXPECT_EQ(dir.Read("QAMSpiel.dat").size(), 150u);

  // Empties the list first, so that what is checked below can only come from the file.
  world.SpielerList = nullptr;
  ASSERT_TRUE(LoadPlayers(world).ok());
  // The literal is split after \x81 because a hex escape takes in every hex digit that follows,
  // and the d of "dland" is one.
  const char* reiche[] = {"Nordmark",
                          "S\x81"
                          "dland",
                          "Piraten"};
  const char* names[] = {"Anna", "Bert", "Carl"};
  const Spieler* s = world.SpielerList;
  for (int i = 0; i < 3; ++i, s = s->next) {
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Name, names[i]);
    EXPECT_EQ(s->Reich, reiche[i]);
    EXPECT_FALSE(HasSpielfeld(*s));
  }
  EXPECT_EQ(s, nullptr);
  EXPECT_EQ(OwnerLabel(world, 2),
            "S\x81"
            "dland");
}

// No header is written, so no players means zero bytes, yet the file must exist. Anna is added
// before loading to show that an empty file replaces the list with an empty one.
TEST_F(PlayerFile, NoPlayersIsAnEmptyFileAndAnEmptyList) {
  ASSERT_TRUE(SavePlayers(world).ok());
  EXPECT_TRUE(dir.Has("QAMSpiel.dat"));
  EXPECT_EQ(dir.Read("QAMSpiel.dat"), "");
  AddPlayer("Anna", "Nordmark");
  ASSERT_TRUE(LoadPlayers(world).ok());
  EXPECT_EQ(world.SpielerList, nullptr);
}

// Loading builds new records, so afterwards AktiverSpieler points to a record that is not in
// SpielerList, even though a player of the same name is. Code that needs the active player in the
// list must look it up again.
TEST_F(PlayerFile, LoadingLeavesTheActivePlayerAlone) {
  Spieler& anna = AddPlayer("Anna", "Nordmark");
  ASSERT_TRUE(SavePlayers(world).ok());
  world.AktiverSpieler = &anna;
  ASSERT_TRUE(LoadPlayers(world).ok());
  EXPECT_EQ(world.AktiverSpieler, &anna);  // the record of before, kept with its Spielfeld
  EXPECT_NE(world.SpielerList, &anna);
  EXPECT_TRUE(HasSpielfeld(anna));
}

// The file has room for 20 characters but a loaded name keeps 15, so an overlong name is shortened
// and not treated as damage.
TEST_F(PlayerFile, NamesAreCutToFifteenOnLoading) {
  PlayerRecord r{};
  r[0] = 20;
  std::memcpy(&r[1], "Zwanzig Zeichen lang", 20);
  r[29] = 3;
  std::memcpy(&r[30], "Ost", 3);
  // The size is passed along because the record contains zero bytes, at which a plain C string
  // would end.
  dir.Write("QAMSpiel.dat", std::string(reinterpret_cast<const char*>(r.data()), r.size()));
  ASSERT_TRUE(LoadPlayers(world).ok());
  EXPECT_EQ(world.SpielerList->Name, "Zwanzig Zeichen");
  EXPECT_EQ(world.SpielerList->Reich, "Ost");
}

// The old list must survive a failure that shows only in the second record, after the first was
// read well. Comparing the pointer proves that the very same list is still in place, not an equal
// copy.
TEST_F(PlayerFile, AFileThatCannotBeReadWholeLeavesThePlayersAsTheyWere) {
  AddPlayer("Anna", "Nordmark");
  AddPlayer("Bert", "Ostmark");
  ASSERT_TRUE(SavePlayers(world).ok());
  const std::string good = dir.Read("QAMSpiel.dat");
  std::string damaged = good;
  // Byte 29 of the second record is the length of its realm; 21 is one more than the field's 20
  // characters.
  damaged[50 + 29] = 21;  // the realm of the second player
  const struct {
    const char* what;
    std::string bytes;
    FileProblem problem;
    std::uint64_t record;
  } cases[] = {
      {"the last record cut short", good.substr(0, 99), FileProblem::EndsEarly, 2},
      {"a realm longer than its field", damaged, FileProblem::Damaged, 2},
  };
  Spieler* before = world.SpielerList;
  for (const auto& c : cases) {
    dir.Write("QAMSpiel.dat", c.bytes);
    const StorageResult result = LoadPlayers(world);
    EXPECT_EQ(result.problem, c.problem) << c.what;
    // Records are counted from 1: 99 bytes are one whole record and 49 bytes of the second.
    EXPECT_EQ(result.record, c.record) << c.what;
    EXPECT_EQ(result.file, "QAMSpiel.dat") << c.what;
    EXPECT_EQ(world.SpielerList, before) << c.what;
  }
  std::filesystem::remove(dir.Path("QAMSpiel.dat"));
  // A missing file is told through error, as 2, and also leaves the list alone.
  EXPECT_EQ(LoadPlayers(world).error, 2);
  EXPECT_EQ(world.SpielerList, before);
}

// ReadGame fills a LoadedGame instead of the world, and the caller owns the result: it has to give
// back both map and players, as done here with DiscardMap and DiscardPlayers.
TEST_F(PlayerFile, AGameIsReadWholeOrNotAtAll) {
  AddPlayer("Anna", "Nordmark");
  ASSERT_TRUE(SaveMap(world, kMasterBase, world.Master).ok());
  ASSERT_TRUE(SavePlayers(world).ok());
  LoadedGame game;
  ASSERT_TRUE(ReadGame(world.pool, game).ok());
  EXPECT_NE(game.map.fields[0], nullptr);
  EXPECT_NE(game.players.first, nullptr);
  DiscardMap(game.map);
  DiscardPlayers(game.players);

  // A player file cut short gives its own problem back, and the map read before is let go.
  dir.Write("QAMSpiel.dat", dir.Read("QAMSpiel.dat").substr(0, 49));
  LoadedGame cut;
  const StorageResult result = ReadGame(world.pool, cut);
  EXPECT_EQ(result.problem, FileProblem::EndsEarly);
  EXPECT_EQ(result.file, "QAMSpiel.dat");
  // After a failure nothing may be left in the result, because a caller that stops there would not
  // discard it.
  for (const Objekt* feld : cut.map.fields) EXPECT_EQ(feld, nullptr);
  EXPECT_EQ(cut.players.first, nullptr);
}

}  // namespace
}  // namespace sl
