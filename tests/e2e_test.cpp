// End-to-end key scripts from tests/e2e/, run through the headless runner and checked on the
// text log, the screenshot and the exit status.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/text.h"
#include "support/golden.h"
#include "support/replay.h"

namespace sl {
namespace {

using namespace test;  // NOLINT: the runs and their helpers

namespace fs = std::filesystem;

TEST(EndToEnd, StartUpShowsTheEmptyMapTheCursorAtU12AndThePanel) {
  const Replayed run = Replay("startup.keys");
  EXPECT_EQ(run.status, 0);
  const auto panel = Panel(run);
  EXPECT_EQ(panel[0], "1) Name : unbenannt    2) Pos : U12    4) Besitz :herrenlos");
  EXPECT_EQ(panel[1], "3) Inhalt      : ");
  EXPECT_EQ(panel[2], " ");
  EXPECT_EQ(panel[3], " ");
  EXPECT_EQ(panel[4].rfind("5) Typ         : Terra Inkognita          Max/Mem:", 0), 0u)
      << panel[4];
  EXPECT_EQ(panel[5], "6) Anz/Wert (7):     0/    0");
  EXPECT_EQ(CellColour(run, 21, 12), 15);  // the white cursor
  EXPECT_EQ(CellColour(run, 19, 12), 0);   // Terra Inkognita: black inside a white frame
  EXPECT_EQ(run.frame[static_cast<std::size_t>(12 * 14 + 1) * kScreenWidth + 19 * 14 + 4], 15);
  test::ExpectGoldenFrame("startup.png", run.frame);
}

TEST(EndToEnd, TheCursorStopsAtAllFourEdges) {
  const Replayed run = Replay("cursor_to_edges.keys");
  std::vector<std::string> path;
  for (int row = 12; row >= 1; --row) path.push_back(Label(21, row));
  for (int column = 20; column >= 1; --column) path.push_back(Label(column, 1));
  for (int row = 2; row <= 25; ++row) path.push_back(Label(1, row));
  for (int column = 2; column <= 43; ++column) path.push_back(Label(column, 25));
  EXPECT_EQ(PositionsShown(run), path);
  EXPECT_EQ(CellColour(run, 43, 25), 15);
}

TEST(EndToEnd, StarCyclesTheTerrainThroughAllSixteenAndBackToZero) {
  const Replayed run = Replay("terrain_cycle.keys");
  std::vector<std::string> types;
  for (const LogLine& entry : run.log) {
    if (!entry.clear && entry.y == 439 && entry.text.rfind("5) Typ", 0) == 0) {
      types.push_back(Cp437FromUtf8(entry.text)->substr(17, 15));
    }
  }
  const std::vector<std::string> names = {
      "Terra Inkognita", "Wasser",         "Tiefland",     "Tiefland-Wald",
      "Tiefland-Sumpf",  "Tiefland-Wüste", "Hochland",     "Hochland-Wald",
      "Hochland-Sumpf",  "Hochland-Wüste", "Bergland",     "Bergland-Wald",
      "Bergland-Wüste",  "Gebirge",        "Gebirge-Wald", "Gebirge-Wüste"};
  ASSERT_EQ(types.size(), 19u);  // the start, 17 presses, the move to the right
  for (std::size_t i = 0; i < 18; ++i) {
    // The label is 15 characters of code page 437, the name padded with blanks.
    std::string label = *Cp437FromUtf8(names[i % 16]);
    label.resize(15, ' ');
    EXPECT_EQ(types[i], label) << "after " << i << " presses";
  }
  // After 17 presses U12 is Wasser; the cursor has moved on, so the cell shows its colour.
  EXPECT_EQ(CellColour(run, 21, 12), 1);
  EXPECT_EQ(CellColour(run, 22, 12), 15);
}

TEST(EndToEnd, LeavingKeysSwitchBetweenTheTerrainAndThePoliticalView) {
  // p: political view; Down moves there; * makes U13 water; T: terrain view, which starts
  // at U12 again; Right moves; P: the political view once more.
  const Replayed run = Replay("switch_views.keys");
  EXPECT_EQ(PositionsShown(run), (std::vector<std::string>{"U12", "U13", "U12", "V12", "U12"}));
  EXPECT_EQ(CellColour(run, 21, 12), 14);  // the yellow cursor of the political view
  EXPECT_EQ(CellColour(run, 21, 13), 0);   // water is black in the political colouring
  EXPECT_EQ(CellColour(run, 19, 12), 0);   // Terra Inkognita too, and without a frame
  EXPECT_EQ(run.frame[static_cast<std::size_t>(12 * 14 + 1) * kScreenWidth + 19 * 14 + 4], 0);
}

TEST(EndToEnd, EscThenLowerCaseJEndsTheProgramAsCapitalJDoes) {
  const Replayed run = Replay("esc_then_lower_j.keys");
  EXPECT_EQ(run.status, 0);
  // Esc asks on line 7; the keys after "j" are never read.
  EXPECT_EQ(Line7(run), std::vector<std::string>{"Ende mit J, weiter mit jeder anderen Taste"});
  EXPECT_EQ(PositionsShown(run), (std::vector<std::string>{"U12", "V12"}));
}

TEST(EndToEnd, EscThenJEndsTheProgram) {
  const Replayed run = Replay("esc_then_j.keys");
  EXPECT_EQ(run.status, 0);
  // The keys after "J" are never read.
  EXPECT_EQ(PositionsShown(run), (std::vector<std::string>{"U12", "V12"}));
}

TEST(EndToEnd, AWorldSavedWithBackslashComesBackWithL) {
  FreshGameDir("saved-world");
  const Replayed saved = Replay("save_terrain.keys", "saved-world");
  EXPECT_EQ(saved.status, 0);
  EXPECT_EQ(fs::file_size(GameDir("saved-world") / "QAMObjek.dat"), 2150u * 286u);
  EXPECT_EQ(fs::file_size(GameDir("saved-world") / "QAMSpiel.dat"), 0u);

  // A new start: the empty world, then "L".
  const Replayed loaded = Replay("load_terrain.keys", "saved-world");
  EXPECT_EQ(loaded.status, 0);
  EXPECT_TRUE(Drawn(loaded, 5, 379, "Objekte geladen"));
  EXPECT_TRUE(Drawn(loaded, 5, 394, "Spieler geladen"));
  EXPECT_EQ(PositionsShown(loaded), (std::vector<std::string>{"U12", "T12"}));
  EXPECT_TRUE(DrawnStartingWith(loaded, 5, 439, "5) Typ         : Tiefland-Wald "));
  EXPECT_EQ(CellColour(loaded, 21, 12), 2);   // Tiefland-Wald, the cursor has moved on
  EXPECT_EQ(CellColour(loaded, 22, 12), 10);  // Tiefland
  EXPECT_EQ(CellColour(loaded, 20, 12), 15);  // the cursor at T12
}

TEST(EndToEnd, ThePlayerViewSavesAndLoadsThePlayersOwnMap) {
  const fs::path dir = FreshGameDir("player-view");
  Replay("save_empty_world.keys", "player-view");
  // One player, as a player file written elsewhere gives it: Anna of Nordmark.
  std::string record(50, '\0');
  record[0] = 4;
  record.replace(1, 4, "Anna");
  record[29] = 8;
  record.replace(30, 8, "Nordmark");
  WriteBytes(dir / "QAMSpiel.dat", record);
  const std::string master = ReadBytes(dir / "QAMObjek.dat");

  // Load, choose player 1, the player view, "*" on U12, save: only the player's map.
  const Replayed saved = Replay("player_view_save.keys", "player-view");
  EXPECT_EQ(saved.status, 0);
  ASSERT_TRUE(fs::exists(dir / "Nordmark.dat"));
  EXPECT_EQ(ReadBytes(dir / "QAMObjek.dat"), master);
  EXPECT_EQ(ReadBytes(dir / "QAMSpiel.dat"), record);

  // A new start: load, choose, the player view, and "L" loads the player's map.
  const Replayed loaded = Replay("player_view_load.keys", "player-view");
  const auto panel = Panel(loaded);
  EXPECT_EQ(panel[4].substr(17, 15), "Wasser         ");
  EXPECT_EQ(CellColour(loaded, 21, 12), 15);  // the cursor
  // Before the player view the Master showed U12 as Terra Inkognita.
  EXPECT_TRUE(DrawnStartingWith(loaded, 5, 439, "5) Typ         : Terra Inkognita"));
}

TEST(EndToEnd, LoadingAMissingOrCutFileSaysWhyAndTheWorkGoesOn) {
  FreshGameDir("missing-file");
  const Replayed missing = Replay("load_with_problem.keys", "missing-file");
  EXPECT_EQ(missing.status, 0);
  EXPECT_TRUE(
      Drawn(missing, 5, 469, "QAMObjek.dat nicht geladen: Datei nicht gefunden (Fehler 2)"));
  EXPECT_EQ(PositionsShown(missing).back(), "V12");  // Return, then the terrain view goes on

  const fs::path dir = FreshGameDir("cut-file");
  Replay("save_terrain.keys", "cut-file");
  const std::string whole = ReadBytes(dir / "QAMObjek.dat");
  WriteBytes(dir / "QAMObjek.dat", whole.substr(0, 1000));
  const Replayed cut = Replay("load_with_problem.keys", "cut-file");
  EXPECT_EQ(cut.status, 0);
  EXPECT_TRUE(Drawn(
      cut, 5, 469, "QAMObjek.dat nicht geladen: Datei endet zu früh, in Datensatz 4 (Fehler 100)"));
  EXPECT_EQ(ReadBytes(dir / "QAMObjek.dat"), whole.substr(0, 1000));  // nothing written
  EXPECT_EQ(PositionsShown(cut).back(), "V12");
}

TEST(EndToEnd, TheGameMasterBuildsAWorldByHand) {
  // On U12: a Burg, a Krieger troop, money, a trade card (Körbe), a camouflage and a thing of
  // one's own. In the Burg a Reiter troop, in it a Heerführer; the Reiter moves out of the
  // Burg to the upper right neighbour V11 and gets count 250, value 5, owner 2 and the ID
  // Elite behind its IDs. Saved. Then the Reiter is destroyed inside the child editor of V11,
  // two players join, saved again; the cursor ends on T12.
  const fs::path dir = FreshGameDir("built-by-hand");
  const Replayed run = Replay("build_a_world.keys", "built-by-hand");
  EXPECT_EQ(run.status, 0);

  const std::string contents =
      "Burg           (0),Krieger        (0),Goldmuenzen    (0),Körbe          (1),"
      "0              (0),Wahlding       (0),";
  const std::string cp = *Cp437FromUtf8(contents);
  EXPECT_TRUE(Drawn(run, 5, 394, "3) Inhalt      : " + Utf8FromCp437(cp.substr(0, 61))));
  EXPECT_TRUE(Drawn(run, 5, 409, "               : " + Utf8FromCp437(cp.substr(61))));
  // The child editor on the Reiter after its move and its new values.
  EXPECT_TRUE(Drawn(run, 5, 379, "1) Name : unbenannt    2) Pos : V11    4) Besitz :2"));
  EXPECT_TRUE(DrawnStartingWith(run, 5, 439,
                                "5) Typ         : Reiter" + std::string(19, ' ') + "Max/Mem:"));
  EXPECT_TRUE(Drawn(run, 5, 454, "6) Anz/Wert (7):   250/    5"));
  EXPECT_TRUE(Drawn(run, 5, 469, "*** Objekt zerstört ***"));

  // The first save, kept as the backup by the second.
  const auto first = MapLines(ReadBytes(dir / "QAMObjek.bak"));
  EXPECT_EQ(FieldLines(first, 21, 12), (std::vector<std::string>{
                                           "0 21,12 0 [Feld|] 0/0 0 unbenannt",
                                           "1 21,12 4 [Burg|Gebäude|] 0/0 0 unbenannt",
                                           "1 21,12 2 [Krieger|Truppe|] 0/0 0 unbenannt",
                                           "1 21,12 0 [Geld|Tragbar|] 0/1 0 unbenannt",
                                           "1 21,12 7 [Körbe|Handkart|Tragbar|] 1/3000 0 unbenannt",
                                           "1 21,12 0 [Tarnung|Hidden|] 0/0 0 unbenannt",
                                           "1 21,12 0 [Wahlding|] 0/0 0 unbenannt",
                                       }));
  EXPECT_EQ(FieldLines(first, 22, 11), (std::vector<std::string>{
                                           "0 22,11 0 [Feld|] 0/0 0 unbenannt",
                                           "1 22,11 3 [Reiter|Truppe|Elite|] 250/5 2 unbenannt",
                                           "2 22,11 9 [Heerführ|Person|Truppe|] 0/0 0 unbenannt",
                                       }));
  // The second: the Reiter and its Heerführer are gone; two players.
  const auto second = MapLines(ReadBytes(dir / "QAMObjek.dat"));
  EXPECT_EQ(FieldLines(second, 22, 11),
            (std::vector<std::string>{"0 22,11 0 [Feld|] 0/0 0 unbenannt"}));
  EXPECT_EQ(FieldLines(second, 21, 12), FieldLines(first, 21, 12));
  const std::string players = ReadBytes(dir / "QAMSpiel.dat");
  ASSERT_EQ(players.size(), 100u);
  EXPECT_EQ(players.substr(0, 5),
            "\x04"
            "Anna");
  EXPECT_EQ(players.substr(29, 9),
            "\x08"
            "Nordmark");
  EXPECT_EQ(players.substr(50, 5),
            "\x04"
            "Bert");
  EXPECT_EQ(players.substr(79, 8),
            "\x07"
            "Ostmark");

  // U12 shows the Krieger: the white box, and the K in black (the troop belongs to nobody).
  const int left = 21 * 14;
  const int top = 12 * 14;
  EXPECT_EQ(run.frame[static_cast<std::size_t>((top + 2) * kScreenWidth + left + 2)], 15);
  int black = 0;
  for (int y = top + 3; y < top + 11; ++y) {
    for (int x = left + 3; x < left + 11; ++x) {
      black += run.frame[static_cast<std::size_t>(y * kScreenWidth + x)] == 0 ? 1 : 0;
    }
  }
  EXPECT_GT(black, 8);                    // the strokes of the letter
  EXPECT_EQ(CellColour(run, 22, 11), 0);  // V11 empty again
}

TEST(EndToEnd, TheCopyModeRevealsAFieldAndItsSurroundingsToTheActivePlayer) {
  // A player joins and is chosen. In the Master U12 becomes Gebirge, V12 Tiefland, W12
  // Hochland, U25 Tiefland-Wald. "c": the copy mode; Return on U12 copies it and reveals
  // around it; 13 steps down "F" copies U25 alone. "s" ends the mode into the player view,
  // "\\" saves the player's map, the cursor moves off U12.
  const fs::path dir = FreshGameDir("copy-mode");
  const Replayed run = Replay("copy_for_a_player.keys", "copy-mode");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(Drawn(run, 5, 454, "Copy-Mode: Master -> Nordmark"));
  EXPECT_TRUE(Drawn(run, 5, 469, "Feld kopieren mit <Return>"));
  // The player's map on screen.
  EXPECT_EQ(CellColour(run, 21, 12), 8);   // Gebirge
  EXPECT_EQ(CellColour(run, 22, 12), 10);  // Tiefland, seen from the Gebirge
  EXPECT_EQ(CellColour(run, 23, 12), 6);   // Hochland, two fields away
  EXPECT_EQ(CellColour(run, 21, 25), 2);   // Tiefland-Wald, copied alone
  EXPECT_EQ(CellColour(run, 20, 12), 15);  // the cursor
  // And in the player's map file; the Master was never saved.
  const auto lines = MapLines(ReadBytes(dir / "Nordmark.dat"));
  EXPECT_EQ(FieldLines(lines, 21, 12),
            (std::vector<std::string>{"0 21,12 13 [Feld|] 0/0 0 unbenannt"}));
  EXPECT_EQ(FieldLines(lines, 23, 12),
            (std::vector<std::string>{"0 23,12 6 [Feld|] 0/0 0 unbenannt"}));
  EXPECT_EQ(FieldLines(lines, 21, 25),
            (std::vector<std::string>{"0 21,25 3 [Feld|] 0/0 0 unbenannt"}));
  EXPECT_EQ(FieldLines(lines, 21, 24),
            (std::vector<std::string>{"0 21,24 0 [Feld|] 0/0 0 unbenannt"}));
  EXPECT_FALSE(fs::exists(dir / "QAMObjek.dat"));
}

TEST(EndToEnd, TheDemoGameLoadsAndGivesItsReportAndStatistics) {
  // The demo game is built by its own key script, through the editor, as a newcomer's
  // workbench gets it; then loaded, Anna chosen, her report written, the statistics shown.
  const fs::path dir = FreshGameDir("demo");
  ASSERT_EQ(ReplayExample("demo.keys", "demo").status, 0);
  for (const char* file : {"QAMObjek.dat", "QAMSpiel.dat", "Nordmark.dat"}) {
    EXPECT_TRUE(fs::exists(dir / file)) << file;
  }
  EXPECT_EQ(fs::file_size(dir / "QAMSpiel.dat"), 4u * 50u);

  const Replayed run = Replay("report_and_statistics.keys", "demo");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(Drawn(run, 5, 379, "Objekte geladen"));
  // Both pages of the statistics were on the screen, in yellow.
  EXPECT_TRUE(DrawnStartingWith(run, 5, 45, "Nordmark            |Kr:  1200|"));
  EXPECT_TRUE(DrawnStartingWith(run, 5, 0, "Maximum             |Kr:  1200|"));
  // The files, byte for byte as they stood when this world was first checked.
  test::ExpectGoldenBytes("demo_Nordmark.TXT", ReadBytes(dir / "Nordmark.TXT"));
  test::ExpectGoldenBytes("demo_Statisti.txt", ReadBytes(dir / "Statisti.txt"));
}

TEST(EndToEnd, ABadKeyScriptIsRefusedBeforeTheProgramStarts) {
  const fs::path dir = fs::path(testing::TempDir()) / "e2e-bad-script";
  fs::create_directories(dir);
  const struct {
    const char* script;
  } cases[] = {{"<Nope>"},    {"abc<Esc"},          {"€"},
               {"<#256>"},    {"<Click 640,0>"},    {"<Click 3>"},
               {"<Wheel 0>"}, {"<ShiftWheel 100>"}, {"<DoubleClick>"}};
  for (const auto& c : cases) {
    std::ofstream(dir / "bad.keys") << c.script;
    const std::string command = std::string(SPIELLEITER_REPLAY) + " --keys '" +
                                (dir / "bad.keys").string() + "' >/dev/null 2>&1";
    const int raw = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(raw), 2) << c.script;
  }
}

// Undo and redo, the questions before work is lost, and the recovery copies ----------------

TEST(EndToEnd, UndoAndRedoSayWhatTheyDidAndTheTitleWhatIsUnsaved) {
  const Replayed run = Replay("undo_redo.keys");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Line7(run),
            (std::vector<std::string>{"Terrain auf U12: Wasser", "Rückgängig: Terrain auf U12",
                                      "Nichts rückgängig zu machen", "Wiederholt: Terrain auf U12",
                                      "Nichts zu wiederholen"}));
  EXPECT_EQ(CellColour(run, 21, 12), 1);  // water again, once the cursor has moved on
  // Undone back to the start counts as saved; done again, it is not.
  EXPECT_EQ(Titles(run),
            (std::vector<std::string>{
                "spielleiter – e2e-undo_redo – Karte: Welt",
                "spielleiter – e2e-undo_redo – Karte: Welt – nicht gespeichert: Welt",
                "spielleiter – e2e-undo_redo – Karte: Welt",
                "spielleiter – e2e-undo_redo – Karte: Welt – nicht gespeichert: Welt"}));
}

