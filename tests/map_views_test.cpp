// Tests of the map views: leaving keys, cursor, terrain cycling and choosing the active player.
#include "modes/map_views.h"

#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "screen/hexmap.h"
#include "support/world_builder.h"

namespace sl {
namespace {

// The world (and history) these tests build and work on.
World& world = test::TestWorld();
History& history = test::TestHistory();
// What the modes keep from run to run, as the mode loop keeps it.
ModeMemory memory;

using test::Keys;

class MapViews : public testing::Test {
 protected:
  void SetUp() override { test::FreshWorld(); }

  // The position shown on panel line 1 last.
  static std::string ShownPosition() {
    const std::string line = test::LastTextAt(5, 379);
    const auto from = line.find("Pos : ") + 6;
    return line.substr(from, line.find(' ', from) - from);
  }
};

TEST_F(MapViews, EachViewEndsOnItsLeavingKeysOnly) {
  const struct {
    const char* keys;
    bool terrain;
    std::uint8_t returned;
  } cases[] = {
      {"p", true, 'P'},
      {"P", true, 'P'},
      {"<Esc>", true, kEsc},
      {"\\", true, '\\'},
      {"s", true, 'S'},
      {"l", true, 'L'},
      {"c", true, 'C'},
      {"<Del>", true, 'S'},     // Delete is the scan code of "S"
      {"t<Down>p", true, 'P'},  // neither T nor the down arrow ends the terrain view
      {"t", false, 'T'},
      {"T", false, 'T'},
      {"<Esc>", false, kEsc},
      {"S", false, 'S'},
      {"L", false, 'L'},
      {"C", false, 'C'},
      {"\\", false, '\\'},
      {"p<Down>t", false, 'T'},     // nor P nor down the political view
      {"<#0>T<Ret>t", false, 'T'},  // an extended "T" (scan code 84) does not end it either
  };
  for (const auto& c : cases) {
    Keys(c.keys);
    const std::uint8_t key = c.terrain ? TerrainView(world, history, memory, kCellSize, MapRef{})
                                       : PoliticalView(world, history, memory, kCellSize, MapRef{});
    EXPECT_EQ(key, c.returned) << c.keys << (c.terrain ? " in the terrain view" : " political");
    EXPECT_EQ(ScriptedKeysLeft(), 0u) << c.keys;
  }
}

TEST_F(MapViews, CursorStartsAtU12AndMovesOnlyWithTheExtendedKeys) {
  Keys("<Right><Right><Down>HKM<Up><Up><Left>p");
  TerrainView(world, history, memory, kCellSize, MapRef{});
  EXPECT_EQ(ShownPosition(), "V11");
  Keys("p");
  TerrainView(world, history, memory, kCellSize, MapRef{});
  EXPECT_EQ(ShownPosition(), "U12");  // entering again starts at U12
}

TEST_F(MapViews, StarCyclesTheTerrainOfTheFieldUnderTheCursor) {
  const struct {
    std::int16_t before, after;
  } cases[] = {{0, 1}, {3, 4}, {14, 15}, {15, 0}, {20, 0}, {32767, 0}, {-2, -1}};
  for (const auto& c : cases) {
    test::MasterFeld(21, 12).Typ = c.before;
    Keys("*p");
    TerrainView(world, history, memory, kCellSize, MapRef{});
    EXPECT_EQ(test::MasterFeld(21, 12).Typ, c.after) << c.before;
  }
  // In the political view too, and the panel shows the new type at once.
  test::MasterFeld(21, 12).Typ = 1;
  Keys("*t");
  PoliticalView(world, history, memory, kCellSize, MapRef{});
  EXPECT_EQ(test::MasterFeld(21, 12).Typ, 2);
  EXPECT_EQ(test::LastTextAt(5, 439).substr(17, 15), "Tiefland       ");
}

TEST_F(MapViews, ChoosingTheActivePlayer) {
  // No players: the prompt is shown, nobody becomes active.
  Keys("?1<Ret>p");
  TerrainView(world, history, memory, kCellSize, MapRef{});
  EXPECT_EQ(world.AktiverSpieler, nullptr);
  EXPECT_TRUE(test::WasDrawn(5, 454, "Aktiver Spieler>"));
  EXPECT_TRUE(test::WasDrawn(136, 454, "1"));  // the number field right of the prompt

  Spieler& first = test::AddPlayer("Anna", "Nordmark");
  Spieler& second = test::AddPlayer("Bert", "Suedland", test::Grid::None);
  const struct {
    const char* keys;
    Spieler* chosen;
  } cases[] =
      {
          {"?2<Ret>p", &second},    {"?1<Ret>p", &first}, {"?<Esc>p", &first},
          {"?2<Esc>p", &first},     {"?<Ret>p", &first},  {"?7<Ret>p", &first},
          {"<F5>2<Ret>p", &second},  // F5 is the scan code of "?"
      };
  for (const auto& c : cases) {
    world.AktiverSpieler = nullptr;
    Keys(c.keys);
    TerrainView(world, history, memory, kCellSize, MapRef{});
    EXPECT_EQ(world.AktiverSpieler, c.chosen) << c.keys;
  }
  // The player read without a Spielfeld got a fresh one when first chosen, and keeps it.
  ASSERT_TRUE(HasSpielfeld(second));
  Objekt* feld = second.spielfeld.at(3, 4);
  feld->Typ = 6;
  Keys("?2<Ret>t");
  PoliticalView(world, history, memory, kCellSize, MapRef{});
  EXPECT_EQ(second.spielfeld.at(3, 4), feld);
  EXPECT_EQ(feld->Typ, 6);
  EXPECT_EQ(feld->x, 3);
  EXPECT_EQ(feld->y, 4);
}

TEST_F(MapViews, TheViewKeepsItsSpielfeldWhenTheActivePlayerChanges) {
  Spieler& player = test::AddPlayer("Anna", "Nordmark");
  Keys("?1<Ret>*p");
  TerrainView(world, history, memory, kCellSize, MapRef{});
  EXPECT_EQ(world.AktiverSpieler, &player);
  EXPECT_EQ(test::MasterFeld(21, 12).Typ, 1);
  EXPECT_EQ(player.spielfeld.at(21, 12)->Typ, 0);
}

TEST_F(MapViews, ThePanelShowsTheFieldUnderTheCursorBeforeEveryKey) {
  test::MasterFeld(22, 12).Name = "Ostwacht";
  Keys("<Right>p");
  TerrainView(world, history, memory, kCellSize, MapRef{});
  EXPECT_EQ(test::LastTextAt(5, 379), "1) Name : Ostwacht    2) Pos : V12    4) Besitz :herrenlos");
}

// Where "G" with an empty entry goes and what "N" goes on with live in the memory the modes are
// given, mode by mode: another memory knows nothing of them.
TEST_F(MapViews, TheModesRememberInTheMemoryTheyAreGiven) {
  test::MasterFeld(25, 3).Name = "Ostwacht";
  ModeMemory mine;
  Keys("<Right><Right>/ostwacht<Ret>p");  // found at Y3, and the view left there
  TerrainView(world, history, mine, kCellSize, MapRef{});
  const auto wentBack = [](ModeMemory& kept) {
    Keys("G<Ret>p");
    TerrainView(world, history, kept, kCellSize, MapRef{});
    return ShownPosition();
  };
  EXPECT_EQ(wentBack(mine), "Y3");
  ModeMemory other;
  EXPECT_EQ(wentBack(other), "U12");  // nowhere left yet: the start
  // The political view left nowhere in this memory either; "N" goes on with the search.
  Keys("G<Ret>t");
  PoliticalView(world, history, mine, kCellSize, MapRef{});
  EXPECT_EQ(ShownPosition(), "U12");
  Keys("<Left>Np");
  TerrainView(world, history, mine, kCellSize, MapRef{});
  EXPECT_EQ(ShownPosition(), "Y3");
  Keys("Np");
  TerrainView(world, history, other, kCellSize, MapRef{});
  EXPECT_EQ(test::LastTextAt(5, 469), "Erst mit / suchen");
}

TEST_F(MapViews, KeysRunningOutEndTheRun) {
  Keys("<Right>");
  EXPECT_THROW(TerrainView(world, history, memory, kCellSize, MapRef{}), ProgramEnd);
}

}  // namespace
}  // namespace sl

