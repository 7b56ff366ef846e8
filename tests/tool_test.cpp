// spielleiter-tool on game folders that the headless runner builds: its reports against the
// files the workbench writes for the same world, its pictures against the workbench's screen,
// its dumps as golden files, its tallies against Statisti.txt, its diff against the realm's own
// map, its check on damaged map files and journals, its changes since a turn as golden files,
// and its command line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/font.h"
#include "platform/headless/headless.h"
#include "platform/text.h"
#include "rules/catalogues.h"
#include "storage/map_file.h"
#include "support/golden.h"
#include "support/world_builder.h"
#include "turns/turns.h"
#include "version.h"
#include "world/spielfeld.h"

namespace sl {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kRecord = 286;

struct Ran {
  int status = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string Quoted(const std::string& arg) {
  std::string quoted = "'";
  for (const char c : arg) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// The folders of each test lie apart from every other test's, so that tests may run side by
// side.
fs::path TestRoot() {
  const auto* test = testing::UnitTest::GetInstance()->current_test_info();
  return fs::path(testing::TempDir()) / "tool" /
         (std::string(test->test_suite_name()) + "." + test->name());
}

// Where the programs' own output goes, apart from every game folder.
fs::path RunsDir() {
  const fs::path runs = TestRoot() / "runs";
  fs::create_directories(runs);
  return runs;
}

Ran Execute(const std::string& program, const std::vector<std::string>& args) {
  const fs::path out = RunsDir() / "out.txt";
  const fs::path err = RunsDir() / "err.txt";
  std::string command = program;
  for (const std::string& arg : args) command += " " + Quoted(arg);
  command += " >" + Quoted(out.string()) + " 2>" + Quoted(err.string());
  const int raw = std::system(command.c_str());
  Ran ran;
  ran.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  ran.out = ReadBytes(out);
  ran.err = ReadBytes(err);
  return ran;
}

Ran Tool(const std::vector<std::string>& args) {
  return Execute(SPIELLEITER_TOOL, args);
}

// The workbench on a game folder with the keys of a script file.
Ran Replay(const fs::path& dir, const fs::path& keys, const std::string& screenshot = "") {
  std::vector<std::string> args = {"--dir", dir.string(), "--keys", keys.string()};
  if (!screenshot.empty()) args.insert(args.end(), {"--screenshot", screenshot});
  return Execute(SPIELLEITER_REPLAY, args);
}

// The workbench with keys given here.
Ran ReplayKeys(const fs::path& dir, const std::string& keys, const std::string& screenshot = "") {
  const fs::path file = RunsDir() / "keys.txt";
  WriteBytes(file, keys);
  return Replay(dir, file, screenshot);
}

fs::path Script(const std::string& name) {
  return fs::path(SPIELLEITER_TEST_SOURCE_DIR) / "e2e" / name;
}

fs::path FreshDir(const std::string& name) {
  const fs::path dir = TestRoot() / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// A game folder built once by a key script, for every test that needs it.
fs::path Built(const std::string& name, const fs::path& keys) {
  const fs::path dir = FreshDir("built-" + name);
  const Ran ran = Replay(dir, keys);
  EXPECT_EQ(ran.status, 0) << keys << ": " << ran.err;
  EXPECT_TRUE(fs::exists(dir / "QAMObjek.dat")) << keys;
  return dir;
}

// Four realms, one of them the pirates: owned fields with settlements,
// troops inside troops, money, trade cards, a thing counted as a mine, ships on water, a field
// under a camouflage. Saved; then Nordreich is shown R10 alone and S11 with its surroundings,
// and Südland S10 with its surroundings, each saved in the realm's own map.
const fs::path& World() {
  static const fs::path dir = Built("world", Script("tool_world.keys"));
  return dir;
}

// A copy of a built game folder, to run a command in.
fs::path CopyOf(const fs::path& game, const std::string& name) {
  const fs::path dir = FreshDir(name);
  for (const auto& entry : fs::directory_iterator(game)) {
    fs::copy(entry.path(), dir / entry.path().filename());
  }
  return dir;
}

std::set<std::string> FileNames(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

// The keys that write every player's report and then the statistics, after loading the game.
std::string ReportKeys(int players) {
  std::string keys = "L";
  for (int n = 1; n <= players; ++n) keys += "?" + std::to_string(n) + "<Ret>!";
  return keys + "R<Ret><Ret>";
}

// The reports the workbench writes for a game and the ones the tool writes for a copy of it:
// the same files, byte for byte, and nothing else; the tool names each, in the order written.
void ExpectSameReports(const fs::path& game, int players, const std::vector<std::string>& reports) {
  const fs::path bench = CopyOf(game, "reports-bench");
  const fs::path tool = CopyOf(game, "reports-tool");
  ASSERT_EQ(ReplayKeys(bench, ReportKeys(players)).status, 0);
  const Ran ran = Tool({"reports", "--dir", tool.string()});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.err, "");
  std::string said;
  for (const std::string& name : reports) said += "geschrieben: " + name + "\n";
  EXPECT_EQ(ran.out, said);

  std::set<std::string> written = FileNames(tool);
  for (const std::string& name : FileNames(game)) written.erase(name);
  EXPECT_EQ(written, std::set<std::string>(reports.begin(), reports.end()));
  EXPECT_EQ(FileNames(tool), FileNames(bench));
  for (const std::string& name : reports) {
    EXPECT_EQ(ReadBytes(tool / name), ReadBytes(bench / name)) << name;
  }
}

TEST(ToolReports, EqualTheWorkbenchsFilesByteForByte) {
  ExpectSameReports(World(), 4,
                    {"Nordreich.TXT", "Südland.TXT", "Piraten.TXT", "Ostmark.TXT", "Statisti.txt"});
}

TEST(ToolReports, EqualTheWorkbenchsFilesOnTheDemoGame) {
  const fs::path demo =
      Built("demo", fs::path(SPIELLEITER_TEST_SOURCE_DIR) / ".." / "examples" / "demo.keys");
  ExpectSameReports(demo, 4,
                    {"Nordmark.TXT", "Ostmark.TXT", "Südmark.TXT", "Piraten.TXT", "Statisti.txt"});
}

TEST(ToolReports, AReportThatCannotBeWrittenIsNamedAndTheOthersAreWritten) {
  const fs::path game = CopyOf(World(), "reports-blocked");
  fs::create_directory(game / "Südland.TXT");  // no file can take the report's place
  const Ran ran = Tool({"reports", "--dir", game.string()});
  EXPECT_EQ(ran.status, 5);
  EXPECT_EQ(ran.out,
            "geschrieben: Nordreich.TXT\ngeschrieben: Piraten.TXT\ngeschrieben: Ostmark.TXT\n"
            "geschrieben: Statisti.txt\n");
  EXPECT_EQ(ran.err,
            "spielleiter-tool: Südland.TXT nicht geschrieben: ist ein Ordner (Fehler 5)\n");
  EXPECT_TRUE(fs::is_directory(game / "Südland.TXT"));
}

// The text of a copy in UTF-8 back in code page 437, after its byte order mark.
std::string Cp437Of(const std::string& copy) {
  EXPECT_EQ(copy.substr(0, 3), "\xEF\xBB\xBF");
  return Cp437FromUtf8(copy.substr(3)).value_or("not UTF-8 of code page 437");
}

// reports --utf8 writes the same set into another folder: every <Reich>.txt the report file's
// text byte for byte, Statisti.txt with plain CR LF where the game folder's has CR CR LF, each
// in UTF-8 after a byte order mark; the game folder stays as it was, and a workbench holding it
// is no hindrance. publish writes the same text copies beside the pages.
TEST(ToolReports, Utf8CopiesAreTheReportsTextInAnotherFolder) {
  const fs::path demo =
      Built("demo", fs::path(SPIELLEITER_TEST_SOURCE_DIR) / ".." / "examples" / "demo.keys");
  const fs::path reports = CopyOf(demo, "reports");
  ASSERT_EQ(Tool({"reports", "--dir", reports.string()}).status, 0);
  const fs::path game = CopyOf(demo, "game");
  const fs::path out = TestRoot() / "utf8";  // made by the tool

  const int held = ::open(game.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  const Ran ran = Tool({"reports", "--dir", game.string(), "--utf8", out.string()});
  ::close(held);
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.err, "");
  const std::vector<std::string> realms = {"Nordmark", "Ostmark", "Südmark", "Piraten"};
  std::string said;
  for (const std::string& realm : realms)
    said += "geschrieben: " + (out / (realm + ".txt")).string() + "\n";
  EXPECT_EQ(ran.out, said + "geschrieben: " + (out / "Statisti.txt").string() + "\n");
  EXPECT_EQ(FileNames(game), FileNames(demo));

  const fs::path pages = TestRoot() / "seiten";
  ASSERT_EQ(Tool({"publish", "--dir", game.string(), pages.string()}).status, 0);
  for (const std::string& realm : realms) {
    SCOPED_TRACE(realm);
    const std::string copy = ReadBytes(out / (realm + ".txt"));
    EXPECT_EQ(Cp437Of(copy), ReadBytes(reports / (realm + ".TXT")));
    EXPECT_EQ(ReadBytes(pages / (realm + ".txt")), copy);
  }
  std::string statistics = Cp437Of(ReadBytes(out / "Statisti.txt"));
  EXPECT_EQ(statistics.find("\r\r"), std::string::npos);
  for (std::size_t at = statistics.find("\r\n"); at != std::string::npos;
       at = statistics.find("\r\n", at + 3)) {
    statistics.insert(at, "\r");
  }
  EXPECT_EQ(statistics, ReadBytes(reports / "Statisti.txt"));
  EXPECT_EQ(ReadBytes(out / "Südmark.txt").substr(0, 29),
            "\xEF\xBB\xBF"
            "Auswertung fuer Südmark\r\n");
}

// A palette PNG read back as indices.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  [[nodiscard]] int at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

bool ReadPicture(const fs::path& path, Picture& picture) {
  return sl::ReadPicture(path.string(), picture.width, picture.height, picture.pixels);
}

// The map area of the screen, which the tool's pictures show.
constexpr int kMapLeft = 13;
constexpr int kMapTop = 15;
constexpr int kMapWidth = 605;
constexpr int kMapHeight = 356;
// Every view starts with the cursor on U12.
constexpr int kCursorColumn = 21;
constexpr int kCursorRow = 12;

bool InCursorCell(int screenX, int screenY) {
  const int off = kCursorColumn % 2 == 0 ? 7 : 0;
  return screenX >= 14 * kCursorColumn - 1 && screenX <= 14 * kCursorColumn + 15 &&
         screenY >= 14 * kCursorRow + off + 1 && screenY <= 14 * kCursorRow + off + 13;
}

// The first pixel where the tool's picture and the map area of the runner's screenshot
// differ, the cursor cell aside; empty when there is none.
std::string FirstDifference(const Picture& picture, const fs::path& screenshot) {
  Frame frame{};
  if (!ReadScreenshot(screenshot.string(), frame)) return "no screenshot";
  if (picture.width != kMapWidth || picture.height != kMapHeight) {
    return "picture of " + std::to_string(picture.width) + " x " + std::to_string(picture.height);
  }
  for (int y = 0; y < kMapHeight; ++y) {
    for (int x = 0; x < kMapWidth; ++x) {
      const int sx = x + kMapLeft;
      const int sy = y + kMapTop;
      if (InCursorCell(sx, sy)) continue;
      const int screen = frame[static_cast<std::size_t>(sy * kScreenWidth + sx)];
      if (picture.at(x, y) != screen) {
        return "screen " + std::to_string(sx) + "," + std::to_string(sy) + ": tool " +
               std::to_string(picture.at(x, y)) + ", workbench " + std::to_string(screen);
      }
    }
  }
  return "";
}

Picture Rendered(const fs::path& game, std::vector<std::string> options, const fs::path& out) {
  std::vector<std::string> args = {"render", "--dir", game.string()};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(out.string());
  const Ran ran = Tool(args);
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.out, "geschrieben: " + out.string() + "\n");
  Picture picture;
  EXPECT_TRUE(ReadPicture(out, picture)) << out;
  return picture;
}

TEST(ToolRender, DrawsEachMapAsTheWorkbenchShowsIt) {
  const fs::path game = CopyOf(World(), "render");
  const fs::path pictures = FreshDir("render-pictures");
  const struct {
    const char* what;
    std::vector<std::string> options;
    const char* keys;  // what brings the same map onto the workbench's screen
  } cases[] = {
      {"the Master's terrain", {}, "L"},
      {"the Master's owners", {"--political"}, "LP"},
      // Nordreich's own map, loaded in the player view of its player.
      {"a realm's terrain", {"--map", "Nordreich"}, "L?1<Ret>SL"},
      {"a realm's owners", {"--map", "Südland", "--political"}, "L?2<Ret>SLP"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path shot = pictures / ("screen" + std::to_string(n) + ".png");
    const fs::path out = pictures / ("tool" + std::to_string(n) + ".png");
    ++n;
    ASSERT_EQ(ReplayKeys(game, c.keys, shot.string()).status, 0);
    EXPECT_EQ(FirstDifference(Rendered(game, c.options, out), shot), "");
  }
}

TEST(ToolRender, ScaleMakesEveryPixelASquare) {
  const fs::path pictures = FreshDir("render-scale");
  for (const bool political : {false, true}) {
    std::vector<std::string> options;
    if (political) options.push_back("--political");
    const Picture small = Rendered(World(), options, pictures / "small.png");
    options.insert(options.end(), {"--scale", "3"});
    const Picture big = Rendered(World(), options, pictures / "big.png");
    ASSERT_EQ(big.width, 3 * kMapWidth);
    ASSERT_EQ(big.height, 3 * kMapHeight);
    int differing = 0;
    for (int y = 0; y < big.height; ++y) {
      for (int x = 0; x < big.width; ++x) differing += big.at(x, y) != small.at(x / 3, y / 3);
    }
    EXPECT_EQ(differing, 0) << (political ? "political" : "terrain");
  }
}

TEST(ToolRender, AllPlayersDrawsEveryRealmThatHasAMapAndNamesTheOthers) {
  const fs::path out = FreshDir("render-all") / "bilder";  // made by the tool
  const Ran ran = Tool({"render", "--dir", World().string(), "--all-players", out.string()});
  EXPECT_EQ(ran.status, 0);
  EXPECT_EQ(FileNames(out), (std::set<std::string>{"Nordreich.png", "Südland.png"}));
  EXPECT_EQ(ran.out, "geschrieben: " + (out / "Nordreich.png").string() +
                         "\ngeschrieben: " + (out / "Südland.png").string() + "\n");
  EXPECT_EQ(ran.err,
            "spielleiter-tool: kein Bild für Piraten: Piraten.dat nicht geladen: Datei nicht "
            "gefunden (Fehler 2)\n"
            "spielleiter-tool: kein Bild für Ostmark: Ostmark.dat nicht geladen: Datei "
            "nicht gefunden (Fehler 2)\n");
  // Each picture is the one of that realm's map alone.
  for (const char* realm : {"Nordreich", "Südland"}) {
    const fs::path single = out.parent_path() / "single.png";
    Rendered(World(), {"--map", realm}, single);
    EXPECT_EQ(ReadBytes(out / (std::string(realm) + ".png")), ReadBytes(single)) << realm;
  }
}

// The demo game, built once by its key script.
const fs::path& Demo() {
  static const fs::path dir =
      Built("demo", fs::path(SPIELLEITER_TEST_SOURCE_DIR) / ".." / "examples" / "demo.keys");
  return dir;
}

// The part of a map file that its cropped picture shows: the fields it knows and one more.
FieldRange KnownPart(const fs::path& game, const std::string& base) {
  SetDataDirectory(game.string());
  const auto world = std::make_unique<sl::World>();
  ResetWorld(*world);
  EXPECT_TRUE(LoadMap(*world, base, world->Master).ok()) << base;
  return KnownFields(world->Master, 1);
}

// The screen's rectangle of the cells of a range (at least two columns): a cell spans x
// 14c - 1 to 14c + 15, and y 14r + 1 to 14r + 13, 7 lower in even columns.
struct Box {
  int left = 0, top = 0, width = 0, height = 0;
};
Box CellsOf(const FieldRange& range) {
  const int left = 14 * range.firstColumn - 1;
  const int top = 14 * range.firstRow + 1;
  return {left, top, 14 * (range.lastColumn + 1) + 1 - left + 1,
          14 * range.lastRow + 7 + 13 - top + 1};
}

// Whether the picture holds the other one with its top left corner at (x, y).
bool Holds(const Picture& big, const Picture& part, int x, int y) {
  if (x < 0 || y < 0 || x + part.width > big.width || y + part.height > big.height) return false;
  for (int py = 0; py < part.height; ++py) {
    for (int px = 0; px < part.width; ++px) {
      if (big.at(x + px, y + py) != part.at(px, py)) return false;
    }
  }
  return true;
}

TEST(ToolRender, LabelsLegendAndCropOnTheDemoGameAsTheirReferences) {
  const fs::path pictures = FreshDir("render-demo");
  Rendered(Demo(), {"--labels", "--legend", "--crop"}, pictures / "demo.png");
  test::ExpectGoldenPicture("render_demo.png", (pictures / "demo.png").string());
  // With the owners' colours, the scale and a picture for every realm too.
  const Ran ran = Tool({"render", "--dir", Demo().string(), "--labels", "--legend", "--crop",
                        "--political", "--scale", "2", "--all-players", pictures.string()});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.out, "geschrieben: " + (pictures / "Nordmark.png").string() + "\n");
  test::ExpectGoldenPicture("render_demo_Nordmark_political.png",
                            (pictures / "Nordmark.png").string());
}

TEST(ToolRender, ACroppedPictureIsTheMatchingPartOfTheWholeOne) {
  const fs::path pictures = FreshDir("render-crop");
  const struct {
    const char* what;
    const fs::path& game;
    std::string base;
    std::vector<std::string> options;
    int scale;
  } cases[] = {
      {"the demo's Master", Demo(), "QAMObjek", {}, 1},
      {"the demo's owners, scaled", Demo(), "QAMObjek", {"--political", "--scale", "2"}, 2},
      {"a realm's small map", World(), "Nordreich", {"--map", "Nordreich"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Box box = CellsOf(KnownPart(c.game, c.base));
    const Picture whole = Rendered(c.game, c.options, pictures / "whole.png");
    std::vector<std::string> cropping = c.options;
    cropping.emplace_back("--crop");
    const Picture cropped = Rendered(c.game, cropping, pictures / "cropped.png");
    ASSERT_EQ(cropped.width, box.width * c.scale);
    ASSERT_EQ(cropped.height, box.height * c.scale);
    EXPECT_LT(cropped.width, whole.width);
    EXPECT_TRUE(
        Holds(whole, cropped, (box.left - kMapLeft) * c.scale, (box.top - kMapTop) * c.scale));
  }
}

// Whether the text stands at (x, y) in the screen's font, white on black, pixel for pixel.
bool TextAt(const Picture& picture, int x, int y, const std::string& text) {
  if (x < 0 || y < 0 || x + 8 * static_cast<int>(text.size()) > picture.width ||
      y + 8 > picture.height) {
    return false;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto& glyph = kFont8x8[static_cast<std::uint8_t>(text[i])];
    for (int row = 0; row < 8; ++row) {
      for (int col = 0; col < 8; ++col) {
        const int ink = (glyph[static_cast<std::size_t>(row)] >> (7 - col)) & 1;
        if (picture.at(x + 8 * static_cast<int>(i) + col, y + row) != (ink != 0 ? 15 : 0)) {
          return false;
        }
      }
    }
  }
  return true;
}

// The rows y0 to y1 at which the text stands at x.
std::vector<int> RowsWith(const Picture& picture, int x, int y0, int y1, const std::string& text) {
  std::vector<int> rows;
  for (int y = y0; y <= y1; ++y) {
    if (TextAt(picture, x, y, text)) rows.push_back(y);
  }
  return rows;
}

// The labels of a field's column stand above and below the map, centred on the column; those
// of its row left and right of the map, on the row's middle in the column beside them, the left
// one ending close to the map. So the field under both reads as the panel names it (U12).
TEST(ToolRender, LabelsNameTheColumnAndRowOfAFieldWhereTheyAre) {
  const fs::path pictures = FreshDir("render-labels");
  const FieldRange known = KnownPart(Demo(), "QAMObjek");
  const struct {
    const char* what;
    std::vector<std::string> options;
    FieldRange range;
    int column, row;
    const char* columnLabel;
  } cases[] = {
      {"the whole map", {}, FieldRange{}, 21, 12, "U"},
      {"its last column", {}, FieldRange{}, 43, 25, "QQ"},
      {"cropped, with the legend", {"--crop", "--legend"}, known, 21, 12, "U"},
      {"cropped, its first column and row",
       {"--crop", "--political"},
       known,
       known.firstColumn,
       known.firstRow,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> bare = c.options;
    std::erase(bare, "--legend");
    const Picture map = Rendered(Demo(), bare, pictures / "map.png");
    std::vector<std::string> labelled = c.options;
    labelled.emplace_back("--labels");
    const Picture picture = Rendered(Demo(), labelled, pictures / "labelled.png");
    int mapX = -1;
    int mapY = -1;
    for (int y = 0; y <= 40 && mapX < 0; ++y) {
      for (int x = 0; x <= 40 && mapX < 0; ++x) {
        if (Holds(picture, map, x, y)) std::tie(mapX, mapY) = std::pair(x, y);
      }
    }
    ASSERT_GE(mapX, 0) << "the map is not in the labelled picture";
    const Box box = c.range.firstColumn == 1 && c.range.lastColumn == 43
                        ? Box{kMapLeft, kMapTop, kMapWidth, kMapHeight}
                        : CellsOf(c.range);
    std::string columnLabel = c.columnLabel;
    if (columnLabel.empty()) {
      columnLabel = c.column <= 26 ? std::string(1, static_cast<char>('A' + c.column - 1))
                                   : std::string(2, static_cast<char>('A' + c.column - 27));
    }
    const int width = 8 * static_cast<int>(columnLabel.size());
    const int labelX = mapX + 14 * c.column + 7 - box.left - width / 2;
    EXPECT_EQ(RowsWith(picture, labelX, 0, mapY - 8, columnLabel).size(), 1u) << "above";
    EXPECT_EQ(
        RowsWith(picture, labelX, mapY + map.height, mapY + map.height + 20, columnLabel).size(),
        1u)
        << "below";
    const std::string rowLabel = std::to_string(c.row);
    const auto rowY = [&](int column) {
      return mapY + 14 * c.row + (column % 2 == 0 ? 7 : 0) + 7 - box.top - 4;
    };
    const int rowWidth = 8 * static_cast<int>(rowLabel.size());
    EXPECT_TRUE(TextAt(picture, mapX - 3 - rowWidth, rowY(c.range.firstColumn), rowLabel))
        << "left";
    EXPECT_TRUE(TextAt(picture, mapX + map.width + 3, rowY(c.range.lastColumn), rowLabel))
        << "right";
  }
}

TEST(ToolRender, APictureThatCannotBeWrittenIsNamedWithItsReasonAndNumber) {
  const fs::path dir = FreshDir("render-blocked");
  fs::create_directory(dir / "karte.png");  // no file can take the picture's place
  fs::create_directories(dir / "bilder" / "Nordmark.png");
  const std::vector<std::string> parts = {"--labels", "--legend", "--crop"};
  const struct {
    const char* what;
    std::vector<std::string> options;
    fs::path target;
    int status;
    std::string said;
  } cases[] = {
      {"a folder in its place",
       {},
       dir / "karte.png",
       5,
       (dir / "karte.png").string() + " nicht geschrieben: ist ein Ordner (Fehler 5)"},
      {"a folder that is not there",
       {},
       dir / "fehlt" / "karte.png",
       3,
       (dir / "fehlt" / "karte.png").string() +
           " nicht geschrieben: Verzeichnis nicht gefunden (Fehler 3)"},
      {"a realm's picture",
       {"--all-players"},
       dir / "bilder",
       5,
       (dir / "bilder" / "Nordmark.png").string() +
           " nicht geschrieben: ist ein Ordner (Fehler 5)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"render", "--dir", Demo().string()};
    args.insert(args.end(), parts.begin(), parts.end());
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(c.target.string());
    const Ran ran = Tool(args);
    EXPECT_EQ(ran.status, c.status);
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(ran.err, "spielleiter-tool: " + c.said + "\n");
  }
  EXPECT_TRUE(fs::is_directory(dir / "karte.png"));
  EXPECT_EQ(FileNames(dir), (std::set<std::string>{"karte.png", "bilder"}));
}

std::string Label(int column, int row) {
  const std::string letters = column <= 26 ? std::string(1, static_cast<char>('A' + column - 1))
                                           : std::string(2, static_cast<char>('A' + column - 27));
  return letters + std::to_string(row);
}

// The text dump without the fields nobody touched, after checking that the dump lists every
// field in the file's order and each untouched one as the empty field it is.
std::string WithoutUntouchedFields(const std::string& dump) {
  const auto lines = Lines(dump);
  std::vector<std::string> positions;
  std::string kept;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const bool field = !line.empty() && line[0] != ' ';
    if (field) positions.push_back(line.substr(0, line.find(' ')));
    const bool alone = i + 1 == lines.size() || lines[i + 1][0] != ' ';
    if (field && alone &&
        line == positions.back() +
                    " Terra Inkognita [Feld|] Anzahl 0 Wert 0 Besitz 0 Name \"unbenannt\"") {
      continue;
    }
    kept += line + "\n";
  }
  std::vector<std::string> order;
  for (int x = 1; x <= 43; ++x) {
    for (int y = 1; y <= 25; ++y) order.push_back(Label(x, y));
  }
  EXPECT_EQ(positions, order);
  return kept;
}

// The same for the JSON dump, which must also be written as the document it holds.
std::string WithoutUntouchedFields(const nlohmann::ordered_json& document) {
  nlohmann::ordered_json kept = document;
  auto& fields = kept["Felder"];
  EXPECT_EQ(fields.size(), 1075u);
  fields.clear();
  std::size_t i = 0;
  for (int x = 1; x <= 43; ++x) {
    for (int y = 1; y <= 25; ++y) {
      if (i >= document.at("Felder").size()) return "";
      const auto& field = document.at("Felder").at(i++);
      EXPECT_EQ(field.at("x"), x);
      EXPECT_EQ(field.at("y"), y);
      const nlohmann::ordered_json untouched = {{"x", x},
                                                {"y", y},
                                                {"Typ", 0},
                                                {"Typname", "Terra Inkognita"},
                                                {"Ids", nlohmann::ordered_json::array({"Feld"})},
                                                {"Anzahl", 0},
                                                {"Wert", 0},
                                                {"Besitz", 0},
                                                {"Name", "unbenannt"},
                                                {"Inhalt", nlohmann::ordered_json::array()}};
      if (field != untouched) fields.push_back(field);
    }
  }
  return kept.dump(1) + "\n";
}

TEST(ToolDump, TreeAndJsonOfASmallWorld) {
  // On U12 a field that wears a camouflage (Typ 7 over Tiefland), named Bärental, owner 2: a
  // Burg holding a named Reiter troop holding a Heerführer, money, a trade card; on V12 a ship
  // of owner 3 named Die"Möwe" on water.
  const fs::path game = Built("small", Script("tool_small.keys"));
  const Ran tree = Tool({"dump", "--dir", game.string()});
  EXPECT_EQ(tree.status, 0) << tree.err;
  test::ExpectGoldenBytes("tool_dump.txt", WithoutUntouchedFields(tree.out));

  const Ran json = Tool({"dump", "--dir", game.string(), "--json"});
  EXPECT_EQ(json.status, 0) << json.err;
  const auto document = nlohmann::ordered_json::parse(json.out);
  EXPECT_EQ(json.out, document.dump(1) + "\n");
  test::ExpectGoldenBytes("tool_dump.json", WithoutUntouchedFields(document));
}

TEST(ToolDump, ReadsARealmsMapByItsName) {
  const Ran ran = Tool({"dump", "--dir", World().string(), "--map", "Südland", "--json"});
  ASSERT_EQ(ran.status, 0) << ran.err;
  const auto document = nlohmann::ordered_json::parse(ran.out);
  EXPECT_EQ(document["Datei"], "Südland.dat");
  // S10, shown to Südland with everything on it but the other realm's value.
  const auto& s10 = document["Felder"][(19 - 1) * 25 + 10 - 1];
  EXPECT_EQ(s10["Name"], "Mühlental");
  EXPECT_EQ(s10["Inhalt"].size(), 4u);
}

// The numbers of a block of statistics lines, entry by entry: eighteen, since "St" holds the
// Hauptstadt and Stadt tallies together. An entry is a label, a colon and the number.
std::vector<long> StatisticsNumbers(const std::vector<std::string>& block) {
  std::vector<long> numbers;
  for (const std::string& line : block) {
    for (std::size_t at = line.find('|'); at != std::string::npos; at = line.find('|', at + 1)) {
      numbers.push_back(std::stol(line.substr(line.find(':', at) + 1)));
    }
  }
  return numbers;
}

std::vector<std::string> CsvFields(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

TEST(ToolStats, PlainIsTheWorkbenchsStatisticsInUtf8) {
  const fs::path game = CopyOf(World(), "stats-plain");
  ASSERT_EQ(ReplayKeys(game, "LR<Ret><Ret>").status, 0);
  // Each line of the file ends with carriage return, carriage return, line feed.
  std::string expected;
  for (std::string line : Lines(ReadBytes(game / "Statisti.txt"))) {
    ASSERT_GE(line.size(), 2u);
    ASSERT_EQ(line.substr(line.size() - 2), "\r\r");
    expected += Utf8FromCp437(line.substr(0, line.size() - 2)) + "\n";
  }
  const Ran ran = Tool({"stats", "--dir", game.string()});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.err, "");
  EXPECT_EQ(ran.out, expected);
  EXPECT_NE(ran.out.find("Südland             |Kr:"), std::string::npos) << ran.out;
  EXPECT_NE(ran.out.find("|Rü:"), std::string::npos) << ran.out;
}

// The player file with the realm of player n (from 1) replaced, as a file made elsewhere has it.
void RenameRealm(const fs::path& game, std::size_t n, const std::string& cp437) {
  std::string players = ReadBytes(game / "QAMSpiel.dat");
  ASSERT_GE(players.size(), 50 * n);
  std::string field(21, '\0');
  field[0] = static_cast<char>(cp437.size());
  field.replace(1, cp437.size(), cp437);
  players.replace(50 * (n - 1) + 29, 21, field);
  WriteBytes(game / "QAMSpiel.dat", players);
}

TEST(ToolStats, CsvHasTheStatisticsNumbersOneRowPerPlayerAndTheExtremes) {
  const fs::path game = CopyOf(World(), "stats");
  // A realm that needs quoting in CSV (no realm typed at "$" can have these characters).
  RenameRealm(game, 4, "Ost,\"Mark\"");
  ASSERT_EQ(ReplayKeys(game, "LR<Ret><Ret>").status, 0);
  const auto statistics = Lines(ReadBytes(game / "Statisti.txt"));
  const Ran ran = Tool({"stats", "--csv", "--dir", game.string()});
  EXPECT_EQ(ran.status, 0) << ran.err;
  const auto rows = Lines(ran.out);
  ASSERT_EQ(rows.size(), 7u) << ran.out;
  EXPECT_EQ(rows[0],
            "Zeile,Nummer,Reich,Krieger,Reiter,Schiffe,Gefangen,Sklaven,Heerfuehrer,Geld,Dorf,"
            "Hauptstadt,Stadt,Handkart,Mine,Zauberer,Spion,Feld,Steuer,Ruestwert,Kleinfel,MGS");
  ASSERT_EQ(statistics.size(), 3u * 6u);
  const std::vector<std::vector<std::string>> heads = {
      {"Spieler", "1", "Nordreich"},    {"Spieler", "2", "Südland"}, {"Spieler", "3", "Piraten"},
      {"Spieler", "4", "Ost,\"Mark\""}, {"Maximum", "", ""},         {"Minimum", "", ""}};
  for (std::size_t b = 0; b < heads.size(); ++b) {
    SCOPED_TRACE(heads[b][0] + " " + heads[b][2]);
    const auto fields = CsvFields(rows[b + 1]);
    ASSERT_EQ(fields.size(), 22u) << rows[b + 1];
    EXPECT_EQ(std::vector<std::string>(fields.begin(), fields.begin() + 3), heads[b]);
    const std::vector<std::string> block(
        statistics.begin() + static_cast<std::ptrdiff_t>(3 * b),
        statistics.begin() + static_cast<std::ptrdiff_t>(3 * b + 3));
    const std::string title = block[0].substr(0, block[0].find(' '));
    EXPECT_EQ(Utf8FromCp437(title), b < 4 ? heads[b][2] : heads[b][0]);
    std::vector<long> csv;
    for (std::size_t k = 3; k < fields.size(); ++k) csv.push_back(std::stol(fields[k]));
    // Hauptstadt and Stadt, the tallies after Dorf, are one entry on the screen.
    csv[8] += csv[9];
    csv.erase(csv.begin() + 9);
    EXPECT_EQ(csv, StatisticsNumbers(block));
  }
}

// The Typ of every field of a map file, in the file's cell order, read with the record layout
// alone.
std::vector<int> FieldTypes(const std::string& file) {
  std::vector<int> types;
  int depth = 0;
  for (std::size_t r = 0; r + kRecord <= file.size(); r += kRecord) {
    const std::string_view name(file.data() + r + 266, static_cast<unsigned char>(file[r + 265]));
    if (depth > 0 && name == "0Objekt") {
      --depth;
      continue;
    }
    if (depth == 0) {
      types.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(file[r + 2]) |
                                                static_cast<unsigned char>(file[r + 3]) << 8));
    }
    ++depth;
  }
  return types;
}

// What diff must say for a realm: every field the realm's map has as Terra Inkognita where the
// Master has a terrain is unknown; the lines given are added in their place.
std::string ExpectedDiff(const fs::path& game, const std::string& realm,
                         const std::map<std::string, std::string>& others) {
  const auto master = FieldTypes(ReadBytes(game / "QAMObjek.dat"));
  const auto known = FieldTypes(ReadBytes(game / (realm + ".dat")));
  EXPECT_EQ(master.size(), 1075u);
  EXPECT_EQ(known.size(), 1075u);
  std::string lines;
  int count = 0;
  for (int x = 1; x <= 43; ++x) {
    for (int y = 1; y <= 25; ++y) {
      const std::size_t cell = static_cast<std::size_t>((x - 1) * 25 + y - 1);
      std::string what;
      if (const auto other = others.find(Label(x, y)); other != others.end()) {
        what = other->second;
      } else if (known[cell] == 0 && master[cell] != 0) {
        what = "unbekannt (im Master " +
               Utf8FromCp437(TerrainName(static_cast<std::uint8_t>(master[cell]))) + ")";
      }
      if (what.empty()) continue;
      lines += Label(x, y) + ": " + what + "\n";
      ++count;
    }
  }
  return lines + std::to_string(count) + (count == 1 ? " Feld anders\n" : " Felder anders\n");
}

// The pages of the demo game, as checked in: Nordmark's page (the only realm with a map), its
// text copy, the statistics page and the index; every realm has its text copy, and the realms
// without a map are named on standard error with the file's error, in the index in words.
TEST(ToolPublish, TheDemoGamesPagesAreTheCheckedInOnes) {
  const fs::path demo =
      Built("demo", fs::path(SPIELLEITER_TEST_SOURCE_DIR) / ".." / "examples" / "demo.keys");
  const fs::path out = FreshDir("publish") / "seiten";  // made by the tool
  const Ran ran = Tool(
      {"publish", "--dir", demo.string(), "--date", "2026-12-24", "--statistics", out.string()});
  EXPECT_EQ(ran.status, 0) << ran.err;
  std::string said;
  for (const std::string name : {"Nordmark.txt", "Nordmark.html", "Ostmark.txt", "Südmark.txt",
                                 "Piraten.txt", "Statisti.html", "index.html"}) {
    said += "geschrieben: " + (out / name).string() + "\n";
  }
  EXPECT_EQ(ran.out, said);
  EXPECT_EQ(ran.err,
            "spielleiter-tool: keine Seite für Ostmark: Ostmark.dat nicht geladen: Datei nicht "
            "gefunden (Fehler 2)\n"
            "spielleiter-tool: keine Seite für Südmark: Südmark.dat nicht geladen: Datei nicht "
            "gefunden (Fehler 2)\n"
            "spielleiter-tool: keine Seite für Piraten: Piraten.dat nicht geladen: Datei nicht "
            "gefunden (Fehler 2)\n");
  EXPECT_EQ(FileNames(out),
            (std::set<std::string>{"Nordmark.html", "Nordmark.txt", "Ostmark.txt", "Südmark.txt",
                                   "Piraten.txt", "Statisti.html", "index.html"}));
  test::ExpectGoldenBytes("demo_Nordmark.html", ReadBytes(out / "Nordmark.html"));
  test::ExpectGoldenBytes("demo_Nordmark.txt", ReadBytes(out / "Nordmark.txt"));
  test::ExpectGoldenBytes("demo_Statisti.html", ReadBytes(out / "Statisti.html"));
  test::ExpectGoldenBytes("demo_index.html", ReadBytes(out / "index.html"));
}

// The demo game one turn on: the turn closed, then in the Master and on Nordmark's own map
// Nordburg on Q10 grows, the Herrscher goes from Q10 to Q9, P11 has more people, and Nordmark
// is shown S12; its page tells that at the top, as checked in, and marks those fields. A turn
// whose map of the realm cannot be read is said on the page and on standard error, and the
// pages are written all the same.
TEST(ToolPublish, AfterATurnThePageTellsWhatIsNewOnTheRealmsMap) {
  const fs::path game = CopyOf(Demo(), "zug");
  SetDataDirectory(game.string());
  ASSERT_TRUE(CloseTurn().result.ok());
  sl::World& world = test::FreshWorld();
  ASSERT_TRUE(LoadMap(world, "QAMObjek", world.Master).ok());
  Spielfeld nordmark;
  ASSERT_TRUE(LoadMap(world, "Nordmark", nordmark).ok());
  for (Spielfeld* map : {&world.Master, &nordmark}) {
    Objekt& q10 = *map->at(17, 10);
    Objekt* nordburg = q10.Inhalt;
    ASSERT_EQ(nordburg->Name.view(), "Nordburg");
    nordburg->Anzahl = 8400;
    Objekt* herrscher = nordburg->next->next;
    ASSERT_EQ(herrscher->Name.view(), "Herrscher");
    RemoveChild(q10, *herrscher);
    AddChild(*map->at(17, 9), *herrscher);
    herrscher->parent = map->at(17, 9);
    SetSubtreePos(herrscher, 17, 9);
    map->at(16, 11)->Anzahl = 6000;
  }
  nordmark.at(19, 12)->Typ = world.Master.at(19, 12)->Typ;
  nordmark.at(19, 12)->Anzahl = world.Master.at(19, 12)->Anzahl;
  ASSERT_TRUE(SaveMap(world, "QAMObjek", world.Master).ok());
  ASSERT_TRUE(SaveMap(world, "Nordmark", nordmark).ok());
  ReleaseFields(nordmark);
  test::FreshWorld();

  const fs::path out = TestRoot() / "seiten";
  Ran ran = Tool({"publish", "--dir", game.string(), "--date", "2026-12-31", out.string()});
  EXPECT_EQ(ran.status, 0) << ran.err;
  test::ExpectGoldenBytes("demo_Nordmark_neu.html", ReadBytes(out / "Nordmark.html"));

  const fs::path kept = game / "Züge" / "1" / "Nordmark.dat";
  const std::string whole = ReadBytes(kept);
  fs::remove(kept);  // a hard link: the file of the game stays
  WriteBytes(kept, whole.substr(0, whole.size() / 2 + 1));
  fs::remove_all(out);
  ran = Tool({"publish", "--dir", game.string(), "--date", "2026-12-31", out.string()});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_NE(ran.err.find("spielleiter-tool: auf der Seite für Nordmark fehlt, was seit Zug 1 "
                         "neu ist: Nordmark.dat nicht geladen"),
            std::string::npos)
      << ran.err;
  const std::string page = ReadBytes(out / "Nordmark.html");
  EXPECT_NE(page.find("<p>Was seit Zug 1 neu ist, fehlt hier: die Karte des Reichs aus Zug 1 "
                      "ist nicht lesbar (Karte Nordmark.dat ist beschädigt"),
            std::string::npos);
  EXPECT_EQ(page.find("class=\"feld neu\""), std::string::npos);
  EXPECT_TRUE(fs::exists(out / "index.html"));
}

// The fill of every field of one layer ("gelaende" or "politisch") of a page's map, by
// position label, as #RRGGBB.
std::map<std::string, std::string> PageFills(const std::string& page, const std::string& layer) {
  const std::size_t from = page.find("<g id=\"ebene-" + layer + "\"");
  const std::string part = page.substr(from, page.find("</g>\n</g>", from) - from);
  const std::regex field(
      R"re(data-pos="([A-Z]+[0-9]+)">(?:<polygon points="[^"]*" fill="#[0-9A-F]{6}"/>)?<polygon class="fuellung" points="[^"]*" fill="(#[0-9A-F]{6})")re");
  std::map<std::string, std::string> fills;
  for (auto it = std::sregex_iterator(part.begin(), part.end(), field);
       it != std::sregex_iterator(); ++it) {
    fills[(*it)[1]] = (*it)[2];
  }
  return fills;
}

// Each realm's page has, at every field it shows, the colour that render's picture of the
// realm's map has at that field's centre right of the symbols, in either colouring.
TEST(ToolPublish, TheMapsFillsAreTheColoursOfRendersPicture) {
  const fs::path demo =
      Built("demo", fs::path(SPIELLEITER_TEST_SOURCE_DIR) / ".." / "examples" / "demo.keys");
  for (const fs::path& game : {demo, World()}) {
    const fs::path out = TestRoot() / "seiten";
    fs::remove_all(out);
    ASSERT_EQ(Tool({"publish", "--dir", game.string(), out.string()}).status, 0);
    for (const auto& entry : fs::directory_iterator(out)) {
      const std::string realm = entry.path().stem();
      if (realm == "index" || entry.path().extension() != ".html") continue;
      const std::string page = ReadBytes(entry.path());
      for (const bool political : {false, true}) {
        std::vector<std::string> options = {"--map", realm};
        if (political) options.emplace_back("--political");
        const Picture picture = Rendered(game, options, TestRoot() / "karte.png");
        const auto fills = PageFills(page, political ? "politisch" : "gelaende");
        EXPECT_GE(fills.size(), 9u) << realm;
        for (const auto& [pos, fill] : fills) {
          const std::size_t digits = pos.find_first_of("0123456789");
          const int c = digits == 1 ? pos[0] - 'A' + 1 : pos[0] - 'A' + 27;
          const int r = std::stoi(pos.substr(digits));
          const int x = c * 14 + 12 - kMapLeft;
          const int y = r * 14 + (c % 2 == 0 ? 7 : 0) + 7 - kMapTop;
          char hex[8];
          std::snprintf(hex, sizeof hex, "#%06X", kPalette[picture.at(x, y)]);
          EXPECT_EQ(fill, hex) << game.filename() << " " << realm << " " << pos
                               << (political ? " politisch" : "");
        }
      }
    }
  }
}

// The text of HTML back: the entities the pages write, undone.
std::string Unescaped(std::string text) {
  const std::vector<std::pair<std::string, std::string>> entities = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, c] : entities) {
    for (std::size_t at = text.find(entity); at != std::string::npos;
         at = text.find(entity, at + c.size())) {
      text.replace(at, entity.size(), c);
    }
  }
  return text;
}

// The cells of the rows of a page's table, markup taken out and entities undone; a body's
// group row as one cell, the foot left out.
std::vector<std::vector<std::string>> TableCells(const std::string& page, const std::string& id) {
  const std::size_t from = page.find("id=\"" + id + "\"");
  if (from == std::string::npos) return {};
  const std::size_t body = page.find("<tbody", from);
  const std::string table = page.substr(body, page.find("</table>", body) - body);
  const std::string rows = table.substr(0, table.find("<tfoot>"));
  const std::regex row(R"(<tr[^>]*>(.*?)</tr>)");
  const std::regex cell(R"(<t[dh][^>]*>(.*?)</t[dh]>)");
  const std::regex tag(R"(<[^>]*>)");
  std::vector<std::vector<std::string>> out;
  for (auto r = std::sregex_iterator(rows.begin(), rows.end(), row); r != std::sregex_iterator();
       ++r) {
    const std::string cells = (*r)[1];
    std::vector<std::string>& shown = out.emplace_back();
    for (auto c = std::sregex_iterator(cells.begin(), cells.end(), cell);
         c != std::sregex_iterator(); ++c) {
      shown.push_back(Unescaped(std::regex_replace(std::string((*c)[1]), tag, "")));
    }
  }
  return out;
}

std::string Stripped(std::string text) {
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The parts of a report line between its bars, without the blanks around them.
std::vector<std::string> Parts(const std::string& line) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t bar = line.find('|');; bar = line.find('|', from)) {
    parts.push_back(Stripped(line.substr(from, bar - from)));
    if (bar == std::string::npos) break;
    from = bar + 1;
  }
  return parts;
}

// The evaluation on each realm's page tells what its <Reich>.TXT tells, in the page's own
// words: the treasury, every field line and building line (the buildings after their field,
// a name "unbenannt" shown as the terrain or the kind), every troop line with its level.
TEST(ToolPublish, TheEvaluationOnAPageTellsWhatTheRealmsReportTells) {
  const fs::path game = CopyOf(World(), "publish-world");
  ASSERT_EQ(Tool({"reports", "--dir", game.string()}).status, 0);
  const fs::path out = TestRoot() / "seiten";
  const Ran ran = Tool({"publish", "--dir", game.string(), out.string()});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(FileNames(out),
            (std::set<std::string>{"Nordreich.html", "Südland.html", "Nordreich.txt", "Südland.txt",
                                   "Piraten.txt", "Ostmark.txt", "index.html"}));
  for (const std::string realm : {"Nordreich", "Südland"}) {
    const std::string page = ReadBytes(out / (realm + ".html"));
    std::vector<std::string> report;
    for (std::string line : Lines(ReadBytes(game / (realm + ".TXT")))) {
      line.pop_back();  // the carriage return
      report.push_back(Utf8FromCp437(line));
    }
    const auto at = [&](const std::string& line) {
      return std::find(report.begin(), report.end(), line) - report.begin();
    };
    ASSERT_EQ(report[1].substr(0, 13), "Reichsschatz:");
    EXPECT_EQ(
        TableCells(page, "auswertung-schatz"),
        (std::vector<std::vector<std::string>>{{"Goldmünzen", Stripped(report[1].substr(13))}}));

    const auto named = [](const std::string& name, const std::string& instead) {
      return name == "unbenannt" || name.empty() ? instead : name;
    };
    std::vector<std::vector<std::string>> told;
    const auto firstField =
        at(std::string(11, ' ') + "Pos:|             Terrain|      Einwohner|  Wert in Taler") + 1;
    for (auto i = firstField; report[static_cast<std::size_t>(i)] != ""; ++i) {
      std::vector<std::string> parts = Parts(report[static_cast<std::size_t>(i)]);
      parts[0] = named(parts[0], parts[1]);
      told.push_back(parts);
    }
    std::vector<std::vector<std::string>> shown;
    const auto buildings = TableCells(page, "auswertung-gebaeude");
    for (const auto& field : TableCells(page, "auswertung-felder")) {
      if (field.size() == 1) continue;  // "keine"
      shown.push_back({field[1], field[2], field[3], field[4]});
      for (const auto& b : buildings) {
        if (b[0] == field[0]) shown.push_back({b[1], b[2], b[4], b[5]});
      }
    }
    EXPECT_EQ(shown, told) << realm;
    EXPECT_GT(told.size(), 3u) << realm;

    told.clear();
    for (auto i = static_cast<std::size_t>(at("Du hast folgende Truppen:")) + 1; i < report.size();
         ++i) {
      const std::vector<std::string> parts = Parts(report[i]);
      const std::size_t plus = parts[0].find_first_not_of('+');
      std::string kind = parts[3];
      if (kind == "Goldmuenzen") kind = "Goldmünzen";
      told.push_back({std::to_string(plus + 1), named(Stripped(parts[0].substr(plus)), kind),
                      Stripped(parts[2].substr(4)), kind, Stripped(parts[4].substr(5))});
    }
    shown.clear();
    const std::string troops =
        page.substr(page.find("<tbody", page.find("id=\"auswertung-truppen\"")));
    const std::regex level(R"re(<tr(?: class="(?:gruppe|leer)"| data-stufe="([0-9]+)")?>)re");
    auto levels = std::sregex_iterator(troops.begin(), troops.end(), level);
    for (const auto& row : TableCells(page, "auswertung-truppen")) {
      const std::string stufe = (*levels)[1].matched ? std::string((*levels)[1]) : "1";
      ++levels;
      if (row.size() == 4) shown.push_back({stufe, row[0], row[1], row[2], row[3]});
    }
    EXPECT_EQ(shown, told) << realm;
  }
}

// A realm called Index (whatever the case) would write over the index: it gets no page, and the
// index says why.
TEST(ToolPublish, ARealmNamedLikeTheIndexGetsNoPage) {
  const fs::path game = FreshDir("index-realm");
  ASSERT_EQ(ReplayKeys(game, "$Eva<Ret>Index<Ret>\n**\n\\\n?1<Ret>C<Ret>S\\S\n").status, 0);
  ASSERT_TRUE(fs::exists(game / "Index.dat"));
  const fs::path out = TestRoot() / "seiten";
  const Ran ran = Tool({"publish", "--dir", game.string(), out.string()});
  EXPECT_EQ(ran.status, 0);
  EXPECT_EQ(ran.out, "geschrieben: " + (out / "Index.txt").string() +
                         "\ngeschrieben: " + (out / "index.html").string() + "\n");
  EXPECT_EQ(ran.err, "spielleiter-tool: keine Seite für Index: index.html ist die Übersicht\n");
  EXPECT_EQ(FileNames(out), (std::set<std::string>{"Index.txt", "index.html"}));
  EXPECT_NE(ReadBytes(out / "index.html")
                .find("<li><p>Index (Eva) · Text: <a href=\"Index.txt\">Index.txt</a></p>\n"
                      "<p>Keine Seite – index.html ist die Übersicht</p></li>"),
            std::string::npos);
}

// The index says in words why a realm has no page (a map cut short, a folder in a map's
// place, no map yet) where the terminal gets the file's error with its number; every realm
// still has its text copy.
TEST(ToolPublish, TheIndexSaysInWordsWhyARealmHasNoPage) {
  const fs::path game = CopyOf(World(), "index-why");
  const std::string map = ReadBytes(game / "Nordreich.dat");
  WriteBytes(game / "Nordreich.dat", map.substr(0, map.size() - 100));
  fs::remove(game / "Südland.dat");
  fs::create_directory(game / "Südland.dat");
  const fs::path out = TestRoot() / "seiten";
  const Ran ran = Tool({"publish", "--dir", game.string(), out.string()});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(FileNames(out), (std::set<std::string>{"Nordreich.txt", "Südland.txt", "Piraten.txt",
                                                   "Ostmark.txt", "index.html"}));
  const std::string index = ReadBytes(out / "index.html");
  for (const std::string why :
       {"Karte Nordreich.dat ist beschädigt: sie endet mitten in einem Objekt",
        "Karte Südland.dat ist keine Datei", "noch keine Karte: im Kopiermodus aufdecken"}) {
    EXPECT_NE(index.find("<p>Keine Seite – " + why + "</p>"), std::string::npos) << why;
  }
  EXPECT_EQ(index.find("Fehler"), std::string::npos) << index;
  const std::vector<std::string> said = Lines(ran.err);
  ASSERT_EQ(said.size(), 4u) << ran.err;
  for (const std::string& line : said) {
    EXPECT_NE(line.find(" nicht geladen: "), std::string::npos) << line;
    EXPECT_NE(line.find(" (Fehler "), std::string::npos) << line;
  }
}

TEST(ToolPublish, ADateThatIsNoDayIsRefusedInOneLine) {
  const Ran ran =
      Tool({"publish", "--dir", World().string(), "--date", "2026-02-30", FreshDir("x").string()});
  EXPECT_EQ(ran.status, 2);
  EXPECT_EQ(ran.out, "");
  EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 1) << ran.err;
  EXPECT_NE(ran.err.find("2026-02-30"), std::string::npos) << ran.err;
}

TEST(ToolDiff, ShowsWhereARealmsMapIsUnknownOrStale) {
  const fs::path game = CopyOf(World(), "diff");
  // Right after the copy: R10, S11 and the fields around S11 are as the Master has them, even
  // S12 with the pirates' ships whose value Nordreich is not shown and their Heerführer it does
  // not see. Q11 and S10 lie higher than S11: seen from there, Nordreich knows their terrain
  // but not what stands on them.
  const std::map<std::string, std::string> afar = {{"Q11", "nur das Terrain bekannt"},
                                                   {"S10", "nur das Terrain bekannt"}};
  Ran ran = Tool({"diff", "--dir", game.string(), "--realm", "Nordreich"});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.out, ExpectedDiff(game, "Nordreich", afar));