// The title after each command of a path of loads, edits, saves, steps taken back and done
// again: '.' nothing unsaved, 'W' the world, 'N' Nordmark's map. The game folder is a copy of a
// seed: the files of a world, the demo game with its player's map, or a world with the session
// that saved it (its journal and the files it began from), whose steps a load takes along.
TEST(EndToEnd, TheTitleSaysExactlyWhatIsUnsavedWhateverThePathBackToASavedState) {
  const fs::path world = FreshGameDir("saved-world");
  Replay("save_terrain.keys", "saved-world");
  const fs::path demo = FreshGameDir("saved-demo");
  ASSERT_EQ(ReplayExample("demo.keys", "saved-demo").status, 0);
  const fs::path session = FreshGameDir("saved-session");
  Replay("save_terrain.keys", "saved-session");
  ReplayKeys("L*\\", "saved-session");
  const struct {
    const fs::path& seed;
    bool withJournal;
    const char* keys;
    const char* unsaved;  // at the start, then after each command
  } cases[] = {
      // Load, edit, the edit taken back, the load taken back (the world it left is not the
      // file's), the load done again.
      {world, false, "L*<Undo><Undo><Redo>", "..W.W."},
      {world, false, "L*L<Undo><Undo>", "..W.W."},  // through a second load of the file
      {world, false, "L*\\L<Undo>", "..W..."},      // a load of the file just saved
      {world, false, "L*\\<Undo><Redo><Undo>\\<Redo>", "..W.W.W.W"},
      {world, false, "L*<Undo>*<Undo>", "..W.W."},
      // In the child editor: a troop made, opened, its owner set; both taken back from there.
      {world, false, "L92<Ret>2<Ret>31<Ret>45<Ret><Undo><Undo><Ret>", "..WWWW.."},
      // Nordmark's map as its file gave it, edited, saved, loaded again: back to the save is
      // saved, back past it is not.
      {demo, false, "L?1<Ret>s*\\L<Undo><Undo>", "....N...N"},
      // The load takes the steps of the session that saved the files along.
      {session, true, "L<Undo><Undo><Redo><Redo>", "..WWW."},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string game = "saved-path-" + std::to_string(++n);
    const fs::path dir = FreshGameDir(game);
    for (const fs::directory_entry& entry : fs::directory_iterator(c.seed)) {
      const std::string name = entry.path().filename().string();
      if (name == "runs" || (!c.withJournal && !entry.is_regular_file())) continue;
      if (!c.withJournal && entry.path().extension() != ".dat") continue;
      fs::copy(entry.path(), dir / name, fs::copy_options::recursive);
    }
    const Replayed run = ReplayKeys(c.keys, game);
    const std::string folder = "spielleiter – e2e-" + game;
    std::vector<std::string> expected;
    for (const char* u = c.unsaved; *u != '\0'; ++u) {
      expected.push_back(*u == '.'   ? folder
                         : *u == 'W' ? folder + " – nicht gespeichert: Welt"
                                     : folder + " – nicht gespeichert: Nordmark");
    }
    // What the title says of the map on screen is another matter: left out here.
    std::vector<std::string> titles = TitlesAtEachKey(run);
    for (std::string& title : titles) {
      const std::size_t map = title.find(" – Karte: ");
      if (map == std::string::npos) continue;
      const std::size_t next = title.find(" – ", map + 1);
      title.erase(map, next == std::string::npos ? std::string::npos : next - map);
    }
    EXPECT_EQ(titles, expected) << c.keys;
  }
}

