// Tests of the copy mode: the full and the filtered copy, the reveal by height (the worked
// cases, and on random worlds against the walk taken literally and against a breadth-first
// model of its end result), and the keys of the mode.
#include "modes/copy_mode.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <tuple>

#include "modes/map_views.h"
#include "platform/headless/headless.h"
#include "platform/keyboard.h"
#include "rules/catalogues.h"
#include "rules/rule_values.h"
#include "screen/hexmap.h"
#include "storage/map_file.h"
#include "support/system.h"
#include "support/world_builder.h"
#include "world/hexgrid.h"

namespace sl {
namespace {

// The world (and history) these tests build and work on.
World& world = test::TestWorld();
History& history = test::TestHistory();
// What the modes keep from run to run, as the mode loop keeps it.
ModeMemory memory;

using test::MasterFeld;
using test::Put;

// What the active player owns, by the ownership rule.
Ownership Own() {
  return OwnershipOf(world, world.AktiverSpieler->Reich.view());
}

// One line per Objekt with everything a copy carries, children indented.
void Dump(const Objekt& o, int depth, std::string& out) {
  out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + std::to_string(o.x) + "," +
         std::to_string(o.y) + " " + std::to_string(o.Typ) + " [" + JoinIds(o.Ids).str() + "] " +
         std::to_string(o.Anzahl) + "/" + std::to_string(o.Wert) + " " + std::to_string(o.Besitz) +
         " " + o.Name.str() + "\n";
  for (const Objekt* n = o.Inhalt; n != nullptr; n = n->next) Dump(*n, depth + 1, out);
}

std::string DumpField(const Objekt& feld) {
  std::string out;
  Dump(feld, 0, out);
  return out;
}

std::string DumpAll(const Spielfeld& spielfeld) {
  std::string out;
  for (const Objekt* feld : spielfeld.cells) Dump(*feld, 0, out);
  return out;
}

class CopyModeTest : public testing::Test {
 protected:
  void SetUp() override {
    test::FreshWorld();
    anna = &test::AddPlayer("Anna", "Nordmark");
    test::AddPlayer("Bert", "Ostmark");
    world.AktiverSpieler = anna;
  }
  Objekt& Known(int x, int y) { return *anna->spielfeld.at(x, y); }
  // Every Master field of one terrain.
  static void AllTerrain(std::int16_t typ) {
    for (Objekt* feld : world.Master.cells) feld->Typ = typ;
  }
  Spieler* anna = nullptr;
};

TEST_F(CopyModeTest, CopyFullCopiesTheWholeTreeIntoRecordsOfItsOwnSharingOnlyTheIdLists) {
  Objekt& feld = MasterFeld(5, 5);
  feld.Typ = 6;
  feld.Wert = 77;
  Objekt& burg = Put(feld, {"Burg", "Gebäude"_cp}, {.Typ = 4, .Wert = 9, .Besitz = 2});
  Objekt& troop = Put(burg, {"Krieger", "Truppe"}, {.Anzahl = 40, .Wert = 3, .Besitz = 2});
  Put(troop, {"Spion", "Person", "Truppe"}, {.Besitz = 2, .Name = "Schatten"});
  Objekt copy;
  InitObjekt(copy);
  CopyFull(feld, copy, nullptr);
  EXPECT_EQ(DumpField(copy), DumpField(feld));
  EXPECT_EQ(copy.parent, nullptr);
  const Objekt& copiedBurg = *copy.Inhalt;
  EXPECT_NE(&copiedBurg, &burg);
  EXPECT_EQ(copiedBurg.parent, &copy);
  EXPECT_EQ(copiedBurg.Ids, burg.Ids);
  const Objekt& copiedTroop = *copiedBurg.Inhalt;
  EXPECT_NE(&copiedTroop, &troop);
  EXPECT_EQ(copiedTroop.parent, &copiedBurg);
  EXPECT_NE(copiedTroop.Inhalt, troop.Inhalt);
}

// Far deeper than any file holds, on a stack that a recursion to that depth would overflow:
// every level a troop that holds the next level's and, after it, money.
TEST_F(CopyModeTest, CopyFullCopiesATreeOfAnyDepthWithoutRecursion) {
  constexpr int kLevels = 100'000;
  Objekt* inner = &MasterFeld(5, 5);
  for (int level = 1; level <= kLevels; ++level) {
    Objekt& troop = Put(*inner, {"Truppe"}, {.Anzahl = static_cast<std::int16_t>(level % 30000)});
    Put(*inner, {"Geld", "Tragbar"}, {.Wert = static_cast<std::int16_t>(level % 30000)});
    inner = &troop;
  }
  int sameLevels = 0;
  ASSERT_TRUE(test::OnSmallStack(256 << 10, [&] {
    Objekt copy;
    InitObjekt(copy);
    CopyFull(MasterFeld(5, 5), copy, nullptr);
    const Objekt* original = &MasterFeld(5, 5);
    const Objekt* copied = &copy;
    for (; original->Inhalt != nullptr && copied->Inhalt != nullptr; ++sameLevels) {
      const Objekt& troop = *copied->Inhalt;
      const Objekt* money = copied->Inhalt->next;
      if (troop.parent != copied || &troop == original->Inhalt ||
          troop.Anzahl != original->Inhalt->Anzahl || money == nullptr ||
          money->Wert != original->Inhalt->next->Wert || money->next != nullptr) {
        break;
      }
      original = original->Inhalt;
      copied = &troop;
    }
    FreeSubtree(copy);
  }));
  EXPECT_EQ(sameLevels, kLevels);
}

TEST_F(CopyModeTest, CopySeenHidesOthersValuesAndPersonsAndGoesOneLevelDown) {
  Objekt& feld = MasterFeld(5, 5);
  feld.Typ = 2;
  feld.Wert = 50;  // herrenlos: its value is not seen
  feld.Anzahl = 1200;
  Objekt& own = Put(feld, {"Krieger", "Truppe"}, {.Anzahl = 10, .Wert = 4, .Besitz = 1});
  Put(own, {"Geld", "Tragbar"}, {.Wert = 99, .Besitz = 1});  // below the children: never
  Put(feld, {"Krieger", "Truppe"}, {.Anzahl = 20, .Wert = 5, .Besitz = 2});
  Put(feld, {"Spion", "Person", "Truppe"}, {.Besitz = 1, .Name = "Eigener"});
  Put(feld, {"Spion", "Person", "Truppe"}, {.Besitz = 2, .Name = "Fremder"});
  Put(feld, {"Heerführ"_cp, "Person", "Truppe"}, {.Besitz = 0, .Name = "Niemandes"});

  Objekt& dest = Known(5, 5);
  Put(dest, {"Wahlding"}, {.Name = "Alt"});  // what the player had is discarded
  CopySeen(feld, dest, nullptr, 2, Own());
  EXPECT_EQ(DumpField(dest),
            "5,5 2 [Feld|] 1200/0 0 unbenannt\n"
            "  5,5 0 [Krieger|Truppe|] 10/4 1 unbenannt\n"
            "  5,5 0 [Krieger|Truppe|] 20/0 2 unbenannt\n"
            "  5,5 0 [Spion|Person|Truppe|] 0/0 1 Eigener\n");
  CopySeen(feld, dest, nullptr, 1, Own());
  EXPECT_EQ(DumpField(dest), "5,5 2 [Feld|] 1200/0 0 unbenannt\n");

  feld.Besitz = 1;  // the player's own field keeps its value
  CopySeen(feld, dest, nullptr, 1, Own());
  EXPECT_EQ(dest.Wert, 50);
}

TEST_F(CopyModeTest, FromAGebirgeInTieflandTheViewReachesFourFieldsWithContents) {
  AllTerrain(2);
  MasterFeld(21, 12).Typ = 13;
  for (const auto& [x, y] :
       std::vector<std::pair<int, int>>{{21, 8}, {21, 7}, {25, 12}, {26, 12}}) {
    Put(MasterFeld(x, y), {"Burg", "Gebäude"_cp}, {.Typ = 4});
  }
  RevealAround(world.Master, anna->spielfeld, 21, 12, 4, Own());
  // Four steps up (21,8) is seen with its Burg; five steps up (21,7) not at all.
  EXPECT_EQ(Known(21, 8).Typ, 2);
  ASSERT_NE(Known(21, 8).Inhalt, nullptr);
  EXPECT_EQ(Known(21, 7).Typ, 0);
  EXPECT_EQ(Known(25, 12).Typ, 2);
  EXPECT_NE(Known(25, 12).Inhalt, nullptr);
  EXPECT_EQ(Known(26, 12).Typ, 0);
}

TEST_F(CopyModeTest, FromLowLandAmongHigherTheNeighboursArriveAsTerrainOnlyWhereUnknown) {
  AllTerrain(6);
  MasterFeld(21, 12).Typ = 2;
  for (int d = 1; d <= 6; ++d) {
    Put(MasterFeld(NeighbourX(21, 12, static_cast<std::uint8_t>(d)),
                   NeighbourY(21, 12, static_cast<std::uint8_t>(d))),
        {"Burg", "Gebäude"_cp});
  }
  Known(21, 11).Typ = 9;  // up: already known, however old
  Known(21, 11).Name = "Alt";
  RevealAround(world.Master, anna->spielfeld, 21, 12, 1, Own());
  EXPECT_EQ(Known(21, 11).Typ, 9);
  EXPECT_EQ(Known(21, 11).Name, "Alt");
  EXPECT_EQ(Known(21, 13).Typ, 6);  // down: terrain only
  EXPECT_EQ(Known(21, 13).Inhalt, nullptr);
  EXPECT_EQ(Known(22, 12).Typ, 6);
  EXPECT_EQ(Known(21, 14).Typ, 0);  // nothing beyond
}

TEST_F(CopyModeTest, FromWaterOnlyWaterIsSeenWithContents) {
  AllTerrain(2);
  MasterFeld(21, 12).Typ = 1;
  MasterFeld(21, 11).Typ = 1;
  Put(MasterFeld(21, 11), {"Schiffe", "Truppe"}, {.Typ = 4, .Besitz = 2});
  Put(MasterFeld(21, 13), {"Krieger", "Truppe"}, {.Typ = 2, .Besitz = 2});
  RevealAround(world.Master, anna->spielfeld, 21, 12, 0, Own());
  EXPECT_NE(Known(21, 11).Inhalt, nullptr);
  EXPECT_EQ(Known(21, 13).Typ, 2);
  EXPECT_EQ(Known(21, 13).Inhalt, nullptr);
  EXPECT_EQ(Known(21, 10).Typ, 0);
}

// The reveal taken literally: every path outwards copies again, no memory of visits.
void LiteralRevealAround(const Spielfeld& master, Spielfeld& target, std::uint8_t x, std::uint8_t y,
                         std::uint8_t sight) {
  for (std::uint8_t d = 1; d <= 6; ++d) {
    const std::uint8_t nx = NeighbourX(x, y, d);
    const std::uint8_t ny = NeighbourY(x, y, d);
    if (nx == 0 || ny == 0) continue;
    const Objekt& m = *master.at(nx, ny);
    Objekt& p = *target.at(nx, ny);
    const std::uint8_t h = TerrainHeight(CatalogueNumber(m.Typ));
    if (h <= sight) CopySeen(m, p, nullptr, 2, Own());
    if (h > sight && p.Typ == 0) CopySeen(m, p, nullptr, 1, Own());
    if (h < sight)
      LiteralRevealAround(master, target, nx, ny, static_cast<std::uint8_t>(sight - 1));
  }
}

// The end result as a breadth-first walk over (field, sight) states gives it: a reached field
// is the depth-2 copy if it was reached with a sight at least its height, else the depth-1
// copy if the player knew nothing of it, else as it was.
void ModelRevealAround(const Spielfeld& master, Spielfeld& target, int x, int y, int sight) {
  std::map<std::pair<int, int>, int> best;
  std::set<std::tuple<int, int, int>> seen{{x, y, sight}};
  std::vector<std::tuple<int, int, int>> ring{{x, y, sight}};
  while (!ring.empty()) {
    std::vector<std::tuple<int, int, int>> next;
    for (const auto& [cx, cy, s] : ring) {
      for (std::uint8_t d = 1; d <= 6; ++d) {
        const int nx = NeighbourX(static_cast<std::uint8_t>(cx), static_cast<std::uint8_t>(cy), d);
        const int ny = NeighbourY(static_cast<std::uint8_t>(cx), static_cast<std::uint8_t>(cy), d);
        if (nx == 0 || ny == 0) continue;
        auto [at, fresh] = best.try_emplace({nx, ny}, s);
        if (!fresh) at->second = std::max(at->second, s);
        const int h = TerrainHeight(CatalogueNumber(master.at(nx, ny)->Typ));
        if (h < s && seen.insert({nx, ny, s - 1}).second) next.emplace_back(nx, ny, s - 1);
      }
    }
    ring = std::move(next);
  }
  for (const auto& [field, s] : best) {
    const Objekt& m = *master.at(field.first, field.second);
    Objekt& p = *target.at(field.first, field.second);
    const int h = TerrainHeight(CatalogueNumber(m.Typ));
    if (h <= s) {
      CopySeen(m, p, nullptr, 2, Own());
    } else if (p.Typ == 0) {
      CopySeen(m, p, nullptr, 1, Own());
    }
  }
}

// A random world: terrains of every height, things of three owners, persons among them; and
// a player who knows a random part of it, some of it out of date.
void RandomWorld(std::mt19937& random, Spieler& player) {
  for (Objekt* feld : world.Master.cells) {
    feld->Typ = static_cast<std::int16_t>(random() % 17);  // 16 is a number outside the table
    feld->Besitz = static_cast<std::uint8_t>(random() % 3);
    feld->Wert = static_cast<std::int16_t>(random() % 100);
    for (auto i = random() % 3; i > 0; --i) {
      Objekt& troop =
          Put(*feld, {"Krieger", "Truppe"},
              {.Anzahl = 5, .Wert = 7, .Besitz = static_cast<std::uint8_t>(random() % 3)});
      if (random() % 2) {
        Put(troop, {"Spion", "Person", "Truppe"},
            {.Besitz = static_cast<std::uint8_t>(random() % 3)});
      }
    }
    if (random() % 4 == 0) {
      Put(*feld, {"Spion", "Person", "Truppe"},
          {.Besitz = static_cast<std::uint8_t>(random() % 3)});
    }
  }
  for (Objekt* feld : player.spielfeld.cells) {
    if (random() % 3 == 0) {
      feld->Typ = static_cast<std::int16_t>(1 + random() % 15);
      feld->Name = "veraltet";
    }
  }
}

TEST_F(CopyModeTest, TheRevealEqualsTheLiteralWalkAndTheModelOnRandomWorlds) {
  for (unsigned seed = 1; seed <= 25; ++seed) {
    std::string results[3];
    for (int way = 0; way < 3; ++way) {
      test::FreshWorld();
      anna = &test::AddPlayer("Anna", "Nordmark");
      test::AddPlayer("Bert", "Ostmark");
      world.AktiverSpieler = anna;
      std::mt19937 random(seed);
      RandomWorld(random, *anna);
      const int x = 1 + static_cast<int>(random() % 43);
      const int y = 1 + static_cast<int>(random() % 25);
      MasterFeld(x, y).Typ = static_cast<std::int16_t>(10 + random() % 6);  // a high one
      const auto sight = TerrainHeight(CatalogueNumber(MasterFeld(x, y).Typ));
      const auto cx = static_cast<std::uint8_t>(x);
      const auto cy = static_cast<std::uint8_t>(y);
      if (way == 0) RevealAround(world.Master, anna->spielfeld, cx, cy, sight, Own());
      if (way == 1) LiteralRevealAround(world.Master, anna->spielfeld, cx, cy, sight);
      if (way == 2) ModelRevealAround(world.Master, anna->spielfeld, x, y, sight);
      results[way] = DumpAll(anna->spielfeld);
    }
    EXPECT_EQ(results[0], results[1]) << "seed " << seed << ": the walk taken literally";
    EXPECT_EQ(results[0], results[2]) << "seed " << seed << ": the model";
  }
}

TEST_F(CopyModeTest, ReturnCopiesTheFieldWholeAndRevealsFCopiesItAlone) {
  AllTerrain(2);
  Objekt& here = MasterFeld(21, 12);
  here.Typ = 6;
  Objekt& burg = Put(here, {"Burg", "Gebäude"_cp}, {.Typ = 4, .Wert = 8, .Besitz = 2});
  Put(burg, {"Krieger", "Truppe"}, {.Anzahl = 30, .Besitz = 2});
  Put(here, {"Spion", "Person", "Truppe"}, {.Besitz = 2, .Name = "Fremder"});
  Put(MasterFeld(21, 11), {"Burg", "Gebäude"_cp}, {.Typ = 4});
  Put(Known(21, 12), {"Wahlding"}, {.Name = "Notiz"});  // the game master's own note: gone

  test::Keys("<Ret>t");
  EXPECT_EQ(CopyMode(world, history, memory, kCellSize, MapRef{}), 'T');
  // The cursor's field with everything: the troop in the Burg, the other's person, values.
  EXPECT_EQ(DumpField(Known(21, 12)), DumpField(here));
  // The neighbour with its Burg; the Burg's contents are never part of it.
  EXPECT_EQ(Known(21, 11).Typ, 2);
  EXPECT_NE(Known(21, 11).Inhalt, nullptr);
  EXPECT_EQ(Known(21, 11).Inhalt->Inhalt, nullptr);

  test::FreshWorld();
  anna = &test::AddPlayer("Anna", "Nordmark");
  world.AktiverSpieler = anna;
  AllTerrain(2);
  test::Keys("<Down>F<Esc>");
  EXPECT_EQ(CopyMode(world, history, memory, kCellSize, MapRef{}), kEsc);
  EXPECT_EQ(Known(21, 13).Typ, 2);
  EXPECT_EQ(Known(21, 12).Typ, 0);  // no neighbour changes
  EXPECT_EQ(Known(21, 14).Typ, 0);
}

TEST_F(CopyModeTest, TheModeShowsTheMasterAndEndsOnItsLeavingKeysOnly) {
  MasterFeld(21, 12).Name = "Quelle";
  const struct {
    const char* keys;
    std::uint8_t returned;
  } cases[] = {
      {"p", 'P'},
      {"<Esc>", kEsc},
      {"\\", '\\'},
      {"s", 'S'},
      {"t", 'T'},
      {"<Del>", 'S'},         // Delete is the scan code of "S"
      {"<Down>CLHKMp", 'P'},  // the arrow moves; C, L and the plain letters do nothing
  };
  for (const auto& c : cases) {
    ClearTextLog();
    test::Keys(c.keys);
    EXPECT_EQ(CopyMode(world, history, memory, kCellSize, MapRef{anna}), c.returned) << c.keys;
  }
  EXPECT_TRUE(test::WasDrawn(5, 379, "1) Name : Quelle    2) Pos : U12    4) Besitz :herrenlos"));
  EXPECT_TRUE(test::WasDrawn(5, 454, "Copy-Mode: Master -> Nordmark"));
  EXPECT_TRUE(test::WasDrawn(5, 469, "Feld kopieren mit <Return>"));
  EXPECT_EQ(test::LastTextAt(5, 379).substr(0, 31), "1) Name : unbenannt    2) Pos :");
  EXPECT_NE(test::LastTextAt(5, 379).find("U13"), std::string::npos);  // the arrow moved
  for (Objekt* feld : anna->spielfeld.cells) EXPECT_EQ(feld->Typ, 0);  // nothing was copied
}

// "A" is a Return on every field where the player owns an Objekt, in the cell order: the map
// it leaves is the one the Returns by hand leave, and taking it back leaves the map before.
TEST_F(CopyModeTest, RevealAllEqualsAReturnOnEveryFieldOfThePlayersObjekteAndIsOneStep) {
  for (unsigned seed = 1; seed <= 8; ++seed) {
    std::string results[2];
    std::string before;
    for (int way = 0; way < 2; ++way) {
      test::FreshWorld();
      anna = &test::AddPlayer("Anna", "Nordmark");
      test::AddPlayer("Bert", "Ostmark");
      world.AktiverSpieler = anna;
      std::mt19937 random(seed);
      RandomWorld(random, *anna);
      before = MapFileBytes(world, anna->spielfeld);
      ModeState state{world,
                      history,
                      memory,
                      CursorMode::Copy,
                      kCellSize,
                      MapRef{},
                      kStartColumn,
                      kStartRow,
                      {},
                      false,
                      0,
                      {}};
      if (way == 0) {
        RevealAllCommand(state);
        EXPECT_EQ(history.done.size(), 1u) << "seed " << seed;
      } else {
        for (const MapPosition& at : FieldsWithOwnObjekte(world, Own())) {
          state.column = static_cast<std::int16_t>(at.x);
          state.row = static_cast<std::int16_t>(at.y);
          CopyAndRevealCommand(state);
        }
      }
      results[way] = MapFileBytes(world, anna->spielfeld);
      if (way == 0) {
        Undo(world, history);
        EXPECT_EQ(MapFileBytes(world, anna->spielfeld), before) << "seed " << seed;
        Redo(world, history);
        EXPECT_EQ(MapFileBytes(world, anna->spielfeld), results[0]) << "seed " << seed;
      }
    }
    EXPECT_NE(results[0], before) << "seed " << seed << ": the player owns something";
    EXPECT_EQ(results[0], results[1]) << "seed " << seed;
  }
}

}  // namespace
}  // namespace sl