  // Then the Master changes: S11 becomes Tiefland-Wald, the Krieger on R10 grows, and the
  // pirates' ships on S12 get another value, which Nordreich would not see anyway.
  ASSERT_EQ(Replay(game, Script("tool_world_changes.keys")).status, 0);
  auto changed = afar;
  changed["R10"] = "Inhalt anders";
  changed["S11"] = "Terrain Tiefland, im Master Tiefland-Wald";
  ran = Tool({"diff", "--dir", game.string(), "--realm", "Nordreich"});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.out, ExpectedDiff(game, "Nordreich", changed));
}

TEST(ToolDiff, AnUnknownRealmOrOneWithoutAMapIsRefusedInOneLine) {
  const struct {
    const char* realm;
    int status;
    const char* said;
  } cases[] = {
      {"Westreich", 2, "Westreich"},
      {"nordreich", 2, "nordreich"},    // realms are told apart by case
      {"Piraten", 2, "Piraten.dat"},    // a player without a map: the missing file's number
      {"Nord\xE2\x82\xAC", 2, "Nord"},  // not a name of code page 437
  };
  for (const auto& c : cases) {
    const Ran ran = Tool({"diff", "--dir", World().string(), "--realm", c.realm});
    EXPECT_EQ(ran.status, c.status) << c.realm;
    EXPECT_EQ(ran.out, "") << c.realm;
    ASSERT_EQ(Lines(ran.err).size(), 1u) << ran.err;
    EXPECT_NE(ran.err.find(c.said), std::string::npos) << ran.err;
  }
}