// Ctrl+Z and Ctrl+Y in the child editor: a troop made with "9", opened with "3", its owner set;
// the owner taken back, done again, taken back; then the troop itself, which ends the child
// editor, and it is done again in the view.
TEST(EndToEnd, UndoAndRedoWorkInTheChildEditor) {
  const Replayed run = Replay("undo_in_child.keys");
  EXPECT_EQ(run.status, 0);
  std::vector<std::string> said = Line7(run);
  said.erase(said.begin(), said.begin() + 2);  // the creation menu's prompts
  EXPECT_EQ(said,
            (std::vector<std::string>{
                "Neues Objekt auf U12: Krieger", "Besitz auf U12: 5", "Rückgängig: Besitz auf U12",
                "Wiederholt: Besitz auf U12", "Rückgängig: Besitz auf U12",
                "Rückgängig: Neues Objekt auf U12", "Wiederholt: Neues Objekt auf U12"}));
  EXPECT_TRUE(
      DrawnStartingWith(run, 5, 379, "1) Name : unbenannt    2) Pos : U12    4) Besitz :5"));
  EXPECT_EQ(Panel(run)[1].rfind("3) Inhalt      : Krieger", 0), 0u) << Panel(run)[1];
  EXPECT_EQ(Titles(run).back(),
            "spielleiter – e2e-undo_in_child – Karte: Welt – nicht gespeichert: Welt");
}

