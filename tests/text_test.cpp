// Tests of the code page 437 texts.
#include "platform/text.h"

#include <gtest/gtest.h>

namespace sl {
namespace {

TEST(Text, AssigningALongerTextKeepsTheFirstCharacters) {
  Text<8> id("Handkarte");
  EXPECT_EQ(id.view(), "Handkart");
  id = "Geld";
  EXPECT_EQ(id.view(), "Geld");
  // The bytes after the significant ones are zero, so equal texts are equal records.
  EXPECT_EQ(id.chars[4], '\0');
  EXPECT_EQ(id.chars[7], '\0');
}

TEST(Text, LiteralsAreCodePage437) {
  EXPECT_EQ("Gebäude"_cp, "Geb\x84ude");
  EXPECT_EQ("Heerführer"_cp, "Heerf\x81hrer");
  EXPECT_EQ("Öl ß Ü"_cp, "\x99l \xe1 \x9a");
}

TEST(Text, ConversionRoundTrips) {
  const std::string utf8 = "Tiefland-Wüste Ä ö ß ☺ ░";
  const auto cp = Cp437FromUtf8(utf8);
  ASSERT_TRUE(cp.has_value());
  EXPECT_EQ(Utf8FromCp437(*cp), utf8);
  EXPECT_FALSE(Cp437FromUtf8("€").has_value());
  EXPECT_FALSE(Cp437FromUtf8("\xc3").has_value());  // a sequence cut short
}

TEST(Text, ASearchFoldsTheAsciiLettersAndTheThreeUmlautsOnly) {
  const struct {
    std::uint8_t c;
    std::uint8_t folded;
  } cases[] = {
      {'A', 'a'}, {'M', 'm'}, {'Z', 'z'}, {'@', '@'},
      {'[', '['}, {'a', 'a'}, {'z', 'z'}, {142, 132},  // Ä
      {153, 148},                                      // Ö
      {154, 129},                                      // Ü
      {132, 132},                                      // ä
      {148, 148},                                      // ö
      {129, 129},                                      // ü
      {128, 128},                                      // Ç, and every neighbour of the umlauts
      {130, 130},                                      // é
      {141, 141},                                      // ì
      {143, 143},                                      // Å
      {152, 152},                                      // ÿ
      {155, 155},                                      // ¢
      {144, 144},                                      // É stays: only the umlauts are folded
      {225, 225},                                      // ß has no capital
      {'0', '0'},
  };
  for (const auto& c : cases) EXPECT_EQ(FoldForSearch(c.c), c.folded) << int(c.c);
}

}  // namespace
}  // namespace sl