// Keeps the game's files as the closed turn number, as closing a turn keeps them: copies under
// Züge/<Nummer>/ with the note that says when it was closed.
void KeepTurn(const fs::path& game, int number) {
  const fs::path turn = game / "Züge" / std::to_string(number);
  fs::create_directories(turn);
  for (const auto& entry : fs::directory_iterator(game)) {
    if (entry.is_regular_file()) fs::copy(entry.path(), turn / entry.path().filename());
  }
  WriteBytes(turn / "Zug.txt",
             "Zug " + std::to_string(number) + "\r\nabgeschlossen: 2027-01-01 12:00\r\n");
}

// The demo game, Nordmark shown W11 (where Ostmark's Reiter hide as a building), with turn 1
// closed; then one turn of edits: Q10 renamed, its Krieger grown and its Herrscher moved to Q9,
// R13 given the next terrain and money, Südmark's Gewürze on U16 destroyed, the Reiter on W11
// grown, Ostmark's Krieger on Z11 grown and moved to Z12; saved, and Nordmark shown Q10 with its
// surroundings and W11 again. The journal holds every step of it.
const fs::path& DemoOverOneTurn() {
  static const fs::path dir = [] {
    fs::path game = CopyOf(
        Built("demo", fs::path(SPIELLEITER_TEST_SOURCE_DIR) / ".." / "examples" / "demo.keys"),
        "changes-demo");
    EXPECT_EQ(Replay(game, Script("changes_before_turn.keys")).status, 0);
    KeepTurn(game, 1);
    EXPECT_EQ(Replay(game, Script("changes_one_turn.keys")).status, 0);
    return game;
  }();
  return dir;
}

