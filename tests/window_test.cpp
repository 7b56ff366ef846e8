// Tests of the window's picture: its whole factor and place in the window, the window's pixels
// as the picture's, and the factor kept in the user's settings between runs.
#include "platform/window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/os.h"
#include "platform/paths.h"
#include "support/system.h"
#include "support/world_builder.h"

namespace sl {
namespace {

TEST(PlacePicture, TheLargestWholeFactorThatFitsAtMostTheOneAskedForCentred) {
  const struct {
    int width, height, asked;
    int scale, left, top;
  } cases[] = {
      {640, 480, 2, 1, 0, 0},   // a factor of 2 does not fit: 1
      {1280, 960, 2, 2, 0, 0},  // exactly the window of factor 2
      {1280, 960, kLargestScale, 2, 0, 0},
      {1279, 960, kLargestScale, 1, 319, 240},  // a pixel short of factor 2
      {1280, 959, kLargestScale, 1, 320, 239},
      {2000, 1000, kLargestScale, 2, 360, 20},  // wider: black bars left and right
      {2100, 1100, 1, 1, 730, 310},             // the factor asked for, though more fits
      {3000, 2000, 3, 3, 540, 280},
      {1920, 1080, 0, 1, 640, 300},  // never below 1
      {600, 400, 2, 1, -20, -40},    // smaller than the picture: still factor 1
  };
  for (const auto& c : cases) {
    const Placement p = PlacePicture(c.width, c.height, c.asked);
    EXPECT_EQ(p.scale, c.scale) << c.width << "x" << c.height << " at " << c.asked;
    EXPECT_EQ(p.left, c.left) << c.width << "x" << c.height << " at " << c.asked;
    EXPECT_EQ(p.top, c.top) << c.width << "x" << c.height << " at " << c.asked;
  }
}

// A second workbench's window beside the first one's, down and right by a title bar's height,
// on the work area of the first one's monitor.
TEST(BesideWindow, DownAndRightByTheStepOrAtTheWorkAreasEdgeWhereItWouldLeaveIt) {
  const DesktopRect work{0, 0, 1920, 1040};
  const DesktopRect right{1920, 0, 3840, 1080};  // a second monitor
  const DesktopRect left{-1920, -200, 0, 880};   // one left of and above the first
  const struct {
    const char* what;
    DesktopRect other, work;
    int width, height;
    int left, top;
  } cases[] = {
      {"beside", {100, 0, 1400, 1000}, work, 1300, 1000, 130, 30},
      {"its bottom on the work area's", {100, 10, 1400, 1010}, work, 1300, 1000, 130, 40},
      {"a pixel lower: from the top", {100, 11, 1400, 1011}, work, 1300, 1000, 130, 0},
      {"its right on the work area's", {590, 0, 1890, 1000}, work, 1300, 1000, 620, 30},
      {"a pixel further: from the left", {591, 0, 1891, 1000}, work, 1300, 1000, 0, 30},
      {"the other's border off the work area", {-8, -8, 1292, 992}, work, 1300, 1000, 22, 22},
      {"the other further off it", {-31, -31, 1269, 969}, work, 1300, 1000, 0, 0},
      {"wider than the work area", {0, 0, 1920, 1000}, work, 2000, 1000, 0, 30},
      {"on the second monitor", {2000, 50, 3300, 1050}, right, 1300, 1000, 2030, 80},
      {"on a monitor at negative places", {-1900, -190, -600, 810}, left, 1300, 1000, -1870, -160},
  };
  for (const auto& c : cases) {
    const DesktopRect at = BesideWindow(c.other, c.width, c.height, c.work, 30);
    EXPECT_EQ(at.left, c.left) << c.what;
    EXPECT_EQ(at.top, c.top) << c.what;
    EXPECT_EQ(at.right - at.left, c.width) << c.what;
    EXPECT_EQ(at.bottom - at.top, c.height) << c.what;
  }
}

TEST(PictureAt, EveryWindowPixelOfAPicturePixelAndNoneOnTheBlack) {
  const Placement p{2, 360, 20};
  const struct {
    int x, y;
    std::optional<PicturePoint> at;
  } cases[] = {
      {360, 20, PicturePoint{0, 0}},
      {361, 21, PicturePoint{0, 0}},
      {362, 21, PicturePoint{1, 0}},
      {361, 22, PicturePoint{0, 1}},
      {359, 20, std::nullopt},
      {360, 19, std::nullopt},
      {1639, 979, PicturePoint{639, 479}},  // the last window pixel of the picture
      {1640, 979, std::nullopt},
      {1639, 980, std::nullopt},
      {0, 0, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(PictureAt(p, c.x, c.y), c.at) << c.x << "," << c.y;
  EXPECT_EQ(PictureAt({1, 0, 0}, 639, 479), (PicturePoint{639, 479}));
  EXPECT_EQ(PictureAt({1, 0, 0}, 640, 0), std::nullopt);
}

TEST(ScaleOfSettings, OneLineWithAFactorOfOneToSixteen) {
  const struct {
    const char* text;
    std::optional<int> scale;
  } cases[] = {
      {"scale=3\n", 3},
      {"scale=1", 1},
      {"scale=16\r\n", 16},
      {"scale=0\n", {}},
      {"scale=17\n", {}},
      {"scale=-1\n", {}},
      {"scale=\n", {}},
      {"scale= 3\n", {}},
      {"scale=3x\n", {}},
      {"Scale=3\n", {}},
      {"", {}},
      {"scale=3\nscale=4\n", {}},
      {"\x7f"
       "ELF",
       {}},
      {"scale=99999999999", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ScaleOfSettings(c.text), c.scale) << c.text;
  for (int scale = 1; scale <= kLargestScale; ++scale) {
    EXPECT_EQ(ScaleOfSettings(SettingsOfScale(scale)), scale);
  }
}

#ifndef _WIN32
TEST(UserSettingsFolder, XdgConfigHomeByItsWholePathElseDotConfigAtHome) {
  const std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
  const struct {
    const char* xdg;
    const char* home;
    std::string folder;
  } cases[] = {
      {"/etc/eigen", "/home/anna", "/etc/eigen"},
      {"eigen", "/home/anna", "/home/anna/.config"},  // not a whole path: not taken
      {"", "/home/anna", "/home/anna/.config"},
      {nullptr, "/home/anna", "/home/anna/.config"},
      {nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    test::SetEnvironment("XDG_CONFIG_HOME", c.xdg);
    test::SetEnvironment("HOME", c.home);
    EXPECT_EQ(os::UserSettingsFolder(), c.folder) << (c.xdg != nullptr ? c.xdg : "(none)");
  }
  test::SetEnvironment("XDG_CONFIG_HOME", nullptr);
  test::SetEnvironment("HOME", home.c_str());
}
#endif

// The user's settings in a folder of the test's own.
class ScaleKept : public testing::Test {
 protected:
#ifdef _WIN32
  static constexpr const char* kVariable = "APPDATA";
#else
  static constexpr const char* kVariable = "XDG_CONFIG_HOME";
#endif
  void SetUp() override {
    test::SetEnvironment(kVariable, scratch.Path("einstellungen").c_str());
  }
  void TearDown() override {
    test::SetEnvironment(kVariable, before.empty() ? nullptr : before.c_str());
  }

  std::string before = std::getenv(kVariable) != nullptr ? std::getenv(kVariable) : "";
  test::ScratchDirectory scratch{"kept_scale"};
};

TEST_F(ScaleKept, KeptInItsFileWholeAndReadBackTheNextTime) {
  EXPECT_EQ(ScaleSettingFile(), scratch.Path("einstellungen") + "/spielleiter/fenster.ini");
  EXPECT_EQ(KeptScale(), std::nullopt);  // never kept: the window's default
  // Neither the settings folder nor its folder spielleiter are there yet.
  ASSERT_TRUE(KeepScale(5));
  EXPECT_EQ(scratch.Read("einstellungen/spielleiter/fenster.ini"), "scale=5\n");
  EXPECT_EQ(KeptScale(), 5);
  ASSERT_TRUE(KeepScale(1));
  EXPECT_EQ(KeptScale(), 1);
  // Written beside its name and renamed: nothing else is left in the folder.
  const auto folder = NativePath(scratch.Path("einstellungen/spielleiter"));
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    EXPECT_EQ(Utf8Path(entry.path().filename()), "fenster.ini");
    ++files;
  }
  EXPECT_EQ(files, 1u);
}

TEST_F(ScaleKept, ABrokenFileOrOneThatCannotBeReadMeansTheDefault) {
  std::filesystem::create_directories(NativePath(scratch.Path("einstellungen/spielleiter")));
  scratch.Write("einstellungen/spielleiter/fenster.ini", "scale=40\n");
  EXPECT_EQ(KeptScale(), std::nullopt);
  scratch.Write("einstellungen/spielleiter/fenster.ini", "");
  EXPECT_EQ(KeptScale(), std::nullopt);
  // A folder under its name: not read, and not replaced by a save either.
  std::filesystem::remove(NativePath(scratch.Path("einstellungen/spielleiter/fenster.ini")));
  std::filesystem::create_directories(
      NativePath(scratch.Path("einstellungen/spielleiter/fenster.ini")));
  EXPECT_EQ(KeptScale(), std::nullopt);
  EXPECT_FALSE(KeepScale(3));
  EXPECT_TRUE(std::filesystem::is_directory(
      NativePath(scratch.Path("einstellungen/spielleiter/fenster.ini"))));
}

}  // namespace
}  // namespace sl