namespace sl {
namespace {

class ViewCommands : public testing::Test {
 protected:
  void SetUp() override { test::FreshWorld(); }
  test::ScratchDirectory dir{"view-commands"};
};

TEST_F(ViewCommands, AmpersandSeedsOnlyInTheTerrainView) {
  test::MasterFeld(3, 3).Typ = 2;
  Keys("&t");
  PoliticalView(world, history, memory, kCellSize, MapRef{});
  EXPECT_EQ(test::MasterFeld(3, 3).Anzahl, 0);
  Keys("&p");
  TerrainView(world, history, memory, kCellSize, MapRef{});
  EXPECT_GE(test::MasterFeld(3, 3).Anzahl, 1600);
}

TEST_F(ViewCommands, ExclamationWritesTheActivePlayersReportOrSaysWhyNot) {
  Keys("!<Ret>p");
  TerrainView(world, history, memory, kCellSize, MapRef{});
  EXPECT_TRUE(dir.Files().empty());
  EXPECT_TRUE(test::WasDrawn(5, 469, "Kein aktiver Spieler: erst mit ? einen Spieler w\x84hlen"));
  EXPECT_EQ(ScriptedKeysLeft(), 0u);

  world.AktiverSpieler = &test::AddPlayer("Anna", "Nordmark");
  Keys("!t!p");  // not in the political view
  PoliticalView(world, history, memory, kCellSize, MapRef{});
  EXPECT_TRUE(dir.Files().empty());
  TerrainView(world, history, memory, kCellSize, MapRef{});
  EXPECT_EQ(dir.Files(), (std::vector<std::string>{"Nordmark.TXT"}));
  EXPECT_EQ(dir.Read("Nordmark.TXT").substr(0, 26), "Auswertung fuer Nordmark\r\n");
}

TEST_F(ViewCommands, RShowsTheStatisticsAndRedrawsTheViewsOwnMap) {
  test::MasterFeld(21, 12).Typ = 2;  // herrenlos Tiefland: white in the political colouring
  Keys("R<Ret><Ret><Down>t");
  PoliticalView(world, history, memory, kCellSize, MapRef{});
  EXPECT_TRUE(dir.Has("Statisti.txt"));
  EXPECT_EQ(PixelAt(21 * 14 + 7, 12 * 14 + 7), 15);  // redrawn after the cleared screen
  EXPECT_EQ(PixelAt(19 * 14 + 4, 12 * 14 + 1), 0);   // political: no frames
}

}  // namespace
}  // namespace sl