TEST(ToolChanges, TheDemoGameOverOneTurnAsTheGoldenLists) {
  const fs::path& game = DemoOverOneTurn();
  const Ran master = Tool({"änderungen", "--dir", game.string()});
  EXPECT_EQ(master.status, 0) << master.err;
  EXPECT_EQ(master.err, "");
  test::ExpectGoldenBytes("tool_aenderungen.txt", master.out);
  EXPECT_EQ(Lines(master.out).front(), "Änderungen seit Zug 1, aus dem Journal");
  // The turn named, and the command by its spelling in ASCII: the same.
  EXPECT_EQ(Tool({"aenderungen", "--seit", "1", "--dir", game.string()}).out, master.out);

  // Without the journal the worlds are compared: the same fields, but the Krieger that moved
  // from Z11 and grown on the way is no longer known for itself.
  const fs::path compared = CopyOf(game, "changes-demo-compared");
  fs::copy(game / "Züge", compared / "Züge", fs::copy_options::recursive);
  fs::remove_all(compared / "Journal");
  const Ran comparison = Tool({"änderungen", "--dir", compared.string()});
  EXPECT_EQ(comparison.status, 0) << comparison.err;
  test::ExpectGoldenBytes("tool_aenderungen_vergleich.txt", comparison.out);
  const auto positions = [](const std::string& out) {
    std::set<std::string> listed;
    for (const std::string& line : Lines(out)) listed.insert(line.substr(0, line.find(' ')));
    listed.erase(listed.begin());  // the first line's first word
    return listed;
  };
  EXPECT_EQ(positions(comparison.out), positions(master.out));

  // A journal that no longer leads to the files now (the session of the edits gone, the one
  // that saved the turn's files still there) is not taken either.
  const fs::path cut = CopyOf(game, "changes-demo-cut");
  fs::copy(game / "Züge", cut / "Züge", fs::copy_options::recursive);
  std::set<fs::path> sessions;
  for (const auto& entry : fs::directory_iterator(cut / "Journal")) sessions.insert(entry.path());
  ASSERT_GE(sessions.size(), 2u);
  fs::remove(*sessions.rbegin());
  EXPECT_EQ(Tool({"änderungen", "--dir", cut.string()}).out, comparison.out);

  // Nordmark is told what its own map shows: Q10 and Q9, which it was shown again, and nothing
  // of W11, where only what the camouflage hides changed, nor of R13 and U16, which it has not
  // been shown since.
  const Ran realm = Tool({"änderungen", "--realm", "Nordmark", "--dir", game.string()});
  EXPECT_EQ(realm.status, 0) << realm.err;
  test::ExpectGoldenBytes("tool_aenderungen_Nordmark.txt", realm.out);
  EXPECT_NE(master.out.find("\nW11 "), std::string::npos);
  EXPECT_EQ(realm.out.find("W11"), std::string::npos) << realm.out;
  EXPECT_EQ(realm.out.find("R13"), std::string::npos) << realm.out;
}