// Typed mistakes are said on line 7: a number beyond what its field holds (the Objekt keeps
// its number), a realm's start that names none or more than one; "?" with a number that names
// no player, and with Esc, says whom it chose.
TEST(EndToEnd, MistakesAreSaidAndTheFieldKeepsItsValue) {
  const Replayed run = Replay("mistakes_said.keys");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Line7(run),
            (std::vector<std::string>{
                "Kein Spieler da: erst mit $ einen hinzufügen", "Spieler 1: Nordmark (Besitzer 1)",
                "Spieler 2: Ostmark (Besitzer 2)", "Spieler 3: Nordland (Besitzer 3)",
                "Besitz: 0 bis 255", "Besitz: 2 Ostmark", "Besitz auf U12: 2 (Ostmark)",
                "Besitz: \"Nord\" passt auf 1 Nordmark, 3 Nordland",
                "Besitz: kein Reich beginnt mit \"Xy\"", "Besitz auf U12: 255", "Typ: 0 bis 32767",
                "Kein Spieler 9: Nordmark gewählt", "Keine Spielernummer: Nordmark gewählt"}));
  std::vector<std::string> owners;
  for (const LogLine& entry : run.log) {
    const auto at = entry.text.find("4) Besitz :");
    if (entry.y != 379 || at == std::string::npos) continue;
    const std::string owner = entry.text.substr(at + 11);
    if (owners.empty() || owners.back() != owner) owners.push_back(owner);
  }
  EXPECT_EQ(owners, (std::vector<std::string>{"herrenlos", "Ostmark", "255"}));

  // The player chosen instead gets its map from its file, and line 7 says both.
  FreshGameDir("choose-demo");
  ASSERT_EQ(ReplayExample("demo.keys", "choose-demo").status, 0);
  EXPECT_EQ(Line7(ReplayKeys("L?9<Ret>", "choose-demo")),
            (std::vector<std::string>{"Geladen: QAMObjek.dat, QAMSpiel.dat",
                                      "Kein Spieler 9: Nordmark gewählt, Nordmark.dat geladen"}));
}

