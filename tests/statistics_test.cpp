// Tests of the statistics: the layout of the three lines, the maximum and minimum block, the two
// screen pages with their waits, and the file Statisti.txt with its line ends.
#include "reports/statistics.h"
#include "modes/statistics_pages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/screen.h"
#include "screen/shell.h"
#include "support/world_builder.h"

namespace sl {
namespace {

// The world (and history) these tests build and work on.
World& world = test::TestWorld();

using test::MasterFeld;
using test::Put;

const std::string kBlank20(20, ' ');

// The three lines of a block whose tallies are all 0.
std::vector<std::string> ZeroBlock(const std::string& title) {
  return {title + std::string(20 - title.size(), ' ') +
              "|Kr:     0|Re:     0|Sc:     0|Ge:     0|Sk:       0|Hf:  0",
          kBlank20 + "|Ta:     0|Do:     0|St:     0|Hk:     0|Mi: 0|Za: 0|Sp:  0",
          kBlank20 + "|Bv:     0|Ei:     0|R\x81:     0|KF:     0|GS: 0"};
}

std::vector<std::string> Lines(const std::array<std::string, 3>& lines) {
  return {lines.begin(), lines.end()};
}

std::string FileBytes(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\r\n";
  return bytes;
}

TextLogEntry Cleared() {
  TextLogEntry entry;
  entry.clear = true;
  return entry;
}

TextLogEntry Drawn(int y, const std::string& text) {
  TextLogEntry entry;
  entry.x = 5;
  entry.y = y;
  entry.colour = 14;
  entry.text = text;
  return entry;
}

// The wait marker at the end of line 7 drawn in a colour: white while a page waits, light red
// for a flash, black when the wait is over.
void Marker(std::vector<TextLogEntry>& log, int colour) {
  log.push_back({WaitMarkerX(), StatusLineTop(7) + 1, colour, "\x1b", false, false});
  log.push_back({WaitMarkerX() + 3, StatusLineTop(7), colour, "\xd9", false, false});
}

class Statistics : public ::testing::Test {
 protected:
  void SetUp() override { test::FreshWorld(); }
};

TEST(StatLines, ZeroTalliesGiveTheLabelsWithRightAlignedZeros) {
  const auto lines = StatLines("Nord", TallyRow{});
  EXPECT_EQ(Lines(lines), ZeroBlock("Nord"));
  EXPECT_EQ(lines[0].size(), 79u);
  // A realm of the full 15 characters still leaves five blanks before the first label.
  EXPECT_EQ(StatLines("Fuenfzehn Zeich", TallyRow{})[0].substr(0, 24), "Fuenfzehn Zeich     |Kr:");
}

TEST(StatLines, NumbersFillTheirWidthOrAreWrittenWholeAndShiftTheRest) {
  const struct {
    std::int32_t mine;
    const char* entries;
  } cases[] = {
      {7, "|Mi: 7|Za: 0|Sp:  0"},          {42, "|Mi:42|Za: 0|Sp:  0"},
      {-1, "|Mi:-1|Za: 0|Sp:  0"},         {-12, "|Mi:-12|Za: 0|Sp:  0"},
      {123456, "|Mi:123456|Za: 0|Sp:  0"},  // four places further right
  };
  for (const auto& c : cases) {
    TallyRow row{};
    row[kMine] = c.mine;
    const std::string line = StatLines("", row)[1];
    EXPECT_EQ(line.substr(line.find("|Mi:")), c.entries) << c.mine;
  }
  TallyRow row{};
  row[kKrieger] = -12345;
  row[kSklaven] = 1234567;
  row[kHeerfuehrer] = 1000;
  EXPECT_EQ(StatLines("", row)[0].substr(20),
            "|Kr:-12345|Re:     0|Sc:     0|Ge:     0|Sk: 1234567|Hf:1000");
}

TEST(StatLines, CitiesAreTheCapitalsAndTheTownsTogether) {
  TallyRow row{};
  row[kHauptstadt] = 2;
  row[kStadt] = 3;
  row[kDorf] = 11;
  EXPECT_EQ(StatLines("", row)[1].substr(20, 30), "|Ta:     0|Do:    11|St:     5");
  row[kHauptstadt] = 2147483647;
  row[kStadt] = 1;  // the sum wraps like every tally
  EXPECT_EQ(StatLines("", row)[1].substr(40, 15), "|St:-2147483648");
}

// Nord holds two capitals, Sued three towns, the pirates a hundred of each and more warriors.
void TwoRealmsAndPirates() {
  test::AddPlayer("Anna", "Nord", test::Grid::None);
  test::AddPlayer("Kaptn", "Piraten", test::Grid::None);
  test::AddPlayer("Bert", "Sued", test::Grid::None);
  for (int i = 0; i < 2; ++i) Put(MasterFeld(1, 1), {"Hauptsta", "Gebäude"_cp}, {.Besitz = 1});
  for (int i = 0; i < 3; ++i) Put(MasterFeld(2, 1), {"Stadt", "Gebäude"_cp}, {.Besitz = 3});
  for (int i = 0; i < 100; ++i) Put(MasterFeld(3, 1), {"Stadt", "Gebäude"_cp}, {.Besitz = 2});
  Put(MasterFeld(1, 1), {"Krieger", "Truppe"}, {.Anzahl = 40, .Besitz = 1});
  Put(MasterFeld(2, 1), {"Krieger", "Truppe"}, {.Anzahl = 25, .Besitz = 3});
  Put(MasterFeld(3, 1), {"Krieger", "Truppe"}, {.Anzahl = 9000, .Besitz = 2});
}

TEST_F(Statistics, BlocksInListOrderThenMaximumAndMinimumOfTheRealPlayers) {
  TwoRealmsAndPirates();
  const std::vector<std::string> lines = StatisticsLines(TallyAll(world));
  ASSERT_EQ(lines.size(), 15u);
  const std::string kr = "|Re:     0|Sc:     0|Ge:     0|Sk:       0|Hf:  0";
  EXPECT_EQ(lines[0], "Nord                |Kr:    40" + kr);
  EXPECT_EQ(lines[1], kBlank20 + "|Ta:     0|Do:     0|St:     2|Hk:     0|Mi: 0|Za: 0|Sp:  0");
  EXPECT_EQ(lines[3], "Piraten             |Kr:  9000" + kr);  // a block of its own
  EXPECT_EQ(lines[4], kBlank20 + "|Ta:     0|Do:     0|St:   100|Hk:     0|Mi: 0|Za: 0|Sp:  0");
  EXPECT_EQ(lines[6], "Sued                |Kr:    25" + kr);
  EXPECT_EQ(lines[7], kBlank20 + "|Ta:     0|Do:     0|St:     3|Hk:     0|Mi: 0|Za: 0|Sp:  0");
  // The cities of the maximum are the largest capitals plus the largest towns: 2 + 3, though no
  // realm holds five; those of the minimum 0 + 0. The pirates take no part.
  EXPECT_EQ(lines[9], "Maximum             |Kr:    40" + kr);
  EXPECT_EQ(lines[10], kBlank20 + "|Ta:     0|Do:     0|St:     5|Hk:     0|Mi: 0|Za: 0|Sp:  0");
  EXPECT_EQ(lines[12], "Minimum             |Kr:    25" + kr);
  EXPECT_EQ(lines[13], kBlank20 + "|Ta:     0|Do:     0|St:     0|Hk:     0|Mi: 0|Za: 0|Sp:  0");
  // Warriors of Wert 0 are worth 2 each; no realm owns a field.
  EXPECT_EQ(lines[11], kBlank20 + "|Bv:     0|Ei:     0|R\x81:    80|KF:     0|GS: 0");
  EXPECT_EQ(lines[14], kBlank20 + "|Bv:     0|Ei:     0|R\x81:    50|KF:     0|GS: 0");
}

TEST_F(Statistics, WithoutPlayersOnlyTheMaximumAndMinimumLinesAllZero) {
  std::vector<std::string> expected = ZeroBlock("Maximum");
  for (const std::string& line : ZeroBlock("Minimum")) expected.push_back(line);
  EXPECT_EQ(StatisticsLines(TallyAll(world)), expected);

  test::ScratchDirectory dir{"statistics"};
  test::Keys("<Ret><Ret>");
  ShowStatistics(world);
  std::vector<TextLogEntry> drawn = TextLog();
  ASSERT_EQ(drawn.size(), 17u);  // with the marker of each wait, drawn and taken away
  EXPECT_TRUE(drawn[0].clear);
  EXPECT_TRUE(drawn[5].clear);  // the first page stayed empty
  for (std::size_t n = 0; n < 6; ++n) EXPECT_EQ(drawn[6 + n].text, expected[n]);
  EXPECT_TRUE(drawn[16].clear);
  EXPECT_EQ(dir.Read("Statisti.txt"), FileBytes(expected));
}

TEST_F(Statistics, TwoPagesOnTheScreenEachWaitingThenTheScreenCleared) {
  TwoRealmsAndPirates();
  test::ScratchDirectory dir{"statistics"};
  const std::vector<std::string> lines = StatisticsLines(TallyAll(world));
  // The player blocks from y 45 on, 45 pixels apart; then the maximum at y 0 and the minimum
  // at y 45, every line at x 5 in colour 14.
  // Each page waits with the marker at the end of line 7.
  const int ys[] = {45, 60, 75, 90, 105, 120, 135, 150, 165, 0, 15, 30, 45, 60, 75};
  std::vector<TextLogEntry> firstPage{Cleared()};
  for (std::size_t n = 0; n < 9; ++n) firstPage.push_back(Drawn(ys[n], lines[n]));
  Marker(firstPage, 15);
  std::vector<TextLogEntry> secondPage{Cleared()};
  for (std::size_t n = 9; n < lines.size(); ++n) secondPage.push_back(Drawn(ys[n], lines[n]));
  Marker(secondPage, 15);
  // The pages with the keys flashed before each wait ends, and the marker taken away.
  const auto pages = [&](int othersOnFirst, int othersOnSecond, bool ended) {
    std::vector<TextLogEntry> log = firstPage;
    for (int i = 0; i < othersOnFirst; ++i) {
      Marker(log, 12);
      Marker(log, 15);
    }
    Marker(log, 0);
    log.insert(log.end(), secondPage.begin(), secondPage.end());
    if (!ended) return log;
    for (int i = 0; i < othersOnSecond; ++i) {
      Marker(log, 12);
      Marker(log, 15);
    }
    Marker(log, 0);
    log.push_back(Cleared());
    return log;
  };

  const auto same = [](const std::vector<TextLogEntry>& got,
                       const std::vector<TextLogEntry>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(got[i].clear, want[i].clear);
      if (want[i].clear) continue;
      EXPECT_EQ(got[i].x, want[i].x);
      EXPECT_EQ(got[i].y, want[i].y);
      EXPECT_EQ(got[i].colour, want[i].colour);
      EXPECT_EQ(got[i].text, want[i].text);
    }
  };

