// Random sessions of the workbench, of a random number of pieces and killed with SIGKILL after
// the last: the next start with "J" gives back what the run had made, the world and every
// player's map byte for byte. The pieces are drawn from a vocabulary that together reaches
// every kind of step; each goes from the Master's terrain view back to it, where the saves
// after the cut mean the same in the run that went on and in the one started again.
// SPIELLEITER_TEST_SESSIONS runs more sessions, SPIELLEITER_TEST_SEED others; a failure names
// the seed and every key.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "support/replay.h"
#include "support/system.h"

namespace sl {
namespace {

using namespace test;  // NOLINT: the runs and their helpers

// Numbers drawn from a seed, the same on every system: the engine's output is fixed by the
// language, and no distribution of the library comes in between.
struct Draw {
  std::mt19937 engine;
  int below(int n) { return static_cast<int>(engine() % static_cast<std::uint32_t>(n)); }
  int between(int low, int high) { return low + below(high - low + 1); }
  bool percent(int p) { return below(100) < p; }
  template <typename T>
  T of(std::initializer_list<T> items) {
    return items.begin()[below(static_cast<int>(items.size()))];
  }
};

struct Cell {
  int x = 0;
  int y = 0;
};

// What the pieces know of the game while a session is drawn.
struct Game {
  Draw draw;
  int players = 0;         // at most this many in the player list
  int realms = 0;          // realms made so far: each new one is named apart from all others
  std::vector<Cell> busy;  // fields that hold Objekte
  // Whether populations may be drawn: not after a restart, whose random source starts anew
  // where the run that went on has drawn from its own.
  bool seeding = true;
};

// The fields of the demo game that hold Objekte: the capitals, towns, troops and the ship.
const std::vector<Cell> kDemoBusy = {{17, 10}, {18, 13}, {21, 16}, {23, 11},
                                     {24, 15}, {25, 8},  {26, 11}, {28, 12}};

std::string N(int n) {
  return std::to_string(n);
}

std::string GoTo(Cell c) {
  return "G" + N(c.x) + "," + N(c.y) + "<Ret>";
}

bool Inner(Cell c) {
  return c.x > 1 && c.x < 43 && c.y > 1 && c.y < 25;
}

// A field to work on, mostly one that holds Objekte; inner ones have all six neighbours.
Cell SomeField(Game& g, bool inner) {
  Draw& d = g.draw;
  if (!g.busy.empty() && d.percent(70)) {
    const Cell c = g.busy[static_cast<std::size_t>(d.below(static_cast<int>(g.busy.size())))];
    if (!inner || Inner(c)) return c;
  }
  const int margin = inner ? 1 : 0;
  return {d.between(1 + margin, 43 - margin), d.between(1 + margin, 25 - margin)};
}

std::string Arrows(Draw& d, int most) {
  std::string keys;
  for (int i = d.between(0, most); i > 0; --i) {
    keys += d.of({"<Up>", "<Down>", "<Left>", "<Right>"});
  }
  return keys;
}

// One command of the object editor that leaves it where it was, on a field or in the child
// editor alike: a name, a number, an ID or a new Objekt (each with its whole dialogue).
std::string EditorCommand(Game& g, Cell at) {
  Draw& d = g.draw;
  switch (d.below(5)) {
    case 0:
      return std::string("1") +
             d.of({"Altdorf<Ret>", "Neu Ort<Ret>", "<Esc>", "7<Ret>", "-3<Ret>", "007<Ret>",
                   "0<Ret>", "12a<Ret>", "<Ret>", "Ein sehr langer Name<Ret>", "Furt<BS><BS>x<Ret>",
                   "0Objekt<Ret>"});
    case 1:
      switch (d.below(4)) {
        case 0:
          return "4" + std::string(d.of({"0", "1", "2", "3", "4", "300", "<Esc>"})) + "<Ret>";
        case 1:
          return "5" + N(d.percent(90) ? d.between(0, 16) : 32767) + "<Ret>";
        case 2:
          return "6" + N(d.percent(20) ? 0 : d.between(1, 30000)) + "<Ret>";
        default:
          return "7" + N(d.between(0, 9999)) + "<BS>" + N(d.between(0, 9)) + "<Ret>";
      }
    case 2:
      return "8" +
             std::string(d.of({"1<Ret>Magie<Ret>", "2<Ret>Zwoelfzeichen<Ret>", "1<Ret><Ret>",
                               "2<Ret><Esc>", "3<Ret>", "<Esc>"})) +
             "<Ret>";
    default: {
      g.busy.push_back(at);
      switch (d.below(8)) {
        case 1:
          return "91<Ret>" + N(d.between(0, 7)) + "<Ret>";
        case 2:
          return "92<Ret>" + N(d.between(1, 14)) + "<Ret>";
        case 4:
          return "94<Ret>" + N(d.between(0, 37)) + "<Ret>";
        case 0:
          return "9<Esc>";
        default:  // money, camouflage, a thing of the game master's, nothing
          return "9" + std::string(d.of({"3", "5", "6", "7"})) + "<Ret>";
      }
    }
  }
}

std::string EditorCommands(Game& g, Cell at, int least, int most) {
  std::string keys;
  for (int i = g.draw.between(least, most); i > 0; --i) keys += EditorCommand(g, at);
  return keys;
}

// "3" with a child's number, once or twice nested; how many levels it meant to open. A number
// beyond the children opens nothing: the keys after it then act one level higher, and every
// command here is complete there as well, so the Return that closes a level is one too many at
// the most, and a Return more in the view does nothing.
std::string OpenChild(Game& g, int& levels) {
  Draw& d = g.draw;
  levels = d.percent(30) ? 2 : 1;
  std::string keys = "3" + N(d.between(0, 4)) + "<Ret>";
  if (levels == 2) keys += "3" + N(d.between(0, 3)) + "<Ret>";
  return keys;
}

std::string CloseLevels(int levels) {
  std::string keys;
  for (int i = 0; i < levels; ++i) keys += "<Ret>";
  return keys;
}

// The pieces of a map view, in whichever view the keys before them entered.
std::string FieldPiece(Game& g) {
  Draw& d = g.draw;
  switch (d.below(g.seeding ? 7 : 6)) {
    case 0: {  // terrain
      std::string keys = GoTo(SomeField(g, false)) + Arrows(d, 3);
      for (int i = d.between(1, 3); i > 0; --i) keys += "*";
      return keys;
    }
    case 1: {  // the field itself
      const Cell c = SomeField(g, false);
      return GoTo(c) + EditorCommands(g, c, 1, 2);
    }
    case 2: {  // a child, or a child's child
      const Cell c = SomeField(g, false);
      int levels = 0;
      const std::string open = OpenChild(g, levels);
      return GoTo(c) + open + EditorCommands(g, c, 1, 3) + CloseLevels(levels);
    }
    case 3: {  // a child moved to a neighbour: from an inner field, where every move succeeds
      const Cell c = SomeField(g, true);
      int levels = 0;
      const std::string open = OpenChild(g, levels);
      return GoTo(c) + open + "2" + N(d.between(0, 6)) + "<Ret>" + EditorCommands(g, c, 0, 1) +
             CloseLevels(levels);
    }
    case 4: {  // a child destroyed: its level closes with it
      const Cell c = SomeField(g, false);
      int levels = 0;
      const std::string open = OpenChild(g, levels);
      return GoTo(c) + open + EditorCommands(g, c, 0, 1) + "@<Ret>" + CloseLevels(levels - 1);
    }
    case 5:  // a field is neither moved nor destroyed
      return GoTo(SomeField(g, false)) + d.of({"2<Ret>", "@<Ret>"});
    default:  // populations drawn where there are none
      return (d.percent(70) ? GoTo(SomeField(g, false)) + "60<Ret>" : std::string()) + "&";
  }
}

std::string UndoRedo(Draw& d) {
  std::string keys;
  for (int i = d.between(1, 4); i > 0; --i) keys += d.percent(65) ? "<Undo>" : "<Redo>";
  return keys;
}

std::string MaybeChoose(Game& g) {
  return g.draw.percent(50) ? "?" + N(g.draw.between(1, g.players + 1)) + "<Ret>" : "";
}

// The copy mode's keys: cursor moves, copies with and without the view around, a step taken
// back. Without an active player the mode is not entered, and its message waits for a Return:
// the keys after that one act in the terrain view, where none of them makes a step but
// <Undo>.
std::string CopyBody(Game& g, int least) {
  Draw& d = g.draw;
  std::string keys;
  for (int i = d.between(least, 3); i > 0; --i) {
    keys += d.percent(30) ? GoTo(SomeField(g, false)) : Arrows(d, 5);
    keys += d.percent(10) ? "<Undo>" : d.of({"<Ret>", "<Ret>", "F"});
  }
  return keys;
}

// A piece of the session: what it is for, and its keys.
struct Piece {
  std::string what;
  std::string keys;
};

// Every piece starts and ends in the Master's terrain view with nothing asked. A piece that
// leaves for the player's view comes back with Esc and a key other than J, which starts the
// mode loop over in the Master's terrain view whatever a step taken back did to the view.
Piece SomePiece(Game& g) {
  Draw& d = g.draw;
  const int roll = d.below(100);
  if (roll < 36) return {"edit", FieldPiece(g)};
  if (roll < 46) {
    const bool fromPlayerView = d.percent(25);
    return {"copy", MaybeChoose(g) + (fromPlayerView ? "S" : "") + "C" + CopyBody(g, 1) + "T<Ret>" +
                        (fromPlayerView ? "<Esc><Esc>" : "")};
  }
  if (roll < 50) return {"reveal all", MaybeChoose(g) + "CA" + CopyBody(g, 0) + "T<Ret>"};
  if (roll < 54) return {"load world", "L<Ret>"};
  if (roll < 58) return {"load player map", MaybeChoose(g) + "SL<Ret><Esc><Esc>"};
  if (roll < 63) {
    if (d.percent(15)) return {"no new player", d.of({"$<Ret>", "$Niemand<Ret><Esc>"})};
    ++g.players;
    ++g.realms;
    return {"new player", "$Spieler" + N(g.realms) + "<Ret>Land" + N(g.realms) + "<Ret>"};
  }
  if (roll < 68) {
    return {"choose player",
            d.percent(85) ? "?" + N(d.between(0, g.players + 1)) + "<Ret>" : std::string("?<Esc>")};
  }
  if (roll < 80) return {"undo/redo", UndoRedo(d)};
  // A file that was not loaded is replaced with J; a save refused (an Objekt named like the
  // closing record cannot be written) waits for the Return after it.
  if (roll < 84) return {"save world", "\\J<Ret>"};
  if (roll < 88) return {"save player map", MaybeChoose(g) + "S\\J<Ret><Esc><Esc>"};
  if (roll < 95) {
    return {"player view", MaybeChoose(g) + "S" + FieldPiece(g) +
                               (d.percent(40) ? UndoRedo(d) : "") + "<Esc><Esc>"};
  }
  if (roll < 98) {
    return {"political view", "P" + FieldPiece(g) + (d.percent(30) ? UndoRedo(d) : "") + "T"};
  }
  return {"mode loop again", d.of({"<Esc>j", "<Esc><Esc>"})};
}

// How the game folder of a session starts.
enum class Start { Empty, Demo, EditedDemo };

struct Session {
  std::uint32_t seed = 0;
  Start start = Start::Demo;
  std::string startKeys;  // for an edited demo game: the edits and their save
  // The session's keys, in the pieces after which it is cut, in runs: each run killed after
  // its last piece, the next one started with "J".
  std::vector<std::vector<Piece>> runs;
  int players = 0;
  // The history's budget in MiB for every run of the session, "" for the default: with a small
  // one the steps leave the history, a load is asked about, and taking back stops early.
  std::string undoMib;
};

Session DrawSession(std::uint32_t seed) {
  Session session;
  session.seed = seed;
  Game g;
  g.draw.engine.seed(seed);
  session.undoMib = g.draw.of({"", "", "", "", "", "", "0", "1"});
  const int start = g.draw.below(100);
  session.start = start < 15 ? Start::Empty : start < 50 ? Start::Demo : Start::EditedDemo;
  if (session.start != Start::Empty) {
    g.players = 4;
    g.busy = kDemoBusy;
  }
  if (session.start == Start::EditedDemo) {
    session.startKeys = "L<Ret>";
    for (int i = g.draw.between(2, 6); i > 0; --i) {
      Piece piece = SomePiece(g);
      if (piece.what == "undo/redo") continue;
      session.startKeys += piece.keys;
    }
    session.startKeys += SaveEverythingKeys(g.players);
  }
  std::vector<Piece>& first = session.runs.emplace_back();
  if (session.start != Start::Empty && g.draw.percent(90)) {
    first.push_back({"load world", "L<Ret>"});
  }
  for (int i = g.draw.between(1, 14); i > 0; --i) first.push_back(SomePiece(g));
  g.seeding = false;
  for (int more = g.draw.of({0, 0, 0, 0, 0, 1, 1, 2}); more > 0; --more) {
    std::vector<Piece>& run = session.runs.emplace_back();
    for (int i = g.draw.between(1, 8); i > 0; --i) run.push_back(SomePiece(g));
  }
  session.players = g.players;
  return session;
}

std::string Keys(const std::vector<Piece>& pieces) {
  std::string keys;
  for (const Piece& piece : pieces) keys += piece.keys;
  return keys;
}

// The session as far as it was run: its runs up to the one given.
std::string Described(const Session& session, std::size_t runs) {
  std::string text = "seed " + N(static_cast<int>(session.seed)) +
                     " (SPIELLEITER_TEST_SEED=" + N(static_cast<int>(session.seed)) +
                     " SPIELLEITER_TEST_SESSIONS=1 runs this session alone)\n";
  if (!session.undoMib.empty()) {
    text += "every run with SPIELLEITER_UNDO_MIB=" + session.undoMib + "\n";
  }
  text += "start: ";
  switch (session.start) {
    case Start::Empty:
      text += "an empty folder\n";
      break;
    case Start::Demo:
      text += "the demo game\n";
      break;
    case Start::EditedDemo:
      text += "the demo game, then the keys " + session.startKeys + "\n";
      break;
  }
  for (std::size_t run = 0; run < runs; ++run) {
    text += run == 0 ? "the session, killed after its last piece:\n"
                     : "started again with J, then, killed after its last piece:\n";
    for (const Piece& piece : session.runs[run]) {
      text += "  " + piece.what + ": " + piece.keys + "\n";
    }
  }
  text += "then started again with J" + SaveEverythingKeys(session.players) + "\n";
  return text;
}

// Typed after a session's keys in the run that saves: the search prompt marks in the text
// log where the session ended, and Esc leaves it without a search.
constexpr const char* kEndOfSession = "/<Esc>";

// The titles a run's text log holds, the last before the search prompt of kEndOfSession and the
// last of all: what was unsaved when the session ended, and after the saves.
struct Titles {
  bool ended = false;  // the search prompt was seen: the session ended in a map view
  std::string atEnd;
  std::string afterSaves;
};

Titles TitlesOf(const fs::path& textLog) {
  std::ifstream log(textLog);
  Titles titles;
  for (std::string line; std::getline(log, line);) {
    if (line.rfind("title\t", 0) == 0) {
      titles.afterSaves = line.substr(6);
      if (!titles.ended) titles.atEnd = titles.afterSaves;
    }
    titles.ended = titles.ended || line.ends_with("\tSuche>");
  }
  return titles;
}

std::uint32_t FromEnvironment(const char* name, std::uint32_t otherwise) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return otherwise;
  return static_cast<std::uint32_t>(std::strtoul(value, nullptr, 10));
}

// The history's budget for the runs of a session, and the default again after it.
struct UndoBudget {
  explicit UndoBudget(const std::string& mib) {
    SetEnvironment("SPIELLEITER_UNDO_MIB", mib.empty() ? nullptr : mib.c_str());
  }
  ~UndoBudget() { SetEnvironment("SPIELLEITER_UNDO_MIB", nullptr); }
  UndoBudget(const UndoBudget&) = delete;
  UndoBudget& operator=(const UndoBudget&) = delete;
};

bool SaysUnsaved(const std::string& title) {
  return title.find(" – nicht gespeichert: ") != std::string::npos;
}

// The run killed after a session and started again with "J", then saving everything, leaves
// the files that the same session saving at once leaves: file by file, and with the same
// things said to be unsaved in the end. A session killed with nothing unsaved is not offered
// (its files hold it all), and only then. Some sessions go on after "J" and are killed again.
TEST(JournalProperty, RandomSessionsKilledAtTheEndComeBackWhole) {
  const std::uint32_t sessions = FromEnvironment("SPIELLEITER_TEST_SESSIONS", 16);
  const std::uint32_t firstSeed = FromEnvironment("SPIELLEITER_TEST_SEED", 1);
  const fs::path demo = FreshGameDir("property-demo");
  ASSERT_EQ(ReplayExample("demo.keys", "property-demo").status, 0);
  // The same folder name for both runs, so that their titles can be compared as they are.
  const fs::path root = GameDir("property");
  const fs::path start = root / "start" / "spiel";
  const fs::path made = root / "made" / "spiel";
  const fs::path killed = root / "killed" / "spiel";
  std::uint32_t givenBack = 0;
  for (std::uint32_t i = 0; i < sessions; ++i) {
    const Session session = DrawSession(firstSeed + i);
    const UndoBudget budget(session.undoMib);
    CopyGame(session.start == Start::Empty ? fs::path() : demo, start);
    if (session.start == Start::EditedDemo) {
      ASSERT_EQ(ReplayKeys(start, session.startKeys, AtEnd::Stop), 0) << Described(session, 0);
    }
    // Killed after each run; a run that ends with nothing unsaved leaves nothing to go on with.
    CopyGame(start, killed);
    std::string keys;
    std::size_t runs = 0;
    bool offered = true;
    while (offered && runs < session.runs.size()) {
      const std::string run = Keys(session.runs[runs]);
      ASSERT_EQ(ReplayKeys(killed, (runs == 0 ? "" : "J") + run, AtEnd::Kill), 128 + SIGKILL)
          << Described(session, runs + 1);
      keys += run;
      ++runs;
      offered = JournalOffersWork(killed);
    }
    const std::string said = Described(session, runs);
    const std::string save = SaveEverythingKeys(session.players);
    CopyGame(start, made);
    keys += kEndOfSession;
    ASSERT_EQ(ReplayKeys(made, keys + save, AtEnd::Stop, root / "made.tsv"), 0) << said;
    const Titles madeTitles = TitlesOf(root / "made.tsv");
    ASSERT_TRUE(madeTitles.ended) << said << "the keys did not end in a map view";
    if (offered != SaysUnsaved(madeTitles.atEnd)) {
      ADD_FAILURE() << said << "the journal " << (offered ? "offers" : "does not offer")
                    << " the session, which ended as: " << madeTitles.atEnd;
      return;  // the folders stay as they are, to be looked at
    }
    if (!offered) continue;
    ++givenBack;
    ASSERT_EQ(ReplayKeys(killed, "J" + save, AtEnd::Stop, root / "killed.tsv"), 0) << said;
    const std::string differ = GameFilesDiffer(GameFiles(killed), GameFiles(made));
    const std::string title = TitlesOf(root / "killed.tsv").afterSaves;
    if (!differ.empty() || title != madeTitles.afterSaves) {
      ADD_FAILURE() << said << differ << "title after the restart: " << title
                    << "\ntitle of the run that saved: " << madeTitles.afterSaves
                    << "\nthe folders: " << made << ", " << killed;
      return;
    }
  }
  std::printf("%u sessions from seed %u, %u of them given back, the others ended saved\n", sessions,
              firstSeed, givenBack);
}

}  // namespace
}  // namespace sl