TEST(EndToEnd, UndoWorksInEveryModeAndSaysWhenTheStepWasOnAnotherMap) {
  // A player, thirteen "*" on U12 of the Master, the copy mode: Return copies U12 to the
  // player; taken back and done again there; "s" into the player's view, where it is taken
  // back once more; "p", and the last "*" on the Master is taken back from there.
  const Replayed run = Replay("undo_everywhere.keys");
  EXPECT_EQ(run.status, 0);
  std::vector<std::string> said = Line7(run);
  // Before the copy mode: the words of "$" and of every "*".
  said.erase(said.begin(), std::find(said.begin(), said.end(), "Feld kopieren mit <Return>"));
  EXPECT_EQ(
      said,
      (std::vector<std::string>{
          "Feld kopieren mit <Return>", "Kopiert nach Nordmark: U12, 90 Felder aufgedeckt",
          "Rückgängig: Kopie nach Nordmark auf U12 (in der Karte von Nordmark)",
          "Wiederholt: Kopie nach Nordmark auf U12 (in der Karte von Nordmark)",
          "Rückgängig: Kopie nach Nordmark auf U12", "Rückgängig: Terrain auf U12 (im Master)"}));
  // The player's map on screen, in the political view: U12 unknown again, black.
  EXPECT_EQ(CellColour(run, 21, 13), 0);
}

TEST(EndToEnd, ANumberNameOfABlockIsTakenBackInOneStep) {
  const Replayed run = Replay("undo_block_name.keys");
  EXPECT_EQ(Line7(run),
            (std::vector<std::string>{"Namen ab U12: 7.01 bis 7.48", "Rückgängig: Namen ab U12"}));
  // U13, one of the block, shows its old name again at once.
  EXPECT_EQ(Panel(run)[0], "1) Name : unbenannt    2) Pos : U13    4) Besitz :herrenlos");
}

TEST(EndToEnd, EndingWithUnsavedWorkAsksFirst) {
  const std::string question =
      "Nicht gespeichert: Welt. Ende mit J, weiter mit jeder anderen Taste";
  const std::string esc = "Ende mit J, weiter mit jeder anderen Taste";
  const std::string star = "Terrain auf U12: Wasser";
  // Esc asks, "J" brings the question; "x" goes on in the terrain view, and the question is
  // gone; then Esc, "J" and "J" end.
  const Replayed quit = Replay("quit_question.keys");
  EXPECT_EQ(quit.status, 0);
  EXPECT_EQ(Line7(quit), (std::vector<std::string>{star, esc, question, esc, question}));
  EXPECT_EQ(PositionsShown(quit), (std::vector<std::string>{"U12", "V12"}));
  const auto asked = std::find_if(quit.log.begin(), quit.log.end(), [&](const LogLine& l) {
    return l.x == 5 && l.y == 469 && l.text == question;
  });
  ASSERT_NE(asked, quit.log.end());
  EXPECT_EQ(std::next(asked)->text, "") << "the answered question is cleared at once";
  // The window's close button asks the same.
  const Replayed close = Replay("close_question.keys");
  EXPECT_EQ(close.status, 0);
  EXPECT_EQ(Line7(close), (std::vector<std::string>{star, question, question}));
  EXPECT_EQ(PositionsShown(close), (std::vector<std::string>{"U12", "V12"}));
  // Asked to close again while the question stands, the workbench ends: the keys after are
  // never read.
  const Replayed closedAgain = Replay("close_during_question.keys");
  EXPECT_EQ(closedAgain.status, 0);
  EXPECT_EQ(Line7(closedAgain), (std::vector<std::string>{star, esc, question}));
  EXPECT_EQ(PositionsShown(closedAgain), std::vector<std::string>{"U12"});
  // With nothing unsaved it ends at once.
  const Replayed atOnce = Replay("close_at_once.keys");
  EXPECT_EQ(atOnce.status, 0);
  EXPECT_TRUE(Line7(atOnce).empty());
  EXPECT_EQ(PositionsShown(atOnce), (std::vector<std::string>{"U12", "V12"}));
}

TEST(EndToEnd, ASaveOverFilesNeverReadInThisRunAsksFirst) {
  const fs::path dir = FreshGameDir("save-asks");
  Replay("save_terrain.keys", "save-asks");
  const std::string saved = ReadBytes(dir / "QAMObjek.dat");

  // "\" before "L": the question, and any other key saves nothing.
  const Replayed no = Replay("save_asks_first.keys", "save-asks");
  EXPECT_EQ(Line7(no), (std::vector<std::string>{"QAMObjek.dat wurde nicht geladen: ersetzen mit J",
                                                 "Nichts gespeichert"}));
  EXPECT_EQ(ReadBytes(dir / "QAMObjek.dat"), saved);
  // After "L" the save asks nothing.
  const Replayed loaded = Replay("load_then_save.keys", "save-asks");
  EXPECT_EQ(Line7(loaded), (std::vector<std::string>{"Geladen: QAMObjek.dat, QAMSpiel.dat",
                                                     "Gespeichert: QAMObjek.dat, QAMSpiel.dat"}));
  EXPECT_EQ(ReadBytes(dir / "QAMObjek.dat"), saved);
  // "J" replaces the file with the empty world, and keeps the old one as the backup.
  Replay("save_asked_yes.keys", "save-asks");
  EXPECT_EQ(ReadBytes(dir / "QAMObjek.bak"), saved);
  EXPECT_NE(ReadBytes(dir / "QAMObjek.dat"), saved);
}

TEST(EndToEnd, TakingBackALoadBringsBackTheWorldAsItWas) {
  FreshGameDir("undo-load");
  Replay("save_terrain.keys", "undo-load");
  const Replayed run = Replay("undo_load.keys", "undo-load");
  EXPECT_EQ(Line7(run),
            (std::vector<std::string>{"Geladen: QAMObjek.dat, QAMSpiel.dat",
                                      "Rückgängig: Laden der Welt", "Wiederholt: Laden der Welt"}));
  EXPECT_TRUE(DrawnStartingWith(run, 5, 439, "5) Typ         : Terra Inkognita"));
  EXPECT_EQ(CellColour(run, 22, 12), 15);  // the cursor at V12, the loaded world shown again
  EXPECT_EQ(CellColour(run, 21, 12), 2);   // Tiefland-Wald
}

TEST(EndToEnd, ThePlayerChosenFirstGetsTheMapFromItsFile) {
  const fs::path dir = FreshGameDir("first-choice");
  Replay("save_empty_world.keys", "first-choice");
  std::string record(50, '\0');
  record[0] = 4;
  record.replace(1, 4, "Anna");
  record[29] = 8;
  record.replace(30, 8, "Nordmark");
  WriteBytes(dir / "QAMSpiel.dat", record);
  Replay("player_view_save.keys", "first-choice");  // U12 of Anna's map becomes water
  ASSERT_TRUE(fs::exists(dir / "Nordmark.dat"));
  // Without the session that saved it, the load below brings no map along.
  fs::remove_all(dir / "Journal");

  const Replayed run = Replay("first_choice_loads.keys", "first-choice");
  EXPECT_EQ(Line7(run), (std::vector<std::string>{"Geladen: QAMObjek.dat, QAMSpiel.dat",
                                                  "Nordmark.dat geladen"}));
  EXPECT_EQ(CellColour(run, 21, 12), 1);  // the player view shows the map of the file
}

