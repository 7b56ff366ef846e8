// End-to-end tests of finding one's way: the help of every mode (F1), the colours by owner of
// the political view (F2), the hint of the start, the window title that names the map and the
// active player, and the search that ignores the case of the umlauts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/replay.h"

namespace sl {
namespace {

using namespace test;  // NOLINT: the runs and their helpers

const std::string kAnna = "$Anna<Ret>Nordmark<Ret>";

// The texts of the box last drawn over the map, from its title on, in order: its title first,
// then each line's keys and what they do (or each colour's text); the line at its foot left out.
// Nothing when no box was drawn (the map's troop letters are texts too).
std::vector<std::string> BoxShown(const Replayed& run) {
  std::vector<std::string> texts;
  bool inBox = false;
  for (const LogLine& entry : run.log) {
    if (entry.clear || entry.title || entry.y >= 379) continue;
    if (entry.x == 16 && entry.y == 12 && entry.colour == 14) {
      texts.clear();
      inBox = true;
    }
    if (inBox && entry.text != "weiter mit jeder Taste") texts.push_back(entry.text);
  }
  return texts;
}

// What line 7 said, a text written again at once counted once (the copy mode writes its prompt
// before every key).
std::vector<std::string> Said(const Replayed& run) {
  std::vector<std::string> said = Line7(run);
  said.erase(std::unique(said.begin(), said.end()), said.end());
  return said;
}

bool HasLine(const std::vector<std::string>& box, const std::string& keys,
             const std::string& does) {
  for (std::size_t i = 1; i + 1 < box.size(); i += 2) {
    if (box[i] == keys && box[i + 1] == does) return true;
  }
  return false;
}

bool HasKeys(const std::vector<std::string>& box, const std::string& keys) {
  for (std::size_t i = 1; i < box.size(); i += 2) {
    if (box[i] == keys) return true;
  }
  return false;
}

// A run in a fresh game folder of the test's own (tests run side by side).
Replayed InFreshGame(const std::string& game, const std::string& keys) {
  FreshGameDir(game);
  return ReplayKeys(keys, game);
}

// F1 in each mode shows that mode's keys, named in its title; the next key only closes it: the
// run ends as the same run without F1 and that key, screen and line 7 alike (an "*" would
// change the terrain, Return in the copy mode copy, "@" in the editor destroy; Ctrl+Z after it,
// in a view, says which step was the last).
TEST(EndToEnd, F1InEveryModeShowsItsKeysAndTheNextKeyOnlyClosesIt) {
  const struct {
    const char* what;
    std::string before, key, title;
    std::vector<std::pair<std::string, std::string>> lines;
    std::vector<std::string> notThere;
    std::string closer, after;
  } cases[] = {
      {"terrain view",
       "",
       "<F1>",
       "Hilfe: Geländeansicht, Welt",
       {{"\\", "speichern: QAMObjek.dat und QAMSpiel.dat"},
        {"!", "Auswertung des aktiven Spielers schreiben: <Reich>.TXT"},
        {"Esc, dann J", "Ende (eine andere Taste als J: weiter in der Geländeansicht)"},
        {"F1", "diese Hilfe (F11: Vollbild, Strg+Plus/Minus: Fenstergröße)"},
        {"Pfeile, Maus", "Cursor bewegen; Klick aufs Feld, Rad: Zeile (Umschalt: Spalte)"}},
       {"T", "F2", "Return"},
       "*",
       "<Undo>"},
      {"political view",
       "p",
       "<F1>",
       "Hilfe: politische Ansicht, Welt",
       {{"T", "Geländeansicht: die Felder nach Terrain gefärbt"},
        {"F2", "Farben der Besitzer: Nummer, Reich und Farbe"}},
       {"!", "&", "P"},
       "*",
       "<Undo>"},
      {"player view",
       kAnna + "?1<Ret>s",
       "<F1>",
       "Hilfe: Geländeansicht, Karte von Nordmark",
       {{"\\", "speichern: nur die Karte des Spielers, <Reich>.dat"},
        {"L", "laden: nur die Karte des Spielers, <Reich>.dat"},
        {"S", "zurück zur Welt"}},
       {},
       "*",
       "<Undo>"},
      {"copy mode",
       kAnna + "?1<Ret>c",
       "<F1>",
       "Hilfe: Copy-Mode, Master -> Nordmark",
       {{"Return", "Feld mit allem kopieren und aufdecken, so weit es sehen lässt"},
        {"A", "aufdecken, was die Objekte des Spielers sehen"},
        {"Doppelklick", "auf ein Feld: Cursor dorthin und Return"}},
       {"*", "/", "L"},
       "<Ret>",
       "t<Undo>"},
      {"editor of a child",
       "91<Ret>4<Ret>3<Ret>",
       "<F1>",
       "Hilfe: Objekt-Editor, Welt",
       {{"@", "zerstören, mit allem darin; dann eine Ebene zurück"},
        {"Return, Esc", "eine Ebene zurück: zum Objekt darüber oder zur Karte"}},
       {"*", "?", "Pfeile, Maus"},
       "@",
       "<Esc><Undo>"},
      {"colours by owner", kAnna + "p", "<F2>", "Farben der Besitzer, Welt", {}, {}, "*", "<Undo>"},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> box = BoxShown(InFreshGame("help-modes", c.before + c.key));
    ASSERT_FALSE(box.empty()) << c.what;
    EXPECT_EQ(box[0], c.title) << c.what;
    for (const auto& [keys, does] : c.lines) {
      EXPECT_TRUE(HasLine(box, keys, does)) << c.what << ": " << keys << " " << does;
    }
    for (const std::string& keys : c.notThere) EXPECT_FALSE(HasKeys(box, keys)) << c.what << keys;

    const Replayed closed = InFreshGame("help-modes", c.before + c.key + c.closer + c.after);
    const Replayed without = InFreshGame("help-modes", c.before + c.after);
    EXPECT_EQ(Said(closed), Said(without)) << c.what;
    EXPECT_EQ(Panel(closed), Panel(without)) << c.what;
    EXPECT_TRUE(closed.frame == without.frame) << c.what << ": the box left a trace";
  }
}

// One script through every mode, as the Windows runner is compared with this one: each help
// in turn, and a key that closes it without doing anything else.
TEST(EndToEnd, EveryModeInOneRunShowsItsHelpInTurn) {
  const Replayed run = Replay("help_every_mode.keys");
  EXPECT_EQ(run.status, 0);
  std::vector<std::string> titles;
  for (const LogLine& entry : run.log) {
    if (!entry.clear && !entry.title && entry.x == 16 && entry.y == 12) {
      titles.push_back(entry.text);
    }
  }
  EXPECT_EQ(titles, (std::vector<std::string>{
                        "Hilfe: Geländeansicht, Welt", "Hilfe: Objekt-Editor, Welt",
                        "Hilfe: politische Ansicht, Welt", "Farben der Besitzer, Welt",
                        "Hilfe: Copy-Mode, Master -> Nordmark",
                        "Hilfe: Geländeansicht, Karte von Nordmark"}));
  // The keys that closed the helps did nothing: the last step is still the Objekt made before
  // them, no "*", no copy.
  EXPECT_EQ(Line7(run).back(), "Rückgängig: Neues Objekt auf U12 (im Master)");
}

// F2 is the political view's alone; its colours name every player's owner number, with the
// colour the map gives it, and every other owner of a field of the map.
TEST(EndToEnd, F2ShowsTheOwnersRealmsAndColoursOfThePoliticalView) {
  const fs::path dir = FreshGameDir("help-demo");
  ASSERT_EQ(ReplayExample("demo.keys", "help-demo").status, 0);
  // U12 of the world is given owner 7, which no player has.
  const Replayed run = ReplayKeys("L47<Ret>p<Right><F2>", "help-demo");
  const std::vector<std::string> box = BoxShown(run);
  EXPECT_EQ(box, (std::vector<std::string>{"Farben der Besitzer, Welt", "Wasser, Terra Inkognita",
                                           "  0 herrenlos", "  1 Nordmark (Anna)",
                                           "  2 Ostmark (Bert)", "  3 Südmark (Carla)",
                                           "  4 Piraten (Klaus)", "  7 kein Reich"}));
  // Two columns, four and three; each swatch in the colour of its owner on the map.
  const auto swatch = [&run](int column, int line) {
    const int x = 16 + column * 312 + 8;
    const int y = 28 + 10 * line + 4;
    return static_cast<int>(run.frame[static_cast<std::size_t>(y * kScreenWidth + x)]);
  };
  EXPECT_EQ((std::vector<int>{swatch(0, 0), swatch(0, 1), swatch(0, 2), swatch(0, 3), swatch(1, 0),
                              swatch(1, 1), swatch(1, 2)}),
            (std::vector<int>{0, 15, 1, 2, 3, 4, 7}));
  EXPECT_EQ(CellColour(run, 21, 12), 7);  // U12 on the map below, in owner 7's colour

  // In the terrain view F2 shows nothing.
  EXPECT_TRUE(BoxShown(ReplayKeys("L<F2>", "help-demo")).empty());
}

TEST(EndToEnd, TheEmptyStartSaysHowToBegin) {
  const Replayed run = Replay("startup.keys");
  EXPECT_TRUE(Drawn(run, 5, 469, "L lädt das Spiel im Ordner, F1 zeigt alle Tasten"));
}

// The title names the map on screen and the active player: the player's own map with its
// player, another map with the active player beside it, as "?" changes it.
TEST(EndToEnd, TheTitleNamesTheMapShownAndTheActivePlayer) {
  FreshGameDir("title");
  ASSERT_EQ(ReplayExample("demo.keys", "title").status, 0);
  const Replayed run = ReplayKeys("L?1<Ret>s?2<Ret><Esc>x", "title");
  EXPECT_EQ(Titles(run), (std::vector<std::string>{
                             "spielleiter – e2e-title – Karte: Welt",
                             "spielleiter – e2e-title – Karte: Welt, aktiver Spieler: Nordmark "
                             "(Anna)",
                             "spielleiter – e2e-title – Karte: Nordmark (Anna)",
                             "spielleiter – e2e-title – Karte: Nordmark (Anna), aktiver Spieler: "
                             "Ostmark (Bert)",
                             "spielleiter – e2e-title – Karte: Welt, aktiver Spieler: Ostmark "
                             "(Bert)"}));
  // With something unsaved, the title says both.
  FreshGameDir("title-unsaved");
  EXPECT_EQ(Titles(ReplayKeys(kAnna, "title-unsaved")).back(),
            "spielleiter – e2e-title-unsaved – Karte: Welt – nicht gespeichert: Welt");
}

// "/" ignores the case of the umlauts both ways, as of the letters A to Z: a name found by the
// text in the other case, and never by another letter; "ß" has no capital and stays itself.
TEST(EndToEnd, TheSearchFoldsTheUmlautsInBothCases) {
  const struct {
    const char* name;
    const char* typed;
    bool found;
  } cases[] = {
      {"Bär", "BÄR", true},      {"BÄR", "bär", true},     {"Föhn", "FÖHN", true},
      {"FÖHN", "föhn", true},    {"Mühle", "MÜHLE", true}, {"MÜHLE", "mühle", true},
      {"Fluß", "FLUß", true},    {"Fluß", "fluss", false}, {"Fluss", "fluß", false},
      {"Bär", "bar", false},     {"Bar", "BÄR", false},    {"Föhn", "fohn", false},
      {"Mühle", "MUHLE", false}, {"Öl", "ÖL", true},       {"Übel", "üBEL", true},
  };
  for (const auto& c : cases) {
    const Replayed run =
        InFreshGame("help-find", std::string("1") + c.name + "<Ret>/" + c.typed + "<Ret>");
    const std::string said = c.found ? std::string("Treffer 1 von 1: ") + c.name
                                     : std::string("Nichts gefunden: ") + c.typed;
    ASSERT_FALSE(Line7(run).empty()) << c.name;
    EXPECT_EQ(Line7(run).back(), said) << c.name << " / " << c.typed;
  }
}

}  // namespace
}  // namespace sl
