// The window's picture, shared by both windows: the whole factor it is shown at, where it
// stands in the window, a pixel of the window as one of the picture, the keys the window keeps
// for itself, and the window's factor kept for the user between runs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/keyboard.h"

namespace sl {

// The factor of a window that was never zoomed, and the largest one there is.
constexpr int kDefaultScale = 2;
constexpr int kLargestScale = 16;

// The largest whole factor at which the 640 x 480 picture fits an area, at least 1.
int FittingScale(int width, int height);

// Where the picture stands in an area: at a whole factor, centred, black around it.
struct Placement {
  int scale = 1, left = 0, top = 0;
};
// The picture at the factor asked for, or the largest that fits when that is smaller (never
// below 1), centred in an area of width x height.
Placement PlacePicture(int width, int height, int scale);
// The pixel of the picture under the pixel (x, y) of the area; none on the black around it.
std::optional<PicturePoint> PictureAt(const Placement& placement, int x, int y);

// A rectangle of the desktop in pixels, right and bottom just outside it.
struct DesktopRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};
// Where a window of width x height opens beside another window (a second workbench beside the
// first): down and right of it by step, a title bar's height, so that the first one's title
// stays in sight. On an axis where that would leave the work area the window starts at the
// work area's edge instead; a window larger than the work area starts at its top left corner.
// The rectangle returned has the size asked for.
DesktopRect BesideWindow(const DesktopRect& other, int width, int height, const DesktopRect& work,
                         int step);

// The keys a window handles itself: they never reach the program as keys.
enum class WindowKey {
  None,
  ZoomIn,      // Ctrl and Plus
  ZoomOut,     // Ctrl and Minus
  FullScreen,  // F11, and Alt and Return: full screen on and off
};

// The file that keeps the window's factor: fenster.ini in the folder spielleiter of the user's
// settings (see os::UserSettingsFolder); empty when the system names none.
std::string ScaleSettingFile();
// The factor of a settings file's text ("scale=3"); none when it holds none of 1..16.
std::optional<int> ScaleOfSettings(std::string_view text);
std::string SettingsOfScale(int scale);
// The factor kept; none when the file is missing or holds none (the window's default then).
std::optional<int> KeptScale();
// Keeps the factor for the next start; the file is written whole beside its name and renamed
// into place (its folder made when missing). False when it cannot be written.
bool KeepScale(int scale);

}  // namespace sl