// Recovery copies left by an earlier version are still offered once: "J" takes them back,
// unsaved until "\\" saves them, and the save clears them away.
TEST(EndToEnd, RecoveryCopiesOfAnEarlierVersionAreOfferedOnce) {
  const fs::path dir = FreshGameDir("recovery");
  Replay("save_empty_world.keys", "recovery");
  const std::string game = ReadBytes(dir / "QAMObjek.dat");
  Replay("save_terrain.keys", "recovery");  // another world, kept as a recovery copy
  fs::create_directory(dir / "Rettung");
  fs::copy_file(dir / "QAMObjek.dat", dir / "Rettung" / "QAMObjek.dat");
  fs::copy_file(dir / "QAMSpiel.dat", dir / "Rettung" / "QAMSpiel.dat");
  WriteBytes(dir / "QAMObjek.dat", game);
  fs::remove_all(dir / "Journal");
  const std::string water = ReadBytes(dir / "Rettung" / "QAMObjek.dat");

  const Replayed run = Replay("recovery_restore.keys", "recovery");
  EXPECT_EQ(Line7(run), (std::vector<std::string>{"Rettungskopie von Welt da: zurückholen mit J",
                                                  "Zurückgeholt: Welt, noch nicht gespeichert",
                                                  "Gespeichert: QAMObjek.dat, QAMSpiel.dat"}));
  EXPECT_EQ(Titles(run).back(), "spielleiter – e2e-recovery – Karte: Welt");
  EXPECT_FALSE(fs::exists(dir / "Rettung"));
  EXPECT_EQ(ReadBytes(dir / "QAMObjek.dat"), water);
}

// Finding one's way ---------------------------------------------------------------------------

TEST(EndToEnd, GoToMovesTheCursorToAPositionAndAnEmptyEntryBackToWhereTheViewWasLeft) {
  const Replayed run = Replay("goto.keys");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(PositionsShown(run),
            (std::vector<std::string>{"U12", "V12", "W12", "U12", "T12", "W12", "HH5", "U12"}));
  EXPECT_EQ(Line7(run),
            std::vector<std::string>{"Keine Position: \"xy\" (so: U12, hh5 oder 21,12)"});
  EXPECT_TRUE(Drawn(run, 5, 454, "Gehe zu>"));
}

TEST(EndToEnd, FindGoesToTheNextFieldWithAMatchAndNToTheMatchAfterIt) {
  const Replayed run = Replay("find.keys");
  EXPECT_EQ(run.status, 0);
  std::vector<std::string> said = Line7(run);
  said.erase(said.begin(), said.end() - 4);  // before them, the creation menu's prompts
  EXPECT_EQ(said,
            (std::vector<std::string>{
                "Treffer 1 von 2: Burg > Reiter", "Treffer 2 von 2: Burg > Reiter > Heerführer",
                "Treffer 1 von 2: Burg > Reiter", "Nichts gefunden: nichts"}));
  EXPECT_EQ(PositionsShown(run).back(), "V12");
}

TEST(EndToEnd, RevealAllShowsTheRealmWhatItsObjekteSeeInOneStep) {
  const fs::path dir = FreshGameDir("reveal-all");
  ASSERT_EQ(ReplayExample("demo.keys", "reveal-all").status, 0);
  const Replayed run = Replay("reveal_all.keys", "reveal-all");
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> said = Line7(run);
  ASSERT_GE(said.size(), 3u);
  EXPECT_NE(said[said.size() - 2].find(" Felder aufgedeckt, von "), std::string::npos)
      << said[said.size() - 2];
  EXPECT_EQ(said.back(), "Rückgängig: Aufdecken für Nordmark (in der Karte von Nordmark)");
}

// A word after every command ------------------------------------------------------------------

