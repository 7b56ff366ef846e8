// The window's picture: its factor and place, and the factor kept between runs.
#include "platform/window.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "platform/os.h"
#include "platform/paths.h"
#include "platform/screen.h"

namespace sl {

namespace {

constexpr std::string_view kScaleKey = "scale=";
constexpr std::size_t kLongestSettings = 4096;

}  // namespace

// Integer division rounds down, and the tighter axis decides: 1500 x 1000 gives min(2, 2) = 2. An
// area smaller than the picture gives 0, raised to 1.
int FittingScale(int width, int height) {
  return std::max(1, std::min(width / kScreenWidth, height / kScreenHeight));
}

Placement PlacePicture(int width, int height, int scale) {
  Placement p;
  p.scale = std::max(1, std::min(scale, FittingScale(width, height)));
  // At factor 2 in 1500 x 1000 the margins are 110 and 20. They turn negative when the area is
  // smaller than the picture, which then overhangs it on both sides.
  p.left = (width - kScreenWidth * p.scale) / 2;
  p.top = (height - kScreenHeight * p.scale) / 2;
  return p;
}

std::optional<PicturePoint> PictureAt(const Placement& placement, int x, int y) {
  const int dx = x - placement.left;
  const int dy = y - placement.top;
  // Tested before the division, which rounds toward zero: at factor 2 a dx of -1 would otherwise
  // become column 0.
  if (dx < 0 || dy < 0) return std::nullopt;
  const PicturePoint at{dx / placement.scale, dy / placement.scale};
  if (at.x >= kScreenWidth || at.y >= kScreenHeight) return std::nullopt;
  return at;
}

DesktopRect BesideWindow(const DesktopRect& other, int width, int height, const DesktopRect& work,
                         int step) {
  // Each axis is decided alone, so a window can go back to the left edge and still open a step
  // lower.
  const auto along = [step](int from, int size, int start, int end) {
    const int at = from + step;
    return at + size <= end && at >= start ? at : start;
  };
  const int left = along(other.left, width, work.left, work.right);
  const int top = along(other.top, height, work.top, work.bottom);
  return {left, top, left + width, top + height};
}

std::string ScaleSettingFile() {
  const std::string folder = os::UserSettingsFolder();
  // Without this an unknown folder would yield a path from the root; KeptScale and KeepScale take
  // the empty name as no file.
  if (folder.empty()) return {};
  return folder + "/spielleiter/fenster.ini";
}

std::optional<int> ScaleOfSettings(std::string_view text) {
  // One line, "scale=" and the factor; a line end of either system after it.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  if (!text.starts_with(kScaleKey)) return std::nullopt;
  const std::string_view digits = text.substr(kScaleKey.size());
  int scale = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), scale);
  // The number must fill the rest of the line: "3x" stops early at the x, and a number too large
  // for int sets ec.
  if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size()) {
    return std::nullopt;
  }
  if (scale < 1 || scale > kLargestScale) return std::nullopt;
  return scale;
}

std::string SettingsOfScale(int scale) {
  return std::string(kScaleKey) + std::to_string(scale) + "\n";
}

std::optional<int> KeptScale() {
  const std::string file = ScaleSettingFile();
  if (file.empty()) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(file, bytes, kLongestSettings).ok()) return std::nullopt;
  return ScaleOfSettings(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool KeepScale(int scale) {
  const std::string file = ScaleSettingFile();
  if (file.empty()) return false;
  std::error_code ignored;
  std::filesystem::create_directories(NativePath(file).parent_path(), ignored);
  const std::string text = SettingsOfScale(scale);
  OutputFile out;
  // The first failing step ends the chain and the output is discarded. Putting it in place comes
  // last, so only finished text takes the file's name.
  if (!CreateOutputFile(out, file).ok() || !WriteOutput(out, text.data(), text.size()).ok() ||
      !FinishOutputFile(out).ok() || !PutOutputInPlace(out, {}).ok()) {
    DiscardOutputFile(out);
    return false;
  }
  return true;
}

}  // namespace sl