  // No key: the first page waits, and nothing is written.
  EXPECT_THROW(ShowStatistics(world), ProgramEnd);
  same(TextLog(), firstPage);
  EXPECT_EQ(dir.Files(), std::vector<std::string>{}) << "no temporary file stays behind";

  // One key: the second page waits, with the file already complete.
  ClearTextLog();
  test::Keys("<Ret>");
  EXPECT_THROW(ShowStatistics(world), ProgramEnd);
  same(TextLog(), pages(0, 0, false));
  EXPECT_EQ(dir.Read("Statisti.txt"), FileBytes(lines));

  // Other keys do not end a wait, and each flashes the marker; Esc ends it as well as Return.
  ClearTextLog();
  test::Keys("x <Esc>j<Ret>");
  ShowStatistics(world);
  same(TextLog(), pages(2, 1, true));
  EXPECT_EQ(ScriptedKeysLeft(), 0u);
}

TEST_F(Statistics, TheFileIsReplacedOnEveryRun) {
  test::ScratchDirectory dir{"statistics"};
  dir.Write("Statisti.txt", std::string(20000, 'x'));
  test::AddPlayer("Anna", "Nord", test::Grid::None);
  test::Keys("<Ret><Ret>");
  ShowStatistics(world);
  std::vector<std::string> expected = ZeroBlock("Nord");
  for (const std::string& line : ZeroBlock("Maximum")) expected.push_back(line);
  for (const std::string& line : ZeroBlock("Minimum")) expected.push_back(line);
  const std::string first = dir.Read("Statisti.txt");
  EXPECT_EQ(first, FileBytes(expected));
  EXPECT_EQ(first.substr(0, 82), ZeroBlock("Nord")[0] + "\r\r\n");

  Put(MasterFeld(1, 1), {"Krieger", "Truppe"}, {.Anzahl = 40, .Besitz = 1});
  test::Keys("<Ret><Ret>");
  ShowStatistics(world);
  EXPECT_EQ(dir.Read("Statisti.txt"), FileBytes(StatisticsLines(TallyAll(world))));
  EXPECT_NE(dir.Read("Statisti.txt"), first);
  EXPECT_EQ(dir.Files(), std::vector<std::string>{"Statisti.txt"});
}

TEST_F(Statistics, BlocksBelowTheScreenAreInTheFileOnly) {
  for (int i = 1; i <= 11; ++i)
    test::AddPlayer("Spieler", "Reich" + std::to_string(i), test::Grid::None);
  test::ScratchDirectory dir{"statistics"};
  // The first page as it waits: the tenth block starts at y 450, its third line at 480 lies
  // below the last pixel row, and so does the whole eleventh block.
  EXPECT_THROW(ShowStatistics(world), ProgramEnd);
  EXPECT_TRUE(test::WasDrawn(5, 480, ZeroBlock("")[2]));
  EXPECT_TRUE(test::WasDrawn(5, 495, ZeroBlock("Reich11")[0]));
  bool secondLineShows = false;
  for (int x = 5; x < 5 + 8 * 79; ++x) secondLineShows |= PixelAt(x, 465) == 14;
  EXPECT_TRUE(secondLineShows);
  EXPECT_EQ(MaxY(), 479);

  test::Keys("<Ret><Ret>");
  ShowStatistics(world);
  const std::vector<std::string> lines = StatisticsLines(TallyAll(world));
  ASSERT_EQ(lines.size(), 39u);
  EXPECT_EQ(lines[30], ZeroBlock("Reich11")[0]);
  EXPECT_EQ(dir.Read("Statisti.txt"), FileBytes(lines));
}

TEST_F(Statistics, AFileThatCannotBeWrittenIsNamedOnLineSeven) {
  test::ScratchDirectory dir{"statistics"};
  std::filesystem::create_directories(dir.Path("Statisti.txt"));  // a directory has its name
  dir.Write("Statisti.txt/inside", "");
  test::Keys("<Ret><Ret><Ret>");
  ShowStatistics(world);
  EXPECT_EQ(ScriptedKeysLeft(), 0u);  // the message waited too
  EXPECT_EQ(test::LastTextAt(5, StatusLineTop(7)).rfind("Statisti.txt nicht geschrieben", 0), 0u)
      << test::LastTextAt(5, StatusLineTop(7));
  EXPECT_EQ(dir.Files(), std::vector<std::string>{"Statisti.txt"});  // no file left behind
}

}  // namespace
}  // namespace sl