TEST(ToolChanges, JsonHoldsWhatTheLinesSay) {
  const fs::path& game = DemoOverOneTurn();
  for (const std::vector<std::string>& realm :
       {std::vector<std::string>{}, std::vector<std::string>{"--realm", "Nordmark"}}) {
    std::vector<std::string> args = {"änderungen", "--dir", game.string()};
    args.insert(args.end(), realm.begin(), realm.end());
    const std::vector<std::string> lines = Lines(Tool(args).out);
    args.emplace_back("--json");
    const Ran ran = Tool(args);
    EXPECT_EQ(ran.status, 0) << ran.err;
    const auto document = nlohmann::json::parse(ran.out);
    EXPECT_EQ(document["seit"], 1);
    // The realm's own map is always compared.
    EXPECT_EQ(document["aus"], realm.empty() ? "journal" : "vergleich");
    // Each field's own values are one line, each Objekt's change one, in the same order.
    std::vector<std::string> told;
    for (const auto& field : document["felder"]) {
      const std::string pos = field["pos"];
      if (!field["feld"].empty()) told.push_back(pos + " Feld");
      for (const auto& o : field["objekte"]) {
        const std::string art = o["art"];
        std::string line = pos;
        if (art == "neu" || art == "weg") {
          line.append(" ").append(art).append(": ").append(o["pfad"]);
        } else {
          line.append(" ").append(o["pfad"]);
        }
        if (art == "fort") line.append(" nach ").append(o["nach"]);
        if (art == "her") line.append(" von ").append(o["von"]);
        if (art == "geändert") {
          const auto& value = o["werte"][0];
          line.append(" (").append(value["was"]).append(" ").append(value["vorher"]);
          line.append(" → ").append(value["nachher"]).append(")");
        }
        told.push_back(line);
      }
    }
    ASSERT_EQ(told.size() + 1, lines.size()) << ran.out;
    for (std::size_t i = 0; i < told.size(); ++i) {
      EXPECT_EQ(lines[i + 1].substr(0, told[i].size()), told[i]);
    }
  }
}

// --- Random turns of edits in the workbench ---------------------------------------------------

// The keys of random edits on the demo game, of every kind the editor makes: terrain, a field's
// name, owner, population and value, an Objekt's name, owner, count, value and IDs, Objekte
// created, destroyed and moved to a neighbour, steps taken back and done again, and fields
// shown to a realm between them.
struct RandomEdits {
  std::mt19937 engine;
  int below(int n) { return static_cast<int>(engine() % static_cast<std::uint32_t>(n)); }
  int between(int low, int high) { return low + below(high - low + 1); }
  std::string number(int low, int high) { return std::to_string(between(low, high)); }

  // The fields of the demo game that hold Objekte, and some around them.
  std::string someField() {
    static const std::vector<std::pair<int, int>> kBusy = {{17, 10}, {18, 13}, {21, 16}, {23, 11},
                                                           {24, 15}, {25, 8},  {26, 11}, {28, 12}};
    const auto [x, y] = kBusy[static_cast<std::size_t>(below(static_cast<int>(kBusy.size())))];
    return "G" + std::to_string(x + between(-1, 1)) + "," + std::to_string(y + between(-1, 1)) +
           "<Ret>";
  }
  std::string command() {
    switch (below(9)) {
      case 0:
        return "1" + std::string(below(2) == 0 ? "Altdorf" : "Furt") + "<Ret>";
      case 1:
        return "4" + number(0, 4) + "<Ret>";
      case 2:
        return "5" + number(1, 14) + "<Ret>";
      case 3:
        return "6" + number(1, 3000) + "<Ret>";
      case 4:
        return "7" + number(0, 99) + "<Ret>";
      case 5:
        return "81<Ret>Magie<Ret><Ret>";
      case 6:
        return "92<Ret>" + number(1, 14) + "<Ret>";
      case 7:
        return "93<Ret>";
      default:
        return "91<Ret>" + number(1, 7) + "<Ret>";
    }
  }
  std::string piece() {
    switch (below(9)) {
      case 8:  // a field shown to a realm: a step on its own map, none on the world
        return "?" + number(1, 4) + "<Ret>C" + someField() + (below(2) == 0 ? "<Ret>" : "F") +
               "T<Ret>";
      case 0:
        return someField() + std::string(static_cast<std::size_t>(between(1, 3)), '*');
      case 1:
        return someField() + command();
      case 2:  // a child changed
        return someField() + "3" + number(1, 4) + "<Ret>" + command() + "<Ret>";
      case 3:  // a child moved to a neighbour, changed or not on the way
        return someField() + "3" + number(1, 4) + "<Ret>" + (below(2) == 0 ? command() : "") + "2" +
               number(1, 6) + "<Ret><Ret>";
      case 4:  // a child destroyed
        return someField() + "3" + number(1, 4) + "<Ret>@<Ret>";
      case 5:  // a child's child changed
        return someField() + "3" + number(1, 3) + "<Ret>3" + number(1, 2) + "<Ret>" + command() +
               "<Ret><Ret>";
      case 6:
        return std::string(below(2) == 0 ? "<Undo>" : "<Undo><Undo><Redo>");
      default:
        return someField() + command() + command();
    }
  }
  // One session: the game loaded, the edits, the world saved.
  std::string session() {
    std::string keys = "L<Ret>";
    for (int i = between(3, 12); i > 0; --i) keys += piece();
    return keys + "\\";
  }
};

// A map file's fields, each with the lines of everything on it, as dump shows them.
std::map<std::string, std::string> FieldsOf(const fs::path& map) {
  const fs::path alone = FreshDir("dumped");
  fs::copy(map, alone / "QAMObjek.dat");
  std::map<std::string, std::string> fields;
  std::string at;
  for (const std::string& line : Lines(Tool({"dump", "--dir", alone.string()}).out)) {
    if (line.front() != ' ') at = line.substr(0, line.find(' '));
    fields[at] += line + "\n";
  }
  return fields;
}

TEST(ToolChanges, RandomTurnsOfEditsListEveryChangedFieldFromTheJournalAndWithoutIt) {
  const fs::path demo =
      Built("demo", fs::path(SPIELLEITER_TEST_SOURCE_DIR) / ".." / "examples" / "demo.keys");
  for (const std::uint32_t seed : {1U, 2U, 3U, 4U, 5U, 6U}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomEdits edits{std::mt19937(seed)};
    const fs::path game = CopyOf(demo, "random-turns");
    fs::remove_all(game / "Journal");
    KeepTurn(game, 1);
    std::string keys;
    for (int run = edits.between(1, 3); run > 0; --run) {
      const std::string session = edits.session();
      keys += session + "\n";
      ASSERT_EQ(ReplayKeys(game, session).status, 0) << keys;
    }
    KeepTurn(game, 2);

    // The fields whose trees differ between the two turns' maps.
    const auto then = FieldsOf(game / "Züge" / "1" / "QAMObjek.dat");
    const auto now = FieldsOf(game / "Züge" / "2" / "QAMObjek.dat");
    std::set<std::string> changed;
    for (const auto& [pos, lines] : now) {
      if (then.at(pos) != lines) changed.insert(pos);
    }
    const auto listed = [](const nlohmann::json& document) {
      std::set<std::string> fields;
      for (const auto& field : document["felder"]) fields.insert(std::string(field["pos"]));
      return fields;
    };
    const Ran fromJournal = Tool({"änderungen", "--seit", "1", "--json", "--dir", game.string()});
    ASSERT_EQ(fromJournal.status, 0) << fromJournal.err;
    const auto journal = nlohmann::json::parse(fromJournal.out);
    EXPECT_EQ(journal["aus"], "journal") << keys;
    EXPECT_EQ(listed(journal), changed) << keys;
    // Every move is told on both of its fields.
    for (const auto& field : journal["felder"]) {
      for (const auto& o : field["objekte"]) {
        if (o["art"] != "fort") continue;
        bool told = false;
        for (const auto& there : journal["felder"]) {
          if (there["pos"] != o["nach"]) continue;
          for (const auto& came : there["objekte"]) {
            told = told || (came["art"] == "her" && came["von"] == field["pos"]);
          }
        }
        EXPECT_TRUE(told) << field["pos"] << " " << o["pfad"] << "\n" << keys;
      }
    }

    // The same turn without the journal: compared, the same fields, the fields' own values
    // the same.
    fs::remove_all(game / "Journal");
    const Ran compared = Tool({"änderungen", "--seit", "1", "--json", "--dir", game.string()});
    ASSERT_EQ(compared.status, 0) << compared.err;
    const auto comparison = nlohmann::json::parse(compared.out);
    EXPECT_EQ(comparison["aus"], "vergleich");
    EXPECT_EQ(listed(comparison), changed) << keys;
    std::map<std::string, nlohmann::json> values;
    for (const auto& field : journal["felder"]) values[field["pos"]] = field["feld"];
    for (const auto& field : comparison["felder"]) {
      EXPECT_EQ(field["feld"], values[field["pos"]]) << field["pos"] << "\n" << keys;
    }
  }
}

TEST(ToolChanges, NoChangesSinceTheTurnAreSaidSo) {
  const fs::path game = CopyOf(World(), "changes-none");
  KeepTurn(game, 1);
  KeepTurn(game, 2);
  for (const char* since : {"1", "2"}) {
    const Ran ran = Tool({"änderungen", "--seit", since, "--dir", game.string()});
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, "keine Änderungen seit Zug " + std::string(since) + "\n");
  }
}

