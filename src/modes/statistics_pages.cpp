// The statistics pages.
#include "modes/statistics_pages.h"

#include <string>
#include <vector>

#include "platform/screen.h"
#include "reports/statistics.h"
#include "screen/messages.h"
#include "screen/shell.h"
#include "storage/game_folder.h"

namespace sl {

namespace {

constexpr int kLineX = 5;
constexpr int kLineHeight = 15;
// The first player block starts one block's height down; the second page starts at the top.
constexpr int kFirstBlockY = 3 * kLineHeight;
constexpr std::size_t kMaxMinLines = 6;

// Lines [from, to) of the statistics one below the other from y on, in colour 14.
void DrawLines(const std::vector<std::string>& lines, std::size_t from, std::size_t to, int y) {
  SetColour(14);
  for (std::size_t n = from; n < to; ++n, y += kLineHeight) DrawText(kLineX, y, lines[n]);
}

}  // namespace

bool ShowStatistics(const World& world) {
  const TallyTable table = TallyAll(world);
  const std::vector<std::string> lines = StatisticsLines(table);
  const std::size_t playerLines = lines.size() - kMaxMinLines;

  ClearScreen();
  DrawLines(lines, 0, playerLines, kFirstBlockY);
  WaitKey();
  ClearScreen();
  DrawLines(lines, playerLines, lines.size(), 0);
  // The program may end during either wait (the window closed): the file of the last run then
  // stays as it was.
  StorageResult written = MayWriteIntoGameFolder(std::string(kStatisticsFileName));
  if (written.ok()) written = SaveStatisticsFile(table);
  WaitKey();
  ClearScreen();
  if (!written.ok()) {
    StatusLine(7, FailureText(written, FileAction::Write));
    WaitKey();
  }
  return written.ok();
}

}  // namespace sl