// Every command that changes something or writes a file says so on line 7, in a few words; so
// do the commands that find nothing to do.
TEST(EndToEnd, EveryCommandThatChangesSomethingOrWritesAFileSaysSoOnLineSeven) {
  const std::string anna = "$Anna<Ret>Nordmark<Ret>?1<Ret>";
  const struct {
    std::string keys;
    std::string said;  // the last text on line 7
  } cases[] = {
      // The views.
      {"*", "Terrain auf U12: Wasser"},
      {"$Anna<Ret>Nordmark<Ret>$Bert<Ret>Ostmark<Ret>$Cora<Ret>Südmark<Ret>$Klaus<Ret>Piraten<Ret>"
       "$Wilma<Ret>Westmark<Ret>",
       "Spieler 5: Westmark (Besitzer 5)"},
      {"$<Ret>", "Kein Spieler hinzugefügt"},
      {"$Anna<Ret><Esc>", "Kein Spieler hinzugefügt"},
      {"**&", "Bevölkerung für 1 Feld"},
      {"&", "Bevölkerung für kein Feld: jedes hat eine oder trägt keine"},
      {"\\", "Gespeichert: QAMObjek.dat, QAMSpiel.dat"},
      {"\\L", "Geladen: QAMObjek.dat, QAMSpiel.dat"},
      {anna + "s\\", "Gespeichert: Nordmark.dat"},
      {anna + "s\\L", "Geladen: Nordmark.dat"},
      {anna + "!", "Auswertung geschrieben: Nordmark.TXT"},
      {"R<Ret><Ret>", "Statistik geschrieben: Statisti.txt"},
      {"*<Undo>", "Rückgängig: Terrain auf U12"},
      {"GZZ99<Ret>", "Keine Position: \"ZZ99\" (so: U12, hh5 oder 21,12)"},
      {"pGZZ99<Ret>", "Keine Position: \"ZZ99\" (so: U12, hh5 oder 21,12)"},
      // The copy mode: on Terra Inkognita the six neighbours are seen.
      {anna + "C<Ret>", "Kopiert nach Nordmark: U12, 6 Felder aufgedeckt"},
      {anna + "CF", "Kopiert nach Nordmark: U12"},
      {anna + "CA", "Nordmark besitzt nichts im Master: nichts aufgedeckt"},
      {anna + "CGZZ99<Ret>", "Keine Position: \"ZZ99\" (so: U12, hh5 oder 21,12)"},
      // The editor and the creation menu.
      {"1Burg<Ret>", "Name auf U12: Burg"},
      {"17<Ret>", "Namen ab U12: 7.01 bis 7.48"},
      {"92<Ret>2<Ret>31<Ret>21<Ret><Ret>", "Bewegt von U12 nach U11"},
      {"$Anna<Ret>Nordmark<Ret>41<Ret>", "Besitz auf U12: 1 (Nordmark)"},
      {"45<Ret>", "Besitz auf U12: 5"},
      {"55<Ret>", "Typ auf U12: 5"},
      {"6250<Ret>", "Anzahl auf U12: 250"},
      {"75<Ret>", "Wert auf U12: 5"},
      {"81<Ret>Elite<Ret><Ret>", "ID vorne auf U12: Elite"},
      {"82<Ret>Elite<Ret><Ret>", "ID hinten auf U12: Elite"},
      {"83<Ret><Ret>", "Keine ID hinzugefügt"},
      {"91<Ret>4<Ret>", "Neues Objekt auf U12: Burg"},
      {"9<Esc>", "Nichts hinzugefügt"},
      {"91<Ret>4<Ret>31<Ret>@<Ret>", "*** Objekt zerstört ***"},
      {"@<Ret>", "*** Objekt unzerstörbar ***"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string game = "words-" + std::to_string(n++);
    FreshGameDir(game);
    const Replayed run = ReplayKeys(c.keys, game);
    EXPECT_EQ(run.status, 0) << c.keys;
    const std::vector<std::string> said = Line7(run);
    EXPECT_EQ(said.empty() ? "" : said.back(), c.said) << c.keys;
  }
}

// "A" for a realm that owns nothing but a troop on a field of nobody's: the troop's field is
// copied whole and seen around, as a Return there would, and line 7 says how much.
TEST(EndToEnd, RevealAllFromARealmThatOwnsOnlyATroopOnAMasterlessField) {
  const fs::path dir = FreshGameDir("reveal-troop");
  const Replayed run = Replay("reveal_troop.keys", "reveal-troop");
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> said = Line7(run);
  ASSERT_GE(said.size(), 2u);
  // W12 itself, its six neighbours and the eleven fields beyond that the five of Terra
  // Inkognita among them (lower than the Tiefland's sight) let it see.
  EXPECT_EQ(said[said.size() - 2], "18 Felder aufgedeckt, von 1 Feld aus");
  EXPECT_EQ(said.back(), "Gespeichert: Westmark.dat");
  const auto lines = MapLines(ReadBytes(dir / "Westmark.dat"));
  // W12, Tiefland of nobody's, with the troop of owner 5 and the others' person on it.
  EXPECT_EQ(FieldLines(lines, 23, 12),
            (std::vector<std::string>{"0 23,12 2 [Feld|] 0/0 0 unbenannt",
                                      "1 23,12 2 [Krieger|Truppe|] 0/0 5 unbenannt",
                                      "1 23,12 11 [Spion|Person|Truppe|] 0/0 0 unbenannt"}));
  // V12, Tiefland with a person of nobody's: seen from W12, without the person.
  EXPECT_EQ(FieldLines(lines, 22, 12),
            (std::vector<std::string>{"0 22,12 2 [Feld|] 0/0 0 unbenannt"}));
  // Far off, nothing.
  EXPECT_EQ(FieldLines(lines, 5, 5), (std::vector<std::string>{"0 5,5 0 [Feld|] 0/0 0 unbenannt"}));
}

// A question too long for line 7 names as many as it can, then counts.
TEST(EndToEnd, TheUnsavedQuestionFitsLineSevenHoweverManyMapsAreUnsaved) {
  const struct {
    std::vector<std::string> realms;
    std::string asked;
  } cases[] = {
      {{"Nordmark"},
       "Nicht gespeichert: Welt, Nordmark. Ende mit J, weiter mit jeder anderen Taste"},
      {{"Nordmark", "Ostmark", "Südmark", "Westmark"},
       "Nicht gespeichert: Welt, Nordmark, Ostmark, Südmark, Westmark. Ende mit J"},
      {{"Nordmarkenreich", "Ostmarkenreich", "Südmarkenreich", "Westmarkenreich"},
       "Nicht gespeichert: Welt und 4 Karten. Ende mit J"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Each realm joins, is chosen and gets a "*" on its own map.
    std::string keys;
    for (std::size_t i = 0; i < c.realms.size(); ++i) {
      keys += "$Hein<Ret>" + c.realms[i] + "<Ret>?" + std::to_string(i + 1) + "<Ret>s*s";
    }
    const std::string game = "many-unsaved-" + std::to_string(n++);
    FreshGameDir(game);
    const Replayed run = ReplayKeys(keys + "<Esc>Jx<Esc>JJ", game);
    EXPECT_EQ(run.status, 0);
    const std::vector<std::string> said = Line7(run);
    ASSERT_GE(said.size(), 2u);
    EXPECT_EQ(said.back(), c.asked);
    EXPECT_LE(Cp437FromUtf8(c.asked)->size(), 78u);
  }
}

// "j" answers as "J" wherever "J" is the answer.
TEST(EndToEnd, EveryQuestionAnsweredWithJTakesALowerCaseJ) {
  // The end with unsaved work.
  FreshGameDir("j-end");
  const Replayed end = ReplayKeys("*<Esc>jj<Right>", "j-end");
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(PositionsShown(end), std::vector<std::string>{"U12"});

  // The save over a file this run never read.
  const fs::path dir = FreshGameDir("j-files");
  ReplayKeys("\\", "j-files");
  const std::string empty = ReadBytes(dir / "QAMObjek.dat");
  const Replayed replaced = ReplayKeys("*\\j", "j-files");
  EXPECT_EQ(Line7(replaced).back(), "Gespeichert: QAMObjek.dat, QAMSpiel.dat");
  EXPECT_NE(ReadBytes(dir / "QAMObjek.dat"), empty);

  // The load over unsaved work it could not give back (the history off).
  WriteBytes(dir / "load.keys", "**Lj");
  const Replayed loaded = Replay((dir / "load.keys").string(), "j-files", "SPIELLEITER_UNDO_MIB=0");
  EXPECT_EQ(Line7(loaded),
            (std::vector<std::string>{"Terrain auf U12: Wasser", "Terrain auf U12: Tiefland",
                                      "Nicht gespeichert: Welt. Trotzdem laden mit J",
                                      "Geladen: QAMObjek.dat, QAMSpiel.dat"}));

  // The unsaved work a session left in the journal.
  EXPECT_EQ(ReplayUntilSignal(dir, "*", SIGTERM), 0);
  const Replayed restored = ReplayKeys("j", "j-files");
  ASSERT_EQ(Line7(restored).size(), 2u);
  EXPECT_EQ(Line7(restored)[1], "Zurückgeholt: 1 Schritt");

  // Recovery copies of an earlier version.
  const fs::path kept = FreshGameDir("j-recovery");
  ReplayKeys("*\\", "j-recovery");
  fs::create_directory(kept / "Rettung");
  fs::copy_file(kept / "QAMObjek.dat", kept / "Rettung" / "QAMObjek.dat");
  fs::copy_file(kept / "QAMSpiel.dat", kept / "Rettung" / "QAMSpiel.dat");
  fs::remove_all(kept / "Journal");
  const Replayed recovered = ReplayKeys("j", "j-recovery");
  EXPECT_EQ(Line7(recovered).back(), "Zurückgeholt: Welt, noch nicht gespeichert");
}

// Waits show that they wait ------------------------------------------------------------------

// The colours in which the wait marker at the end of line 7 was drawn, in order.
std::vector<int> MarkerColours(const Replayed& run) {
  std::vector<int> colours;
  for (std::size_t i = 0; i + 1 < run.log.size(); ++i) {
    const LogLine& arrow = run.log[i];
    const LogLine& corner = run.log[i + 1];
    if (arrow.x == 632 && arrow.y == 470 && arrow.text == "←" && corner.x == 635 &&
        corner.y == 469 && corner.text == "┘" && corner.colour == arrow.colour) {
      colours.push_back(arrow.colour);
    }
  }
  return colours;
}

// After "*** Objekt zerstört ***" the workbench waits for Return or Esc: the marker shows it,
// every other key (an arrow, "*", Ctrl+Z) flashes it and is taken, and Return goes on.
TEST(EndToEnd, AWaitShowsItsMarkerAndFlashesItForEveryKeyThatDoesNotGoOn) {
  const Replayed run = Replay("wait_marker.keys");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(MarkerColours(run), (std::vector<int>{15, 12, 15, 12, 15, 12, 15, 0}));
  EXPECT_EQ(Line7(run).back(), "*** Objekt zerstört ***");
  // The keys were taken: back on U12 after the wait it is still Terra Inkognita and the Burg
  // stays destroyed; the cursor moved only after the wait.
  const auto panel = Panel(run);
  EXPECT_EQ(panel[1], "3) Inhalt      : ");
  EXPECT_EQ(panel[4].rfind("5) Typ         : Terra Inkognita", 0), 0u) << panel[4];
  EXPECT_EQ(PositionsShown(run), (std::vector<std::string>{"U12", "V12", "U12"}));
  // The marker's pixels are gone once the wait is over.
  for (int y = 469; y <= 479; ++y) {
    for (int x = 632; x <= 639; ++x) {
      EXPECT_EQ(run.frame[static_cast<std::size_t>(y * kScreenWidth + x)], 0) << x << "," << y;
    }
  }
}

// The mouse -----------------------------------------------------------------------------------
// The middle of a field in the picture (cell size 14): E3 is at 77,49, F5 at 91,84, U12 at
// 301,175; 300,168 lies in the gap between U11 and U12, 300,400 on the panel.

TEST(EndToEnd, AClickPutsTheCursorOnTheFieldUnderItInBothViews) {
  const Replayed run = Replay("mouse_views.keys");
  EXPECT_EQ(run.status, 0);
  // E3, F5; the gap and the panel move nothing; a double click in a view is a click there;
  // the political view starts at U12 as ever.
  EXPECT_EQ(PositionsShown(run), (std::vector<std::string>{"U12", "E3", "F5", "U12", "F5"}));
  EXPECT_TRUE(DrawnStartingWith(run, 5, 439, "5) Typ         : Wasser"));  // "*" on E3
  EXPECT_EQ(CellColour(run, 6, 5), 14);  // the political view's cursor
}

TEST(EndToEnd, TheMouseWorksOnThePlayersOwnMap) {
  const fs::path dir = FreshGameDir("mouse-player-view");
  const Replayed run = Replay("mouse_player_view.keys", "mouse-player-view");
  EXPECT_EQ(run.status, 0);
  // The click, then the wheel two rows down and, with Shift, a column to the left.
  std::vector<std::string> shown = PositionsShown(run);
  shown.erase(shown.begin(), shown.end() - 5);
  EXPECT_EQ(shown, (std::vector<std::string>{"E3", "E4", "E5", "D5", "U12"}));
  const auto lines = MapLines(ReadBytes(dir / "Nordmark.dat"));
  EXPECT_EQ(FieldLines(lines, 5, 3), (std::vector<std::string>{"0 5,3 1 [Feld|] 0/0 0 unbenannt"}));
  EXPECT_FALSE(fs::exists(dir / "QAMObjek.dat"));
}

TEST(EndToEnd, ADoubleClickInTheCopyModeCopiesAndRevealsTheFieldButNotInAGap) {
  const fs::path dir = FreshGameDir("mouse-copy-mode");
  const Replayed run = Replay("mouse_copy_mode.keys", "mouse-copy-mode");
  EXPECT_EQ(run.status, 0);
  const auto lines = MapLines(ReadBytes(dir / "Nordmark.dat"));
  // E3 Gebirge copied; E4 Tiefland below it seen from there.
  EXPECT_EQ(FieldLines(lines, 5, 3),
            (std::vector<std::string>{"0 5,3 13 [Feld|] 0/0 0 unbenannt"}));
  EXPECT_EQ(FieldLines(lines, 5, 4), (std::vector<std::string>{"0 5,4 2 [Feld|] 0/0 0 unbenannt"}));
  // The cursor went to F10 (Wasser in the Master), but the double click in the gap copied
  // nothing.
  EXPECT_EQ(FieldLines(lines, 6, 10),
            (std::vector<std::string>{"0 6,10 0 [Feld|] 0/0 0 unbenannt"}));
}

TEST(EndToEnd, TheMouseTypesNothingIntoAFieldNorActsInTheChildEditor) {
  const fs::path dir = FreshGameDir("mouse-elsewhere");
  const Replayed run = Replay("mouse_elsewhere.keys", "mouse-elsewhere");
  EXPECT_EQ(run.status, 0);
  // "Gehe zu" took E3 alone; the child editor's clicks moved no cursor.
  EXPECT_EQ(PositionsShown(run), (std::vector<std::string>{"U12", "E3", "U12"}));
  // The realm lost no character to the click and the wheel: it was taken as typed.
  EXPECT_NE(ReadBytes(dir / "QAMSpiel.dat").find("Nordmark"), std::string::npos);
  // The Burg made on E3 got the type typed around a click.
  EXPECT_EQ(FieldLines(MapLines(ReadBytes(dir / "QAMObjek.dat")), 5, 3),
            (std::vector<std::string>{"0 5,3 0 [Feld|] 0/0 0 unbenannt",
                                      "1 5,3 2 [Burg|Gebäude|] 0/0 0 unbenannt"}));
}

TEST(EndToEnd, AClickReadFromAPipeIsWhereItSays) {
  const fs::path dir = FreshGameDir("mouse-pipe");
  const fs::path log = dir / "texts.tsv";
  const std::string command = "printf '<Click 77,49>\\n*\\n' | " + std::string(SPIELLEITER_REPLAY) +
                              " --dir '" + dir.string() + "' --keys - --text-log '" + log.string() +
                              "' >/dev/null 2>&1";
  const int raw = std::system(command.c_str());
  EXPECT_EQ(WEXITSTATUS(raw), 0);
  EXPECT_NE(ReadBytes(log).find("Pos : E3"), std::string::npos);
}

}  // namespace
}  // namespace sl