TEST(ToolChanges, RefusalsSayWhyInOneLine) {
  const fs::path none = CopyOf(World(), "changes-no-turn");
  const fs::path kept = CopyOf(World(), "changes-kept");
  KeepTurn(kept, 1);
  KeepTurn(kept, 2);
  const fs::path missing = CopyOf(kept, "changes-missing");
  fs::copy(kept / "Züge", missing / "Züge", fs::copy_options::recursive);
  fs::remove(missing / "Züge" / "2" / "QAMObjek.dat");
  const fs::path damaged = CopyOf(kept, "changes-damaged");
  fs::copy(kept / "Züge", damaged / "Züge", fs::copy_options::recursive);
  WriteBytes(damaged / "Züge" / "2" / "QAMObjek.dat", "kein Spielfeld");
  const struct {
    const char* why;
    fs::path game;
    std::vector<std::string> args;
    int status;
    const char* said;
  } cases[] = {
      {"no turn closed", none, {}, 2, "noch kein Zug abgeschlossen"},
      {"the turn after the last",
       kept,
       {"--seit", "3"},
       2,
       "kein Zug 3 abgeschlossen (es gibt Züge 1 bis 2)"},
      {"no turn 0", kept, {"--seit", "0"}, 2, "--seit: 0 liegt nicht zwischen 1 und 999999"},
      {"no number", kept, {"--seit", "zwei"}, 2, "--seit: zwei ist keine ganze Zahl"},
      {"an unknown realm", kept, {"--realm", "Westreich"}, 2, "Westreich"},
      {"an empty realm", kept, {"--realm", ""}, 2, "kein Spieler hat das Reich \"\""},
      {"a realm without a map", kept, {"--realm", "Piraten"}, 2, "Piraten.dat"},
      {"the turn's map missing", missing, {}, 2, "Zug 2: QAMObjek.dat"},
      {"the turn's map damaged", damaged, {}, 100, "Zug 2: QAMObjek.dat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<std::string> args = {"änderungen", "--dir", c.game.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Ran ran = Tool(args);
    EXPECT_EQ(ran.status, c.status);
    EXPECT_EQ(ran.out, "");
    ASSERT_EQ(Lines(ran.err).size(), 1u) << ran.err;
    EXPECT_NE(ran.err.find(c.said), std::string::npos) << ran.err;
  }
  // A folder of Züge/ that names no turn is none.
  fs::create_directories(none / "Züge" / "neu");
  EXPECT_EQ(Tool({"änderungen", "--dir", none.string()}).status, 2);
}

// The records of a map file, for crafting damaged ones.
struct MapBytes {
  std::string bytes;
  [[nodiscard]] std::size_t Find(std::string_view ids) const {
    for (std::size_t r = 0; r + kRecord <= bytes.size(); r += kRecord) {
      if (std::string_view(bytes.data() + r + 5, static_cast<unsigned char>(bytes[r + 4])) == ids) {
        return r / kRecord;
      }
    }
    ADD_FAILURE() << "no record with the IDs " << ids;
    return 0;
  }
  void SetIds(std::size_t record, const std::string& ids) {
    const std::size_t at = record * kRecord + 4;
    bytes[at] = static_cast<char>(ids.size());
    bytes.replace(at + 1, ids.size(), ids);
  }
};

TEST(ToolCheck, AWholeFileIsWhole) {
  const std::string master = ReadBytes(World() / "QAMObjek.dat");
  Ran ran = Tool({"check", "--dir", World().string()});
  EXPECT_EQ(ran.status, 0) << ran.out;
  // 1100 Objekte, each with its closing record; R10's Krieger holds a Heerführer.
  EXPECT_EQ(ran.out,
            "QAMObjek.dat: " + std::to_string(master.size() / kRecord) +
                " Datensätze\n1100 Objekte, 25 unter den Feldern, bis 2 Ebenen tief\nganz\n");
  EXPECT_EQ(master.size(), 2200 * kRecord);

  ran = Tool({"check", "--dir", World().string(), "--map", "Südland"});
  EXPECT_EQ(ran.status, 0) << ran.out;
  EXPECT_EQ(Lines(ran.out).back(), "ganz");

  // Without the player file nobody's owner can be checked, and the check says so.
  const fs::path alone = FreshDir("check-alone");
  fs::copy(World() / "QAMObjek.dat", alone);
  ran = Tool({"check", "--dir", alone.string()});
  EXPECT_EQ(ran.status, 0) << ran.out;
  EXPECT_NE(ran.out.find("ohne QAMSpiel.dat: die Besitzer sind nicht geprüft\n"), std::string::npos)
      << ran.out;
}

TEST(ToolCheck, FindsEachDefectOfACraftedFile) {
  const MapBytes whole{ReadBytes(World() / "QAMObjek.dat")};
  // Nordtal's Hauptstadt Nordburg on R10, which the defects are made in.
  const std::size_t city = whole.Find(*Cp437FromUtf8("Hauptsta|Gebäude|"));
  const std::string number = std::to_string(city + 1);
  const std::string closing = whole.bytes.substr(whole.bytes.size() - kRecord);
  const struct {
    const char* defect;
    std::function<void(MapBytes&)> craft;
    std::vector<std::string> said;  // the defects named, one "Mangel:" line each
  } cases[] = {
      {"an empty ID",
       [&](MapBytes& m) { m.SetIds(city, "Hauptsta||Geb\x84ude|"); },
       {"Datensatz " + number + ": IDs \"Hauptsta||Gebäude|\" kommen beim Laden anders zurück"}},
      {"an ID of more than 8 characters",
       [&](MapBytes& m) { m.SetIds(city, "Hauptstadt|Geb\x84ude|"); },
       {"Datensatz " + number + ": IDs \"Hauptstadt|Gebäude|\" kommen beim Laden anders zurück"}},
      {"no bar after the last ID",
       [&](MapBytes& m) { m.SetIds(city, "Hauptsta|Geb\x84ude"); },
       {"Datensatz " + number + ": IDs \"Hauptsta|Gebäude\" kommen beim Laden anders zurück"}},
      {"a column not its field's",
       [&](MapBytes& m) { m.bytes[city * kRecord] = 19; },
       {"Objekt \"Nordburg\" im Feld R10 steht auf S10"}},
      {"a row not its field's",
       [&](MapBytes& m) { m.bytes[city * kRecord + 1] = 11; },
       {"Objekt \"Nordburg\" im Feld R10 steht auf R11"}},
      {"records after the last field",
       [&](MapBytes& m) { m.bytes += closing + closing; },
       {"2 Datensätze nach dem letzten Feld werden nicht gelesen"}},
      {"a file cut inside a block",
       [&](MapBytes& m) { m.bytes.resize((city + 1) * kRecord); },
       {"QAMObjek.dat nicht geladen: Datei endet zu früh, in Datensatz " +
        std::to_string(city + 2) + " (Fehler 100)"}},
      {"a file cut inside a record",
       [&](MapBytes& m) { m.bytes.resize((city + 1) * kRecord + 100); },
       {"100 Bytes nach dem letzten ganzen Datensatz",
        "QAMObjek.dat nicht geladen: Datei endet zu früh, in Datensatz " +
            std::to_string(city + 2) + " (Fehler 100)"}},
      {"a damaged length byte",
       [&](MapBytes& m) { m.bytes[city * kRecord + 265] = 21; },
       {"QAMObjek.dat nicht geladen: Datensatz " + number + " ist beschädigt (Fehler 100)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.defect);
    const fs::path game = FreshDir("check-defect");
    fs::copy(World() / "QAMSpiel.dat", game);
    MapBytes crafted = whole;
    c.craft(crafted);
    WriteBytes(game / "QAMObjek.dat", crafted.bytes);
    const Ran ran = Tool({"check", "--dir", game.string()});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.err, "");
    std::vector<std::string> named;
    for (const std::string& line : Lines(ran.out)) {
      if (line.rfind("Mangel: ", 0) == 0) named.push_back(line.substr(8));
    }
    EXPECT_EQ(named, c.said) << ran.out;
    EXPECT_EQ(Lines(ran.out).back(), "nicht ganz: " + std::to_string(c.said.size()) +
                                         (c.said.size() == 1 ? " Mangel" : " Mängel"));
  }
}

// Owners are judged as the tallies and the copy mode judge them: an owner number belongs to a
// realm when it shows as that realm's name. With the realms "9", "Non-Player-Char" and
// "Piraten", owner 9 shows as "9" (there is no ninth player) and so belongs to the first realm.
TEST(ToolCheck, AnOwnerOfNoRealmIsANoteAndOnlyStrictCountsIt) {
  const fs::path made = FreshDir("check-owners-made");
  ASSERT_EQ(
      ReplayKeys(made, "$Anna<Ret>9<Ret>$Bert<Ret>Non-Player-Char<Ret>$Carla<Ret>Piraten<Ret>\\")
          .status,
      0);
  const MapBytes empty{ReadBytes(made / "QAMObjek.dat")};
  const std::string closing = empty.bytes.substr(empty.bytes.size() - kRecord);
  // In a world without objects every field is one record and its closing one: the owners given
  // are those of A1, A2, ... in turn.
  const auto owners = [](std::vector<int> besitz) {
    return [besitz](MapBytes& m) {
      for (std::size_t i = 0; i < besitz.size(); ++i) {
        m.bytes[2 * i * kRecord + 264] = static_cast<char>(besitz[i]);
      }
    };
  };
  const auto note = [](const char* field, int besitz) {
    return "Hinweis: Objekt \"unbenannt\" auf " + std::string(field) + ": Besitzer " +
           std::to_string(besitz) + " gehört zu keinem Reich";
  };
  const struct {
    const char* what;
    std::function<void(MapBytes&)> craft;
    bool strict;
    int status;
    std::vector<std::string> said;  // the lines after the counts
  } cases[] = {
      {"owners that show as realms", owners({9, 2, 3, 0}), false, 0, {"ganz"}},
      {"owners of no realm",
       owners({200, 4}),
       false,
       0,
       {note("A1", 200), note("A2", 4), "ganz, 2 Hinweise"}},
      {"strict, with a note",
       owners({9, 200}),
       true,
       1,
       {note("A2", 200), "nicht ganz: 1 Hinweis (--strict)"}},
      {"strict, without a note", owners({9, 1}), true, 0, {"ganz"}},
      {"a note beside a defect",
       [&](MapBytes& m) {
         owners({5})(m);
         m.bytes += closing;
       },
       false,
       1,
       {"Mangel: 1 Datensatz nach dem letzten Feld wird nicht gelesen", note("A1", 5),
        "nicht ganz: 1 Mangel, 1 Hinweis"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path game = FreshDir("check-owners");
    fs::copy(made / "QAMSpiel.dat", game);
    MapBytes crafted = empty;
    c.craft(crafted);
    WriteBytes(game / "QAMObjek.dat", crafted.bytes);
    std::vector<std::string> args = {"check", "--dir", game.string()};
    if (c.strict) args.emplace_back("--strict");
    const Ran ran = Tool(args);
    EXPECT_EQ(ran.status, c.status);
    EXPECT_EQ(ran.err, "");
    const auto lines = Lines(ran.out);
    ASSERT_GE(lines.size(), 2u) << ran.out;
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()), c.said) << ran.out;
  }
}

// A file of any size is read in pieces: what the tool holds is bounded by the world, never by
// the file; and a file that is no file is said to be what it is, without waiting on it.
TEST(ToolCheck, AHugeFileIsReadInPiecesAndAPipeIsRefused) {
  const fs::path game = FreshDir("huge");
  { std::ofstream create(game / "QAMObjek.dat"); }
  fs::resize_file(game / "QAMObjek.dat", std::uintmax_t{512} << 20);  // zeros, taking no room
  const std::string command =
      std::string(SPIELLEITER_TOOL) + " check --dir " + Quoted(game.string()) + " >/dev/null 2>&1";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int raw = 0;
  rusage usage{};
  ::wait4(pid, &raw, 0, &usage);
  EXPECT_EQ(WEXITSTATUS(raw), 1);  // not whole: nested deeper than any world
  // Half the file: the world built so far, the pieces read ahead (sixteen of 1 MiB), and what the
  // address sanitizer keeps beside them in its build.
  EXPECT_LT(usage.ru_maxrss, 256L * 1024) << "kB held for a file of 512 MiB";

  const fs::path pipe = FreshDir("pipe");
  ASSERT_EQ(::mkfifo((pipe / "QAMObjek.dat").c_str(), 0600), 0);
  const Ran ran = Tool({"check", "--dir", pipe.string()});
  EXPECT_EQ(ran.status, 5);
  EXPECT_EQ(ran.err, "spielleiter-tool: QAMObjek.dat nicht geladen: ist eine Pipe (Fehler 5)\n");
}

// A file nested far deeper than the workbench makes or loads: every command refuses it in one
// line without building the tree, and the check measures it without loading it.
TEST(ToolCheck, AFileNestedAHundredThousandLevelsIsRefusedByEveryCommand) {
  const MapBytes whole{ReadBytes(World() / "QAMObjek.dat")};
  const std::size_t city = whole.Find(*Cp437FromUtf8("Hauptsta|Gebäude|"));
  const std::string objekt = whole.bytes.substr(city * kRecord, kRecord);
  const std::string closing = whole.bytes.substr(whole.bytes.size() - kRecord);
  constexpr int kLevels = 100'000;
  std::string nest;
  nest.reserve(2 * kLevels * kRecord);
  for (int i = 0; i < kLevels; ++i) nest += objekt;
  for (int i = 0; i < kLevels; ++i) nest += closing;
  const fs::path game = CopyOf(World(), "tief");
  WriteBytes(game / "QAMObjek.dat",
             whole.bytes.substr(0, kRecord) + nest + whole.bytes.substr(kRecord));

  const std::string refused = "QAMObjek.dat nicht geladen: Datensatz " +
                              std::to_string(kDeepestNesting + 2) +
                              " zu tief verschachtelt (Fehler 100)";
  Ran ran = Tool({"check", "--dir", game.string()});
  EXPECT_EQ(ran.status, 1) << ran.out;
  EXPECT_NE(ran.out.find("Mangel: " + refused + "\n"), std::string::npos) << ran.out;
  EXPECT_NE(
      ran.out.find(std::to_string(1100 + kLevels) + " Objekte, " + std::to_string(25 + kLevels) +
                   " unter den Feldern, bis " + std::to_string(kLevels) +
                   " Ebenen tief (geladen werden höchstens 1000)\n"),
      std::string::npos)
      << ran.out;

  const fs::path out = FreshDir("tief-aus");
  const std::vector<std::vector<std::string>> commands = {
      {"dump"},    {"render", (out / "karte.png").string()}, {"stats"},
      {"reports"}, {"diff", "--realm", "Nordtal"},           {"publish", (out / "seiten").string()},
  };
  for (std::vector<std::string> command : commands) {
    SCOPED_TRACE(command.front());
    command.insert(command.begin() + 1, {"--dir", game.string()});
    ran = Tool(command);
    EXPECT_NE(ran.status, 0);
    EXPECT_EQ(ran.err, "spielleiter-tool: " + refused + "\n");
  }
  EXPECT_TRUE(FileNames(out).empty());
  EXPECT_EQ(FileNames(game), FileNames(World()));  // no report written

  // The workbench's "L" refuses it the same way, on the status line.
  const fs::path keys = RunsDir() / "tief.keys";
  WriteBytes(keys, "L");
  const fs::path log = RunsDir() / "tief.tsv";
  ran = Execute(SPIELLEITER_REPLAY,
                {"--dir", game.string(), "--keys", keys.string(), "--text-log", log.string()});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_NE(ReadBytes(log).find(*Cp437FromUtf8(refused)), std::string::npos);
}

// A folder the game keeps, named as the target before the game made it: refused as when it is
// there, and not left behind (made, it would stand in the way of the first dated copy).
TEST(ToolPublish, AKeptFolderNotYetMadeIsRefusedAndNotMade) {
  const fs::path game = CopyOf(World(), "kept-not-made");
  fs::remove_all(game / "Sicherung");
  const Ran ran = Tool({"publish", "--dir", game.string(), (game / "Sicherung").string()});
  EXPECT_EQ(ran.status, 2);
  EXPECT_EQ(ran.err, "spielleiter-tool: " + (game / "Sicherung").string() +
                         " nicht geschrieben: gehört zum Spiel (Sicherung)\n");
  EXPECT_FALSE(fs::exists(game / "Sicherung"));
}

TEST(ToolReports, APlayerFileLongerThanAnyGameIsRefusedAndTheFolderHeldElsewhereToo) {
  const fs::path game = CopyOf(World(), "long-players");
  fs::resize_file(game / "QAMSpiel.dat", std::uintmax_t{50} << 30);
  const Ran longFile = Tool({"reports", "--dir", game.string()});
  EXPECT_EQ(longFile.status, 100);
  EXPECT_EQ(longFile.err,
            "spielleiter-tool: QAMSpiel.dat nicht geladen: zu lang für ein Spiel (Fehler 100)\n");

  // A workbench holding the folder: the tool writes nothing into it.
  const int held = ::open(game.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  const Ran refused = Tool({"reports", "--dir", game.string()});
  ::close(held);
  EXPECT_EQ(refused.status, 4);
  EXPECT_EQ(refused.err, "spielleiter-tool: Ordner wird von Prozess " + std::to_string(::getpid()) +
                             " benutzt: Auswertungen und Statisti.txt nicht geschrieben\n");
}

TEST(ToolCheck, AMissingFileGivesItsErrorNumberInOneLine) {
  const Ran ran = Tool({"check", "--dir", World().string(), "--map", "Westreich"});
  EXPECT_EQ(ran.status, 2);
  EXPECT_EQ(ran.out, "");
  ASSERT_EQ(Lines(ran.err).size(), 1u) << ran.err;
  EXPECT_NE(ran.err.find("Westreich.dat"), std::string::npos) << ran.err;
}

TEST(ToolFiles, AFileFailureGivesTheFileLayersNumberInOneLine) {
  const std::string players = ReadBytes(World() / "QAMSpiel.dat");
  const std::string master = ReadBytes(World() / "QAMObjek.dat");
  const struct {
    const char* what;
    const char* file;  // left out when the bytes are empty
    std::string bytes;
    int status;
  } cases[] = {
      {"no map file", "QAMObjek.dat", "", 2},
      {"no player file", "QAMSpiel.dat", "", 2},
      {"a cut map file", "QAMObjek.dat", master.substr(0, 1000 * kRecord), 100},
      {"a cut player file", "QAMSpiel.dat", players.substr(0, 120), 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path game = CopyOf(World(), "file-failure");
    fs::remove(game / c.file);
    if (!c.bytes.empty()) WriteBytes(game / c.file, c.bytes);
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"reports"},
          {"stats"},
          {"stats", "--csv"},
          {"diff", "--realm", "Nordreich"},
          {"render", "--all-players", (game / "bilder").string()}}) {
      std::vector<std::string> args = command;
      args.insert(args.begin() + 1, {"--dir", game.string()});
      const Ran ran = Tool(args);
      EXPECT_EQ(ran.status, c.status) << command[0];
      EXPECT_EQ(ran.out, "") << command[0];
      EXPECT_EQ(Lines(ran.err).size(), 1u) << command[0] << ": " << ran.err;
      EXPECT_NE(ran.err.find(c.file), std::string::npos) << command[0] << ": " << ran.err;
    }
    EXPECT_FALSE(fs::exists(game / "Statisti.txt"));
    EXPECT_FALSE(fs::exists(game / "Nordreich.TXT"));
  }
}

// A command line run by the shell, with its output and errors kept (for a folder to start in,
// a redirection of the program's own, a limit).
Ran Shell(const std::string& script) {
  const fs::path out = RunsDir() / "out.txt";
  const fs::path err = RunsDir() / "err.txt";
  const std::string command =
      "(" + script + ") >" + Quoted(out.string()) + " 2>" + Quoted(err.string());
  const int raw = std::system(command.c_str());
  Ran ran;
  ran.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  ran.out = ReadBytes(out);
  ran.err = ReadBytes(err);
  return ran;
}

// Every output the tool and the runner write on request, aimed at a game file by every way of
// naming one: refused in one line with status 2, and the file stays as it was.
TEST(ToolFiles, NoOutputLandsOnAGameFile) {
  const fs::path game = CopyOf(World(), "game");
  const fs::path other = CopyOf(World(), "andere");
  const fs::path half = FreshDir("halb");  // a world without its player file yet
  fs::copy(World() / "QAMObjek.dat", half / "QAMObjek.dat");
  const fs::path pages = FreshDir("seiten");
  fs::copy(World() / "QAMObjek.dat", game / "QAMObjek.bak");
  fs::create_directories(game / "Sicherung");
  const std::string copy = "Sicherung/QAMObjek-000001-2026-12-24-081503.dat";
  WriteBytes(game / copy, "eine Kopie");
  fs::create_symlink(game / "QAMObjek.dat", pages / "verweis.png");
  fs::create_symlink("../game/Nordreich.dat", pages / "Nordreich.html");
  const std::string tool = SPIELLEITER_TOOL;
  const std::string replay = SPIELLEITER_REPLAY;
  const std::string g = Quoted(game.string());
  const std::string keys = Quoted(Script("startup.keys").string());
  const std::string in = "--dir " + g + " ";
  const struct {
    std::string command;
    fs::path file;         // the game file it aims at
    std::string target;    // as the line names it
    std::string gameFile;  // what it is to the game
  } cases[] = {
      {tool + " render " + in + g + "/QAMObjek.dat", game / "QAMObjek.dat",
       game.string() + "/QAMObjek.dat", "QAMObjek.dat"},
      {tool + " render " + in + g + "/QAMSpiel.dat", game / "QAMSpiel.dat",
       game.string() + "/QAMSpiel.dat", "QAMSpiel.dat"},
      {tool + " render " + in + g + "/Südland.dat", game / "Südland.dat",
       game.string() + "/Südland.dat", "Südland.dat"},
      {tool + " render " + in + g + "/QAMObjek.bak", game / "QAMObjek.bak",
       game.string() + "/QAMObjek.bak", "QAMObjek.bak"},
      {tool + " render " + in + g + "/" + copy, game / copy, game.string() + "/" + copy, copy},
      {tool + " render " + in + g + "/Sicherung/neu.png", game / "Sicherung",
       game.string() + "/Sicherung/neu.png", "Sicherung/neu.png"},
      {tool + " render " + in + g + "/../andere/QAMObjek.dat", other / "QAMObjek.dat",
       game.string() + "/../andere/QAMObjek.dat", "QAMObjek.dat"},
      {tool + " render " + in + Quoted((half / "QAMSpiel.dat").string()), half,
       (half / "QAMSpiel.dat").string(), "QAMSpiel.dat"},
      {tool + " render " + in + Quoted((pages / "verweis.png").string()), game / "QAMObjek.dat",
       (pages / "verweis.png").string(), "QAMObjek.dat"},
      // From inside the game folder, one tab-completion away.
      {"cd " + g + " && " + tool + " render --map Nordreich Nordreich.dat", game / "Nordreich.dat",
       "Nordreich.dat", "Nordreich.dat"},
      {tool + " render --all-players " + in + g + "/Sicherung", game / "Sicherung",
       game.string() + "/Sicherung", "Sicherung"},
      {tool + " publish " + in + g + "/Sicherung", game / "Sicherung", game.string() + "/Sicherung",
       "Sicherung"},
      {tool + " publish " + in + Quoted(pages.string()), game / "Nordreich.dat",
       (pages / "Nordreich.html").string(), "Nordreich.dat"},
      {replay + " " + in + "--keys " + keys + " --text-log " + g + "/QAMObjek.dat",
       game / "QAMObjek.dat", game.string() + "/QAMObjek.dat", "QAMObjek.dat"},
      {replay + " " + in + "--keys " + keys + " --screenshot " + g + "/QAMSpiel.dat",
       game / "QAMSpiel.dat", game.string() + "/QAMSpiel.dat", "QAMSpiel.dat"},
  };
  const auto state = [](const fs::path& file) {
    return fs::is_directory(file) ? std::to_string(FileNames(file).size()) : ReadBytes(file);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const std::string before = state(c.file);
    const std::set<std::string> names = FileNames(game);
    const Ran ran = Shell(c.command);
    EXPECT_EQ(ran.status, 2);
    const std::string program =
        c.command.find(replay) != std::string::npos ? "spielleiter-replay: " : "spielleiter-tool: ";
    EXPECT_EQ(Lines(ran.err).back(),
              program + c.target + " nicht geschrieben: gehört zum Spiel (" + c.gameFile + ")");
    EXPECT_EQ(state(c.file), before);
    EXPECT_EQ(FileNames(game), names);
  }

  // Standard output redirected into a game file: appended to, the world would be damaged.
  const std::string world = ReadBytes(game / "QAMObjek.dat");
  for (const char* command : {"stats --csv", "dump", "check"}) {
    const Ran ran =
        Shell(tool + " " + std::string(command) + " " + in + ">>" + g + "/QAMObjek.dat");
    EXPECT_EQ(ran.status, 2) << command;
    EXPECT_EQ(ran.err,
              "spielleiter-tool: die Standardausgabe gehört zum Spiel (QAMObjek.dat): nichts "
              "ausgegeben\n")
        << command;
    EXPECT_EQ(ReadBytes(game / "QAMObjek.dat"), world) << command;
  }

  // Beside the game's files an output is written as ever.
  EXPECT_EQ(Shell(tool + " render " + in + g + "/Nordreich.png").status, 0);
  EXPECT_EQ(Shell(tool + " render " + in + g + "/Nordreichs.dat").status, 0);
  EXPECT_EQ(Shell(tool + " render " + in + Quoted((pages / "QAMObjek.dat").string())).status, 0);
}

// The copies for the players never go into the game folder itself, however it is named: there
// Nordmark.txt would take the place of Nordmark.TXT on a file system that ignores case. One
// line, status 2, nothing written, for reports --utf8 and for publish alike.
TEST(ToolReports, TheGameFolderItselfIsRefusedAsTheCopiesFolder) {
  const fs::path game = CopyOf(World(), "game");
  const fs::path link = TestRoot() / "verweis";
  fs::remove(link);
  fs::create_directory_symlink(game, link);
  const std::string tool = SPIELLEITER_TOOL;
  const std::string g = Quoted(game.string());
  const struct {
    std::string command;
    std::string target;
  } cases[] = {
      {tool + " reports --dir " + g + " --utf8 " + g, game.string()},
      {tool + " reports --dir " + g + " --utf8 " + g + "/", game.string() + "/"},
      {tool + " reports --dir " + g + " --utf8 " + Quoted(link.string()), link.string()},
      {"cd " + g + " && " + tool + " reports --utf8 .", "."},
      {"cd " + g + " && " + tool + " reports --utf8 ''", "."},
      {"cd " + g + " && " + tool + " reports --dir ../game --utf8 ../game", "../game"},
      {tool + " publish --dir " + g + " " + g, game.string()},
      {"cd " + g + " && " + tool + " publish .", "."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const Ran ran = Shell(c.command);
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(ran.err,
              "spielleiter-tool: " + c.target + " nicht geschrieben: ist der Ordner des Spiels\n");
    EXPECT_EQ(FileNames(game), FileNames(World()));
  }
  // A folder inside the game folder is another folder.
  EXPECT_EQ(Shell(tool + " reports --dir " + g + " --utf8 " + g + "/utf8").status, 0);
  EXPECT_EQ(FileNames(game / "utf8").size(), 5u);
}

// Pages, pictures and reports are put in place whole: a link named like one is replaced, never
// written through; a pipe, a folder or a read-only file is refused before anything waits or is
// written; a failure half-way leaves the file of the last run as it was.
TEST(ToolFiles, EveryFileWrittenIsWholeOrNotThere) {
  const fs::path game = CopyOf(World(), "game");
  const fs::path pages = FreshDir("seiten");
  const fs::path elsewhere = FreshDir("anderswo");
  const std::string tool = SPIELLEITER_TOOL;
  const std::string in = "--dir " + Quoted(game.string()) + " ";
  WriteBytes(elsewhere / "fremd.txt", "fremd");
  fs::create_symlink(elsewhere / "fremd.txt", pages / "Nordreich.html");
  fs::create_symlink(elsewhere / "fremd.txt", game / "Nordreich.TXT");
  fs::create_symlink(elsewhere / "fremd.txt", pages / "karte.png");
  ASSERT_EQ(Shell(tool + " publish " + in + Quoted(pages.string())).status, 0);
  ASSERT_EQ(Shell(tool + " reports " + in).status, 0);
  ASSERT_EQ(Shell(tool + " render " + in + Quoted((pages / "karte.png").string())).status, 0);
  for (const fs::path& file :
       {pages / "Nordreich.html", game / "Nordreich.TXT", pages / "karte.png"}) {
    EXPECT_FALSE(fs::is_symlink(file)) << file;
    EXPECT_GT(fs::file_size(file), 100u) << file;
  }
  EXPECT_EQ(ReadBytes(elsewhere / "fremd.txt"), "fremd");

  // A pipe named like a page: refused at once (the run would wait for a reader forever).
  fs::remove(pages / "index.html");
  ASSERT_EQ(::mkfifo((pages / "index.html").c_str(), 0600), 0);
  const Ran pipe = Shell("timeout 20 " + tool + " publish " + in + Quoted(pages.string()));
  EXPECT_EQ(pipe.status, 5);
  EXPECT_EQ(Lines(pipe.err).back(), "spielleiter-tool: " + (pages / "index.html").string() +
                                        " nicht geschrieben: ist eine Pipe (Fehler 5)");
  fs::remove(pages / "index.html");

  // A read-only page is refused as a read-only report is.
  const std::string page = ReadBytes(pages / "Nordreich.html");
  fs::permissions(pages / "Nordreich.html", fs::perms::owner_read);
  const Ran readOnly = Shell(tool + " publish " + in + Quoted(pages.string()));
  fs::permissions(pages / "Nordreich.html", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(readOnly.status, 5);
  EXPECT_EQ(Lines(readOnly.err).back(), "spielleiter-tool: " + (pages / "Nordreich.html").string() +
                                            " nicht geschrieben: schreibgeschützt (Fehler 5)");
  EXPECT_EQ(ReadBytes(pages / "Nordreich.html"), page);

  // Cut short by a full disk (a file size limit): the pages of the last run stay whole.
  const Ran full =
      Shell("trap '' XFSZ; ulimit -f 8; " + tool + " publish " + in + Quoted(pages.string()));
  EXPECT_EQ(full.status, 101);
  EXPECT_EQ(ReadBytes(pages / "Nordreich.html"), page);
  for (const std::string& name : FileNames(pages)) EXPECT_NE(name.front(), '.') << name;
}

// Every help page is German: the parser's own words are replaced, and each command's page names
// the command and its options.
TEST(ToolUsage, HelpOnEveryLevelIsGerman) {
  const std::vector<std::string> english = {
      "Usage",    "Options", "OPTIONS", "Subcommand", "SUBCOMMAND", "Positionals", "REQUIRED",
      "Print",    "message", "exit",    "TEXT",       "INT",        "Exactly",     "required",
      "Excludes", "Needs",   "Env",     "[Option",    "at least",   "at most",     "not expected"};
  const struct {
    const char* command;
    std::vector<std::string> shown;
  } pages[] = {
      // A name with an umlaut takes its place in the column like any other.
      {"",
       {"Aufruf: spielleiter-tool [OPTIONEN] BEFEHL\n", "\nBefehle:\n", "  check ",
        "\n  änderungen, aenderungen     was sich"}},
      {"zug", {"\n  --aufräumen,--aufraeumen K  stattdessen"}},
      {"reports",
       {"Aufruf: spielleiter-tool reports [OPTIONEN]\n", "  --dir ORDNER ", "  --utf8 ZIEL "}},
      {"render",
       {"Aufruf: spielleiter-tool render [OPTIONEN] ZIEL\n", "\nArgumente:\n",
        "  ZIEL PFAD (Pflicht) ", "  --scale ZAHL ", "  --labels ", "  --legend ", "  --crop "}},
      {"dump", {"Aufruf: spielleiter-tool dump [OPTIONEN]\n", "  --map NAME "}},
      {"stats", {"Aufruf: spielleiter-tool stats [OPTIONEN]\n", "  --csv "}},
      {"diff", {"Aufruf: spielleiter-tool diff [OPTIONEN]\n", "  --realm REICH (Pflicht) "}},
      {"check", {"Aufruf: spielleiter-tool check [OPTIONEN]\n", "  --strict "}},
      {"änderungen",
       {"Aufruf: spielleiter-tool änderungen [OPTIONEN]\n", "  --seit ZUG ", "  --realm REICH ",
        "  --json "}},
  };
  for (const auto& page : pages) {
    SCOPED_TRACE(page.command);
    std::vector<std::string> args;
    if (*page.command != '\0') args.emplace_back(page.command);
    args.emplace_back("--help");
    const Ran ran = Tool(args);
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.err, "");
    EXPECT_NE(
        ran.out.find("\nOptionen:\n  -h,--help                   zeigt diese Hilfe und endet\n"),
        std::string::npos)
        << ran.out;
    for (const std::string& shown : page.shown) {
      EXPECT_NE(ran.out.find(shown), std::string::npos) << shown << " in\n" << ran.out;
    }
    for (const std::string& word : english) {
      EXPECT_EQ(ran.out.find(word), std::string::npos) << word << " in\n" << ran.out;
    }
  }
}

// Wrong usage is one German line on standard error and status 2, whatever the parser found.
TEST(ToolUsage, WrongUsageIsOneGermanLine) {
  const struct {
    std::vector<std::string> args;
    const char* said;
  } wrong[] = {
      {{}, "kein Befehl angegeben"},
      {{"auswerten"}, "unbekannter Befehl \"auswerten\""},
      {{"--gruen"}, "nicht erwartet: --gruen"},
      {{"reports", "--gruen"}, "nicht erwartet: --gruen"},
      {{"reports", "dump"}, "nicht erwartet: dump"},
      {{"reports", "--utf8"}, "--utf8 braucht genau einen Wert"},
      {{"render", "a.png", "b.png", "c.png"}, "nicht erwartet: b.png c.png"},
      {{"diff"}, "--realm fehlt"},
      {{"render"}, "ZIEL fehlt"},
      {{"render", "--scale", "0", "karte.png"}, "--scale: 0 liegt nicht zwischen 1 und 16"},
      {{"render", "--scale", "17", "karte.png"}, "--scale: 17 liegt nicht zwischen 1 und 16"},
      {{"render", "--scale", "2x", "karte.png"}, "--scale: 2x ist keine ganze Zahl"},
      {{"render", "karte.png", "--scale"}, "--scale braucht genau einen Wert"},
      {{"diff", "--realm", "Nordreich", "--realm", "Südland"}, "--realm braucht genau einen Wert"},
      {{"check", "--strict=vielleicht"}, "--strict: Wert nicht verwendbar"},
  };
  for (const auto& c : wrong) {
    std::string shown;
    for (const std::string& arg : c.args) shown += " " + arg;
    SCOPED_TRACE("spielleiter-tool" + shown);
    const Ran ran = Tool(c.args);
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(ran.err, "spielleiter-tool: " + std::string(c.said) + " (Hilfe mit --help)\n");
  }
}

// Every program says its name and the one version number of the build, and ends with 0.
TEST(ToolUsage, EveryProgramSaysItsVersion) {
  std::vector<std::pair<std::string, std::string>> programs = {
      {SPIELLEITER_TOOL, "spielleiter-tool"}, {SPIELLEITER_REPLAY, "spielleiter-replay"}};
#ifdef SPIELLEITER_WORKBENCH
  programs.emplace_back(SPIELLEITER_WORKBENCH, "spielleiter");
#endif
  for (const auto& [program, name] : programs) {
    const Ran ran = Execute(program, {"--version"});
    EXPECT_EQ(ran.status, 0) << name;
    EXPECT_EQ(ran.out, name + " " + std::string(kVersion) + "\n");
    EXPECT_EQ(ran.err, "") << name;
  }
}

TEST(ToolUsage, AMissingFolderGivesThreeInOneLine) {
  const std::string missing = (TestRoot() / "no-such-folder").string();
  for (const std::vector<std::string>& command : {std::vector<std::string>{"reports"},
                                                  {"render", "karte.png"},
                                                  {"dump"},
                                                  {"stats", "--csv"},
                                                  {"diff", "--realm", "Nordreich"},
                                                  {"check"}}) {
    std::vector<std::string> args = command;
    args.insert(args.begin() + 1, {"--dir", missing});
    const Ran ran = Tool(args);
    EXPECT_EQ(ran.status, 3) << command[0];
    EXPECT_EQ(ran.out, "") << command[0];
    ASSERT_EQ(Lines(ran.err).size(), 1u) << command[0] << ": " << ran.err;
    EXPECT_NE(ran.err.find(missing), std::string::npos) << ran.err;
  }
}

}  // namespace
}  // namespace sl

