// Tests of the screen shell: the status line bands, the number field, the text field and the
// wait for Return or Esc.
#include "screen/shell.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend.h"
#include "platform/font.h"
#include "platform/headless/headless.h"
#include "platform/screen.h"
#include "support/world_builder.h"

namespace sl {
namespace {

// Leaves colour as the current colour. Tests that later expect 15 therefore show that the code
// under test set it.
void FillScreen(int colour) {
  SetColour(colour);
  for (int y = 0; y <= MaxY(); ++y) DrawLine(0, y, MaxX(), y);
}

bool RowIs(int y, int colour) {
  for (int x = 0; x <= MaxX(); ++x) {
    if (PixelAt(x, y) != colour) return false;
  }
  return true;
}

// The 8 x 8 cell at (x, y) shows the glyph of ch in white on black; a blank shows nothing.
::testing::AssertionResult CellShows(int x, int y, char ch) {
  // Compares all 64 pixels, so stray pixels between the strokes fail too, and a blank passes only
  // on a fully black cell. The failure message names the first wrong pixel.
  const auto& glyph = kFont8x8[static_cast<unsigned char>(ch)];
  for (int row = 0; row < 8; ++row) {
    for (int col = 0; col < 8; ++col) {
      const bool set = (glyph[static_cast<std::size_t>(row)] & (0x80u >> col)) != 0;
      if (PixelAt(x + col, y + row) != (set ? 15 : 0)) {
        return ::testing::AssertionFailure()
               << "pixel " << x + col << "," << y + row << " of '" << ch << "'";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Status line n and the first and last pixel row of its band, both inclusive.
struct Band {
  int n, first, last;
};

class StatusLineBand : public ::testing::TestWithParam<Band> {};

TEST_P(StatusLineBand, ClearsItsElevenRowsAcrossTheWholeWidthAndNothingElse) {
  const Band band = GetParam();
  FillScreen(9);
  // With an empty text only the clearing of the band can change pixels, so the row check below
  // needs no exception for letters.
  StatusLine(static_cast<std::int16_t>(band.n), {});
  EXPECT_EQ(StatusLineTop(band.n), band.first);
  for (int y = 0; y <= MaxY(); ++y) {
    EXPECT_TRUE(RowIs(y, (y >= band.first && y <= band.last) ? 0 : 9)) << "row " << y;
  }
  EXPECT_EQ(CurrentColour(), 15);
}

INSTANTIATE_TEST_SUITE_P(Shell, StatusLineBand,
                         ::testing::Values(Band{1, 379, 389}, Band{2, 394, 404}, Band{3, 409, 419},
                                           Band{4, 424, 434}, Band{5, 439, 449}, Band{6, 454, 464},
                                           Band{7, 469, 479}));

TEST(StatusLine, WritesItsTextInWhiteAtFiveFromTheLineTop) {
  test::FreshWorld();
  FillScreen(9);
  StatusLine(3, "Hallo");
  ASSERT_FALSE(TextLog().empty());
  const TextLogEntry& entry = TextLog().back();
  EXPECT_EQ(entry.x, 5);
  EXPECT_EQ(entry.y, 409);
  EXPECT_EQ(entry.colour, 15);
  EXPECT_EQ(entry.text, "Hallo");
  EXPECT_TRUE(CellShows(5, 409, 'H'));
  // The fifth letter starts four cells of 8 pixels further on, at x 37.
  EXPECT_TRUE(CellShows(5 + 4 * 8, 409, 'o'));
  EXPECT_TRUE(RowIs(420, 9));
}

TEST(StatusLine, TextOfTwoHundredFiftyFiveCharactersIsClippedAtTheRightEdge) {
  test::FreshWorld();
  FillScreen(9);
  StatusLine(6, std::string(255, 'X'));
  EXPECT_TRUE(CellShows(5 + 78 * 8, 454, 'X'));  // the last character that fits whole
  EXPECT_TRUE(RowIs(453, 9));
  EXPECT_EQ(PixelAt(0, 454), 0);  // nothing wrapped into the margin
  EXPECT_EQ(TextLog().back().text.size(), 255u);
}

// A line written over the one before draws only the characters that differ, while nothing else
// drew on its band: the band must be what a line drawn on a band of its own gives, and the line
// told whole, whatever came before it. Texts that share a start or an end, run longer or shorter,
// run off the right edge, are empty or are cut on line 7; now and then something else draws
// over the band, or over a part of it.
void ExpectBandOf(int n, std::string_view text, const std::string& what) {
  const int top = StatusLineTop(n);
  for (int y = top; y < top + 11; ++y) {
    for (int x = 0; x <= MaxX(); ++x) {
      const int column = (x - 5) / 8;
      bool set = false;
      if (x >= 5 && y < top + 8 && static_cast<std::size_t>(column) < text.size()) {
        const auto& glyph =
            kFont8x8[static_cast<unsigned char>(text[static_cast<std::size_t>(column)])];
        set = (glyph[static_cast<std::size_t>(y - top)] & (0x80u >> ((x - 5) % 8))) != 0;
      }
      ASSERT_EQ(PixelAt(x, y), set ? 15 : 0) << what << ": pixel " << x << "," << y;
    }
  }
  ASSERT_FALSE(TextLog().empty());
  EXPECT_EQ(TextLog().back().text, text) << what;
  EXPECT_EQ(TextLog().back().x, 5) << what;
  EXPECT_EQ(TextLog().back().y, top) << what;
  EXPECT_EQ(TextLog().back().colour, 15) << what;
  EXPECT_EQ(CurrentColour(), 15) << what;
}

TEST(StatusLine, ALineOverTheOneBeforeIsTheLineOnABandOfItsOwn) {
  test::FreshWorld();
  FillScreen(9);
  std::mt19937 random(7);
  const auto pick = [&random](int below) {
    return static_cast<int>(random() % static_cast<unsigned>(below));
  };
  std::string text = "1) Name : Nordburg    2) Pos : U12";
  for (int step = 0; step < 400; ++step) {
    const int n = 1 + pick(7);
    switch (pick(6)) {
      case 0:
        text = std::string(static_cast<std::size_t>(pick(90)), 'A');
        break;
      case 1:
        text.resize(static_cast<std::size_t>(pick(static_cast<int>(text.size()) + 1)));
        break;
      case 2:
        text += std::string(static_cast<std::size_t>(pick(20)), static_cast<char>('a' + pick(26)));
        break;
      case 3:
        if (!text.empty()) {
          text[static_cast<std::size_t>(pick(static_cast<int>(text.size())))] =
              static_cast<char>(32 + pick(200));
        }
        break;
      case 4:
        SetColour(pick(16));
        DrawLine(pick(640), StatusLineTop(n) + pick(11), pick(640), StatusLineTop(n) + pick(11));
        break;
      default:
        break;
    }
    StatusLine(static_cast<std::int16_t>(n), text);
    const std::string shown = n == 7 ? FitLine7(text) : text;
    ExpectBandOf(n, shown, "step " + std::to_string(step) + ", line " + std::to_string(n));
    if (testing::Test::HasFatalFailure()) return;
  }
}

// Line 7 holds 78 columns, and the wait marker right of them: a longer text is cut there, the
// cut said by "..."; a short last clause, which says what came of it, stays whole.
TEST(StatusLine, LineSevenCutsATextThatWouldRunIntoTheWaitMarker) {
  const struct {
    std::string text;
    std::string shown;
  } cases[] = {
      {"", ""},
      {std::string(78, 'X'), std::string(78, 'X')},
      {std::string(79, 'X'), std::string(75, 'X') + "..."},
      {std::string(255, 'X'), std::string(75, 'X') + "..."},
      {std::string(70, 'A') + ", nichts geladen", std::string(59, 'A') + "..., nichts geladen"},
      {std::string(70, 'D') + " (Fehler 101)", std::string(62, 'D') + "... (Fehler 101)"},
      {std::string(30, 'B') + ": " + std::string(39, 'C') + ", " + std::string(20, 'E'),
       std::string(30, 'B') + ": " + std::string(21, 'C') + "..., " + std::string(20, 'E')},
      // A last clause of more than half the line is cut at the end.
      {std::string(30, 'B') + ": " + std::string(50, 'C'),
       std::string(30, 'B') + ": " + std::string(43, 'C') + "..."},
  };
  for (const auto& c : cases) {
    test::FreshWorld();
    FillScreen(9);
    StatusLine(7, c.text);
    EXPECT_EQ(TextLog().back().text, c.shown) << c.text;
    EXPECT_LE(c.shown.size(), kLine7Columns);
    EXPECT_TRUE(CellShows(WaitMarkerX(), 469, ' ')) << c.text;  // the marker's place is free
  }
  EXPECT_TRUE(FitsLine7(std::string(78, 'X')));
  EXPECT_FALSE(FitsLine7(std::string(79, 'X')));
  EXPECT_EQ(FitLine7(std::string(78, 'X')), std::string(78, 'X'));
}

TEST(ClearStatusLines, ClearsLinesOneToSevenLeavesTheGapsAndReachesLineEightOffScreen) {
  test::FreshWorld();
  FillScreen(9);
  ClearStatusLines();
  for (int y = 0; y <= MaxY(); ++y) {
    // The remainder is 0 to 10 inside a band and 11 to 14 in a gap: row 389 gives 10 and row 390
    // gives 11. The test for 379 must stay, because rows above it give zero or negative remainders
    // that would also pass the second test.
    const bool inBand = y >= 379 && (y - 379) % 15 <= 10;
    EXPECT_TRUE(RowIs(y, inBand ? 0 : 9)) << "row " << y;
  }
  std::vector<int> tops;
  for (const TextLogEntry& entry : TextLog()) {
    EXPECT_EQ(entry.text, "");
    EXPECT_EQ(entry.x, 5);
    tops.push_back(entry.y);
  }
  // The eighth top is 379 + 7 * 15 = 484, below the last row 479, so the log is the only place
  // where that line can be seen.
  EXPECT_EQ(tops, (std::vector<int>{379, 394, 409, 424, 439, 454, 469, 484}));
}

// A field as its callers place it: on status line 2, right of a nine-character prompt.
constexpr int kFieldX = 5 + 8 * 9;
constexpr int kFieldY = 394;

struct NumberCase {
  const char* keys;
  const char* shown;  // what stands in the field when it is left
  int value;
};

class NumberField : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberField, ShowsTheDigitsTakenAndYieldsTheirNumber) {
  const NumberCase c = GetParam();
  ClearScreen();
  test::FreshWorld();
  StatusLine(2, "Anzahl : ");
  test::Keys(c.keys);
  const int value = ReadNumber(kFieldX, kFieldY);
  EXPECT_EQ(value, c.value);
  EXPECT_EQ(ScriptedKeysLeft(), 0u);
  const std::string shown = c.shown;
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_TRUE(
        CellShows(kFieldX + 10 * static_cast<int>(i), kFieldY, i < shown.size() ? shown[i] : ' '))
        << "field character " << i;
  }
  for (const TextLogEntry& entry : TextLog()) {
    if (entry.y != kFieldY || entry.x == 5) continue;
    EXPECT_LT(entry.x, kFieldX + 50) << "a sixth character was drawn";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shell, NumberField,
    ::testing::Values(
        NumberCase{"123<Ret>", "123", 123}, NumberCase{"123<Esc>", "123", 0},
        NumberCase{"<Ret>", "", 0}, NumberCase{"<Esc>", "", 0},
        NumberCase{"00042<Ret>", "00042", 42},
        NumberCase{"123456<Ret>", "12345", 12345},  // a sixth digit is ignored
        NumberCase{"000012<Ret>", "00001", 1}, NumberCase{"32767<Ret>", "32767", 32767},
        // Beyond 16 bits the number is still the one typed: what it may be is the caller's.
        NumberCase{"32768<Ret>", "32768", 32768}, NumberCase{"99999<Ret>", "99999", 99999},
        NumberCase{"32768<BS>0<Ret>", "32760", 32760}, NumberCase{"12<BS>3<Ret>", "13", 13},
        NumberCase{"<BS><BS>5<Ret>", "5", 5}, NumberCase{"1<BS><BS><Ret>", "", 0},
        NumberCase{"a-1 x2<Up><F1>3<Tab><Ret>", "123", 123}));

TEST(ReadNumber, BackspaceRedrawsTheLastDigitInBlack) {
  ClearScreen();
  test::FreshWorld();
  test::Keys("12<BS>3<Ret>");
  ReadNumber(kFieldX, kFieldY);
  const std::vector<TextLogEntry>& log = TextLog();
  // Four drawings for five keys: two digits, the second again in black, then its replacement at
  // the same x. Return draws nothing.
  ASSERT_EQ(log.size(), 4u);
  const struct {
    int x, colour;
    const char* text;
  } expected[] = {
      {kFieldX, 15, "1"}, {kFieldX + 10, 15, "2"}, {kFieldX + 10, 0, "2"}, {kFieldX + 10, 15, "3"}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(log[i].x, expected[i].x) << i;
    EXPECT_EQ(log[i].y, kFieldY) << i;
    EXPECT_EQ(log[i].colour, expected[i].colour) << i;
    EXPECT_EQ(log[i].text, expected[i].text) << i;
  }
}

TEST(ReadNumber, BackspaceInAnEmptyFieldDrawsNothing) {
  ClearScreen();
  test::FreshWorld();
  test::Keys("<BS><BS><Ret>");
  const int value = ReadNumber(kFieldX, kFieldY);
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(TextLog().empty());
}

TEST(ReadNumber, LeavesTheKeysAfterReturnAndEndsTheProgramWhenKeysRunOut) {
  test::FreshWorld();
  test::Keys("7<Ret>8");
  EXPECT_EQ(ReadNumber(kFieldX, kFieldY), 7);
  EXPECT_EQ(ScriptedKeysLeft(), 1u);
  // This call takes the 8 that was left over and then finds no more keys. Running out ends the
  // program through an exception instead of waiting or returning a partial number.
  EXPECT_THROW(ReadNumber(kFieldX, kFieldY), ProgramEnd);
}

// The one rule of what a field that stores its number takes: for each kind, the last number
// taken and the first refused on either side.
TEST(RangeRefusal, AFieldTakesExactlyTheNumbersItsDestinationHolds) {
  const struct {
    NumberRange range;
    long long value;
    const char* refusal;  // none: taken
  } cases[] = {
      {ByteRange("Besitz"), -1, "Besitz: 0 bis 255"},
      {ByteRange("Besitz"), 0, nullptr},
      {ByteRange("Besitz"), 255, nullptr},
      {ByteRange("Besitz"), 256, "Besitz: 0 bis 255"},
      {ByteRange("Besitz"), 99999, "Besitz: 0 bis 255"},
      {Int16Range("Anzahl"), -1, "Anzahl: 0 bis 32767"},
      {Int16Range("Anzahl"), 0, nullptr},
      {Int16Range("Anzahl"), 32767, nullptr},
      {Int16Range("Anzahl"), 32768, "Anzahl: 0 bis 32767"},
      {Int16Range("Anzahl"), 99999, "Anzahl: 0 bis 32767"},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> refused = RangeRefusal(c.range, c.value);
    if (c.refusal == nullptr) {
      EXPECT_FALSE(refused) << c.range.what << " " << c.value;
    } else {
      EXPECT_EQ(refused.value_or("taken"), c.refusal) << c.value;
    }
  }
}

// The field shows more than it stores: up to 20 characters are taken, but the result holds only
// the first 15.
struct TextCase {
  const char* keys;
  std::string_view shown;   // code page 437
  std::string_view result;  // code page 437; the destination held "alt"
};

class TextField : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextField, ShowsTheCharactersTakenAndStoresTheFirstFifteen) {
  const TextCase c = GetParam();
  ClearScreen();
  test::FreshWorld();
  test::Keys(c.keys);
  // Esc gives nothing: the destination ("alt") stays as it was.
  const Text<15> text = ReadText(kFieldX, kFieldY).value_or(Text<15>("alt"));
  EXPECT_EQ(text.view(), c.result);
  EXPECT_EQ(ScriptedKeysLeft(), 0u);
  // Position 21 is included to show that nothing was drawn beyond the 20 characters the field
  // takes.
  for (std::size_t i = 0; i < 21; ++i) {
    EXPECT_TRUE(CellShows(kFieldX + 10 * static_cast<int>(i), kFieldY,
                          i < c.shown.size() ? c.shown[i] : ' '))
        << "field character " << i;
  }
  for (const TextLogEntry& entry : TextLog()) {
    EXPECT_EQ(entry.y, kFieldY);
    // The 21st character would start at kFieldX + 20 * 10 = 277.
    EXPECT_LT(entry.x, kFieldX + 200) << "a 21st character was drawn";
  }
}

// In the case with 20 letters, <BS> and Z, the full field gives up its T and takes the Z in that
// place. The umlaut case has 16 characters, so its last Z is shown but not stored. Characters such
// as ! and . are dropped without using up a place.
INSTANTIATE_TEST_SUITE_P(
    Shell, TextField,
    ::testing::Values(
        TextCase{"Hallo Welt<Ret>", "Hallo Welt", "Hallo Welt"},
        TextCase{"Hallo<Esc>", "Hallo", "alt"},  // Esc leaves the destination as it was
        TextCase{"<Ret>", "", ""}, TextCase{"<Esc>", "", "alt"},
        TextCase{"ABCDEFGHIJKLMNOPQRST<Ret>", "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNO"},
        TextCase{"ABCDEFGHIJKLMNOPQRSTU<Ret>", "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNO"},
        TextCase{"ABCDEFGHIJKLMNOPQRST<BS>Z<Ret>", "ABCDEFGHIJKLMNOPQRSZ", "ABCDEFGHIJKLMNO"},
        // An arrow key arrives as 0 and its scan code; the 0 is ignored, the code is a letter.
        TextCase{"<Up><Left><Right><Down><Ret>", "HKMP", "HKMP"},
        TextCase{"äöüÄÖÜß\"&-09azAZ<Ret>", "äöüÄÖÜß\"&-09azAZ"_cp, "äöüÄÖÜß\"&-09azA"_cp},
        TextCase{"a!b.c_d,e:f'g(h)i*j/k+l#m?n<Tab><lt>éàñ<Ret>", "abcdefghijklmn",
                 "abcdefghijklmn"},
        TextCase{"ab<BS>c<Ret>", "ac", "ac"}, TextCase{"<BS>x<Ret>", "x", "x"}));

TEST(ReadText, BackspaceRedrawsTheLastCharacterInBlackAndDoesNothingWhenEmpty) {
  ClearScreen();
  test::FreshWorld();
  // The first Backspace meets an empty field and must leave no log entry, so just the Ö and its
  // erasure are logged.
  test::Keys("<BS>Ö<BS><Ret>");
  const Text<15> text = ReadText(kFieldX, kFieldY).value_or(Text<15>("alt"));
  // An empty text entered with Return is a result of its own: had ReadText given nothing, as after
  // Esc, "alt" would appear here.
  EXPECT_EQ(text.view(), "");
  const std::vector<TextLogEntry>& log = TextLog();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].colour, 15);
  EXPECT_EQ(log[1].colour, 0);
  // Drawing the same glyph again in black clears exactly the pixels it had set, which leaves the
  // cell empty on a black background.
  EXPECT_EQ(log[1].text, "Ö"_cp);
  EXPECT_EQ(log[1].x, kFieldX);
  EXPECT_TRUE(CellShows(kFieldX, kFieldY, ' '));
}

TEST(WaitKey, ReadsUntilReturnOrEscAndNoFurther) {
  test::FreshWorld();
  test::Keys("abc 1<Up><BS><Ret>x");
  WaitKey();
  EXPECT_EQ(ScriptedKeysLeft(), 1u);
  test::Keys("J<Esc>x");
  WaitKey();
  EXPECT_EQ(ScriptedKeysLeft(), 1u);
  test::Keys("jn");
  EXPECT_THROW(WaitKey(), ProgramEnd);
}

// The colours the wait marker was drawn in, in order, one for each drawing of both its parts.
std::vector<int> MarkerColours() {
  std::vector<int> colours;
  const std::vector<TextLogEntry>& log = TextLog();
  for (std::size_t i = 0; i + 1 < log.size(); ++i) {
    if (log[i].x == WaitMarkerX() && log[i].y == StatusLineTop(7) + 1 && log[i].text == "\x1b" &&
        log[i + 1].x == WaitMarkerX() + 3 && log[i + 1].y == StatusLineTop(7) &&
        log[i + 1].text == "\xd9" && log[i + 1].colour == log[i].colour) {
      colours.push_back(log[i].colour);
    }
  }
  return colours;
}

// The wait shows itself: the marker in white at the end of line 7 while it waits, a flash in
// light red and back for every key that does not end it (an extended key once), black when
// it ends.
TEST(WaitKey, TheMarkerShowsTheWaitFlashesForEveryOtherKeyAndGoesAtTheEnd) {
  const struct {
    const char* keys;
    std::vector<int> colours;
  } cases[] = {
      {"<Ret>", {15, 0}},
      {"<Esc>", {15, 0}},
      {"x<Ret>", {15, 12, 15, 0}},
      {"<Right><Undo>*<Esc>", {15, 12, 15, 12, 15, 12, 15, 0}},
  };
  for (const auto& c : cases) {
    test::FreshWorld();
    test::Keys(c.keys);
    WaitKey();
    EXPECT_EQ(MarkerColours(), c.colours) << c.keys;
    EXPECT_EQ(TextLog().size(), 2 * c.colours.size()) << c.keys;  // nothing else is drawn
    EXPECT_TRUE(CellShows(WaitMarkerX(), 469, ' ')) << c.keys;
  }
  // Waiting, with a text of the whole width of line 7 beside it: the marker's pixels are
  // white, and the text is whole.
  test::FreshWorld();
  StatusLine(7, std::string(78, 'X'));
  test::Keys("x");
  EXPECT_THROW(WaitKey(), ProgramEnd);
  EXPECT_TRUE(CellShows(5 + 77 * 8, 469, 'X'));
  int lit = 0;
  for (int y = 469; y <= 479; ++y) {
    for (int x = WaitMarkerX(); x <= MaxX(); ++x) lit += PixelAt(x, y) == 15 ? 1 : 0;
  }
  EXPECT_GT(lit, 10);
}

}  // namespace
}  // namespace sl
