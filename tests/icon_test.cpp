// The icon the build draws for the menus: its two sizes, the screen's colours alone, and the
// larger one the same drawing as the smaller, made larger by a whole factor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/headless/headless.h"

namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// The icon of a size; ReadPicture refuses a picture with a colour outside the palette.
Picture Icon(int size) {
  const std::string path = std::string(SPIELLEITER_ICON_DIR) + "/" + std::to_string(size) + "x" +
                           std::to_string(size) + "/apps/spielleiter.png";
  Picture picture;
  EXPECT_TRUE(sl::ReadPicture(path, picture.width, picture.height, picture.pixels))
      << path << " is no picture in the screen's colours";
  return picture;
}

struct Box {
  int left, top, right, bottom;
};

// Where the drawing lies: every pixel that is not the screen's black.
Box Drawn(const Picture& p) {
  Box box{p.width, p.height, -1, -1};
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      if (p.at(x, y) == 0) continue;
      box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x),
             std::max(box.bottom, y)};
    }
  }
  return box;
}

TEST(Icon, HasTheSizesOfTheMenusInTheScreensColours) {
  for (const int size : {48, 256}) {
    const Picture icon = Icon(size);
    EXPECT_EQ(icon.width, size);
    EXPECT_EQ(icon.height, size);
  }
}

TEST(Icon, ShowsFieldsOfSeveralTerrainsWithASymbol) {
  const Picture icon = Icon(48);
  const std::set<std::uint8_t> colours(icon.pixels.begin(), icon.pixels.end());
  // Wasser, Hochland and Tiefland fill their fields; the Burg and the troop box are white,
  // the troop's letter in its realm's red.
  for (const int colour : {1, 6, 10, 15, 4}) {
    EXPECT_TRUE(colours.contains(static_cast<std::uint8_t>(colour))) << "colour " << colour;
  }
  const Box box = Drawn(icon);
  EXPECT_GE(box.right - box.left + 1, 40) << "the drawing fills the icon";
  EXPECT_GE(box.bottom - box.top + 1, 36);
}

TEST(Icon, LargeIsTheSmallOneByAWholeFactorCentred) {
  const Picture small = Icon(48);
  const Picture large = Icon(256);
  const Box s = Drawn(small);
  const Box l = Drawn(large);
  const int width = s.right - s.left + 1;
  const int height = s.bottom - s.top + 1;
  ASSERT_GT(width, 0);
  const int factor = (l.right - l.left + 1) / width;
  ASSERT_GE(factor, 2);
  ASSERT_EQ(l.right - l.left + 1, width * factor) << "no whole factor";
  ASSERT_EQ(l.bottom - l.top + 1, height * factor) << "not the same factor both ways";
  // Centred, to within a pixel.
  EXPECT_LE(std::abs(l.left - (256 - 1 - l.right)), 1);
  EXPECT_LE(std::abs(l.top - (256 - 1 - l.bottom)), 1);
  for (int y = 0; y < height * factor; ++y) {
    for (int x = 0; x < width * factor; ++x) {
      ASSERT_EQ(large.at(l.left + x, l.top + y), small.at(s.left + x / factor, s.top + y / factor))
          << "at " << x << "," << y << " of the large drawing";
    }
  }
}

}  // namespace