namespace sl {
namespace {

// The sessions of the journal: one killed with a step unsaved, one that ended after its save
// (which leaves no file), and a torn last entry; listed with their steps and as JSON.
TEST(ToolJournal, ListsTheSessionsWithWhatIsUnsavedAndTheirSteps) {
  const fs::path dir = FreshDir("game");
  ASSERT_EQ(ReplayKeys(dir, "\\").status, 0);
  EXPECT_EQ(Lines(Tool({"journal", "--dir", dir.string()}).out),
            std::vector<std::string>{"kein Journal"});
  const fs::path keys = RunsDir() / "killed.txt";
  WriteBytes(keys, "L*<Right>*<Undo>");
  Execute(SPIELLEITER_REPLAY, {"--dir", dir.string(), "--keys", keys.string(), "--kill-at-end"});
  const Ran listed = Tool({"journal", "--dir", dir.string(), "--steps"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  std::vector<std::string> lines = Lines(listed.out);
  ASSERT_EQ(lines.size(), 8u) << listed.out;
  EXPECT_NE(lines[0].find(", 3 Schritte ungespeichert, von QAMObjek.dat ("), std::string::npos)
      << lines[0];
  for (std::string& line : lines) line = line.substr(line.rfind("  ") + 2);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()),
            (std::vector<std::string>{"Laden", "Schritt: Laden der Welt", "Datei gespeichert",
                                      "alles gespeichert", "Schritt: Terrain auf U12",
                                      "Schritt: Terrain auf V12", "Rückgängig"}))
      << listed.out;

  // Its last entry (the undo) torn by a cut: said, and the steps before it are what counts.
  fs::path session;
  for (const auto& entry : fs::directory_iterator(dir / "Journal")) session = entry.path();
  fs::resize_file(session, fs::file_size(session) - 3);
  const nlohmann::json json =
      nlohmann::json::parse(Tool({"journal", "--dir", dir.string(), "--json"}).out);
  ASSERT_EQ(json.size(), 1u);
  EXPECT_EQ(json[0]["unsaved_steps"], 2);
  EXPECT_EQ(json[0]["torn"], true);
  EXPECT_EQ(json[0]["base"][1]["name"], "QAMSpiel.dat");
}

// Where each entry of a session file ends: after the header (magic, version, process, time),
// each entry is its payload's length (4 bytes), kind (1), time (8), payload and checksum (4).
std::vector<std::size_t> EntryEnds(const std::string& session) {
  std::vector<std::size_t> ends;
  for (std::size_t at = 24; at + 4 <= session.size();) {
    std::size_t length = 0;
    for (int i = 0; i < 4; ++i) {
      length |= std::size_t{static_cast<unsigned char>(session[at + static_cast<std::size_t>(i)])}
                << (8 * i);
    }
    at += 4 + 1 + 8 + length + 4;
    ends.push_back(at);
  }
  return ends;
}

// The check reads every entry of Journal/ as a start of the workbench reads the sessions, and
// notes what it would not read as written; a whole session adds nothing, even with steps that
// are not saved. Notes, not defects: the game files load as saved all the same.
TEST(ToolCheck, NotesEachJournalFileAStartWouldNotReadAsWritten) {
  const fs::path made = FreshDir("journal-made");
  ASSERT_EQ(ReplayKeys(made, "\\").status, 0);
  const fs::path keys = RunsDir() / "killed.txt";
  WriteBytes(keys, "L*<Right>*<Undo>");
  Execute(SPIELLEITER_REPLAY, {"--dir", made.string(), "--keys", keys.string(), "--kill-at-end"});
  ASSERT_EQ(FileNames(made / "Journal").size(), 1u);
  const std::string name = *FileNames(made / "Journal").begin();
  const std::string session = ReadBytes(made / "Journal" / name);
  const std::vector<std::size_t> ends = EntryEnds(session);
  ASSERT_EQ(ends.size(), 7u);
  ASSERT_EQ(ends.back(), session.size());
  const std::string file = "Hinweis: Journal/" + name + ": ";
  const std::string torn = file + "letzter Eintrag abgerissen, ";

  const auto rewrite = [](std::function<void(std::string&)> change) {
    return [change](const fs::path& journal, const std::string& n) {
      std::string bytes = ReadBytes(journal / n);
      change(bytes);
      WriteBytes(journal / n, bytes);
    };
  };
  const auto cutTo = [&](std::size_t size) {
    return rewrite([size](std::string& bytes) { bytes.resize(size); });
  };
  const struct {
    const char* what;
    std::function<void(const fs::path& journal, const std::string& session)> craft;
    std::vector<std::string> said;  // the notes on the journal
    std::string verdict;
    bool strict = false;
  } cases[] = {
      {"a whole session with unsaved steps",
       [](const fs::path&, const std::string&) {},
       {},
       "ganz"},
      {"cut where an entry ends", cutTo(ends[5]), {}, "ganz"},
      {"cut inside the last entry",
       cutTo(session.size() - 3),
       {torn + "6 ganze Einträge bleiben"},
       "ganz, 1 Hinweis"},
      {"a wrong checksum in the last entry",
       rewrite([](std::string& bytes) { bytes.back() = static_cast<char>(bytes.back() ^ 1); }),
       {torn + "6 ganze Einträge bleiben"},
       "ganz, 1 Hinweis"},
      {"cut inside the second entry",
       cutTo(ends[0] + 1),
       {torn + "1 ganzer Eintrag bleibt"},
       "ganz, 1 Hinweis"},
      {"cut inside the first entry",
       cutTo(24 + 4),
       {torn + "0 ganze Einträge bleiben"},
       "ganz, 1 Hinweis"},
      {"cut inside the header",
       cutTo(12),
       {file + "schon der Kopf abgerissen, kein Eintrag bleibt"},
       "ganz, 1 Hinweis"},
      {"torn, with --strict",
       cutTo(session.size() - 3),
       {torn + "6 ganze Einträge bleiben"},
       "nicht ganz: 1 Hinweis (--strict)",
       true},
      {"a later version",
       rewrite([](std::string& bytes) { bytes[8] = 2; }),
       {file + "Journal der Version 2, diese Werkbank liest nur Version 1"},
       "ganz, 1 Hinweis"},
      {"no journal under a session's name",
       rewrite([](std::string& bytes) { bytes = "Notizen zur dritten Runde\n"; }),
       {file + "kein Journal"},
       "ganz, 1 Hinweis"},
      {"a session under another name, a folder and a link in the journal",
       [](const fs::path& journal, const std::string& n) {
         fs::copy(journal / n, journal / (n + ".bak"));
         fs::create_directory(journal / "alt");
         fs::create_symlink(journal / n, journal / ("a-" + n));
       },
       {file.substr(0, file.size() - 2) + ".bak: kein Journal",
        "Hinweis: Journal/a-" + name + ": kein Journal, sondern ein Verweis",
        "Hinweis: Journal/alt: kein Journal, sondern ein Ordner"},
       "ganz, 3 Hinweise"},
      {"Journal a file",
       [](const fs::path& journal, const std::string&) {
         fs::remove_all(journal);
         WriteBytes(journal, "");
       },
       {"Hinweis: Journal ist eine Datei, kein Ordner: bitte wegräumen"},
       "ganz, 1 Hinweis"},
      {"Journal a link to a folder",
       [](const fs::path& journal, const std::string&) {
         fs::rename(journal, journal.parent_path() / "Journal-echt");
         fs::create_directory_symlink("Journal-echt", journal);
       },
       {"Hinweis: Journal ist ein Verweis, kein Ordner: bitte wegräumen"},
       "ganz, 1 Hinweis"},
      // Owners of no realm beyond the hundred listed are only counted: the journal's note is
      // still named.
      {"beside more notes on owners than are listed",
       [&](const fs::path& journal, const std::string& n) {
         std::string map = ReadBytes(journal.parent_path() / "QAMObjek.dat");
         for (std::size_t field = 0; field < 101; ++field) map[2 * field * kRecord + 264] = '\x05';
         WriteBytes(journal.parent_path() / "QAMObjek.dat", map);
         cutTo(session.size() - 3)(journal, n);
       },
       {torn + "6 ganze Einträge bleiben"},
       "ganz, 102 Hinweise"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path game = FreshDir("journal-check");
    fs::copy(made, game, fs::copy_options::recursive);
    c.craft(game / "Journal", name);
    std::vector<std::string> args = {"check", "--dir", game.string()};
    if (c.strict) args.emplace_back("--strict");
    const Ran ran = Tool(args);
    EXPECT_EQ(ran.status, c.strict ? 1 : 0);
    EXPECT_EQ(ran.err, "");
    std::vector<std::string> notes;
    for (const std::string& line : Lines(ran.out)) {
      if (line.rfind("Hinweis: Journal", 0) == 0) notes.push_back(line);
    }
    EXPECT_EQ(notes, c.said) << ran.out;
    EXPECT_EQ(Lines(ran.out).back(), c.verdict) << ran.out;
  }
}

// zug: the current turn closed, its files kept under Züge/<Nummer>/ ------------------------

TEST(ToolZug, ClosesTheCurrentTurnAndTidyingKeepsTheLastTurns) {
  const fs::path game = CopyOf(World(), "zug");
  const std::string master = ReadBytes(game / "QAMObjek.dat");
  Ran ran = Tool({"zug", "--dir", game.string()});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.err, "");
  EXPECT_EQ(ran.out, "Zug 1 abgeschlossen: 4 Dateien in Züge/1, verlinkt\n");
  EXPECT_EQ(FileNames(game / "Züge" / "1"),
            (std::set<std::string>{"Nordreich.dat", "QAMObjek.dat", "QAMSpiel.dat", "Südland.dat",
                                   "Zug.txt"}));
  EXPECT_EQ(ReadBytes(game / "Züge" / "1" / "QAMObjek.dat"), master);
  // The reports written meanwhile go into the next turn.
  ASSERT_EQ(Tool({"reports", "--dir", game.string()}).status, 0);
  ran = Tool({"zug", "--dir", game.string()});
  EXPECT_EQ(ran.out, "Zug 2 abgeschlossen: 9 Dateien in Züge/2, verlinkt\n");
  EXPECT_EQ(Tool({"zug", "--dir", game.string()}).status, 0);

  // Tidying closes no turn; the ASCII spelling is the same option.
  ran = Tool({"zug", "--aufräumen", "2", "--dir", game.string()});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.out, "entfernt: Zug 1\n");
  ran = Tool({"zug", "--dir", game.string(), "--aufraeumen", "2"});
  EXPECT_EQ(ran.out, "nichts zu entfernen\n");
  EXPECT_EQ(FileNames(game / "Züge"), (std::set<std::string>{"2", "3"}));
  ran = Tool({"zug", "--aufräumen=1", "--dir", game.string()});
  EXPECT_EQ(ran.out, "entfernt: Zug 2\n");
  EXPECT_EQ(Tool({"zug", "--dir", game.string()}).out,
            "Zug 4 abgeschlossen: 9 Dateien in Züge/4, verlinkt\n");
  EXPECT_EQ(ReadBytes(game / "QAMObjek.dat"), master);
}

TEST(ToolZug, NothingIsDoneWhileAWorkbenchHoldsTheFolderNorInAFolderWithoutAGame) {
  const fs::path game = CopyOf(World(), "zug-held");
  ASSERT_EQ(Tool({"zug", "--dir", game.string()}).status, 0);
  ASSERT_EQ(Tool({"zug", "--dir", game.string()}).status, 0);
  const int held = ::open(game.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  const Ran closing = Tool({"zug", "--dir", game.string()});
  const Ran tidying = Tool({"zug", "--aufräumen", "1", "--dir", game.string()});
  ::close(held);
  const std::string by =
      "spielleiter-tool: Ordner wird von Prozess " + std::to_string(::getpid()) + " benutzt: ";
  EXPECT_EQ(closing.status, 4);
  EXPECT_EQ(closing.out, "");
  EXPECT_EQ(closing.err, by + "Zug nicht abgeschlossen\n");
  EXPECT_EQ(tidying.status, 4);
  EXPECT_EQ(tidying.out, "");
  EXPECT_EQ(tidying.err, by + "nichts entfernt\n");
  EXPECT_EQ(FileNames(game / "Züge"), (std::set<std::string>{"1", "2"}));

  const fs::path empty = FreshDir("zug-empty");
  WriteBytes(empty / "QAMSpiel.dat", ReadBytes(game / "QAMSpiel.dat"));
  const Ran none = Tool({"zug", "--dir", empty.string()});
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(
      none.err,
      "spielleiter-tool: kein Spiel im Ordner (QAMObjek.dat fehlt): Zug nicht abgeschlossen\n");
  EXPECT_FALSE(fs::exists(empty / "Züge"));
}

TEST(ToolZug, TheTurnsToKeepAreAWholeNumberFromOne) {
  const fs::path game = CopyOf(World(), "zug-keep");
  ASSERT_EQ(Tool({"zug", "--dir", game.string()}).status, 0);
  const struct {
    const char* given;
    const char* said;  // empty: taken
  } cases[] = {
      {"1", ""},
      {"01", ""},
      {"0", "mindestens 1 Zug bleibt, nicht 0"},
      {"00", "mindestens 1 Zug bleibt, nicht 00"},
      {"-1", "-1 ist keine ganze Zahl"},
      {"+1", "+1 ist keine ganze Zahl"},
      {"1.5", "1.5 ist keine ganze Zahl"},
      {"zwei", "zwei ist keine ganze Zahl"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    const Ran ran = Tool({"zug", "--dir", game.string(), "--aufräumen", c.given});
    if (*c.said == '\0') {
      EXPECT_EQ(ran.status, 0) << ran.err;
      EXPECT_EQ(ran.out, "nichts zu entfernen\n");
      continue;
    }
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(ran.err,
              std::string("spielleiter-tool: --aufräumen: ") + c.said + " (Hilfe mit --help)\n");
  }
  EXPECT_EQ(FileNames(game / "Züge"), std::set<std::string>{"1"});
}

}  // namespace
}  // namespace sl
