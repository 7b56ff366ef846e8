// The picture of a map with its labels and legend, put together from what the screen's own
// drawing makes: the map, the texts in the 8 x 8 font, the samples of the legend.
#include "tool/map_sheet.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/screen.h"
#include "screen/hexmap.h"
#include "screen/panel.h"

namespace sl::tool {

namespace {

constexpr int kGlyph = 8;
constexpr int kLabelColour = 15;
constexpr int kLine = kGlyph + 1;                      // one line of labels
constexpr int kLabelGap = 3;                           // between the labels and the map
constexpr int kLabelBand = 2 * kLine + 2;              // two lines of column labels and the gap
constexpr int kRowLabelBand = 2 * kGlyph + kLabelGap;  // row numbers of up to two digits
constexpr int kLegendGap = 6;                          // between the map and the legend
constexpr int kEntryHeight = 15;
constexpr int kSampleText = 4;  // between a sample and its text
constexpr int kColumnGap = 12;  // between the columns of the legend

// A legend's sample is drawn in the cell (1, 1), whose pixels lie in this box.
constexpr PixelBox kSampleBox = {13, 15, 17, 13};

int TextWidth(std::string_view text) {
  return kGlyph * static_cast<int>(text.size());
}

void ClearBox(const PixelBox& box) {
  SetColour(0);
  for (int y = box.top; y < box.top + box.height; ++y) {
    DrawLine(box.left, y, box.left + box.width - 1, y);
  }
}

// The pixels of a box of the screen, put into the sheet with the box's top left corner at
// (x, y).
void Paste(Sheet& sheet, const PixelBox& from, int x, int y) {
  const Frame& frame = ScreenFrame();
  for (int row = 0; row < from.height; ++row) {
    const auto source = static_cast<std::size_t>((from.top + row) * kScreenWidth + from.left);
    const auto target = static_cast<std::size_t>((y + row) * sheet.width + x);
    std::copy_n(frame.begin() + static_cast<std::ptrdiff_t>(source), from.width,
                sheet.pixels.begin() + static_cast<std::ptrdiff_t>(target));
  }
}

// A text in the screen's font, drawn on the screen's top left corner and put into the sheet.
void Text(Sheet& sheet, int x, int y, int colour, std::string_view text) {
  const PixelBox box = {0, 0, TextWidth(text), kGlyph};
  ClearBox(box);
  SetColour(colour);
  DrawText(0, 0, text);
  Paste(sheet, box, x, y);
}

int Offset(int column) {
  return column % 2 == 0 ? kCellSize / 2 : 0;
}

// The labels of the columns above and below the map and of the rows left and right of it; the
// map's top left corner lies at (x, y) of the sheet.
void DrawLabels(Sheet& sheet, const FieldRange& range, const PixelBox& box, int x, int y) {
  for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
    const std::string label = ColumnLabel(static_cast<std::int16_t>(c));
    const int left = x + (c * kCellSize + kCellSize / 2 - box.left) - TextWidth(label) / 2;
    // The line next to the map holds the columns whose cells come nearer to that edge.
    const bool odd = c % 2 == 1;
    Text(sheet, left, y - kLabelBand + (odd ? kLine : 0), kLabelColour, label);
    Text(sheet, left, y + box.height + kLabelGap + (odd ? kLine : 0), kLabelColour, label);
  }
  for (int r = range.firstRow; r <= range.lastRow; ++r) {
    const std::string label = std::to_string(r);
    const auto top = [&](int column) {
      return y + r * kCellSize + Offset(column) + kCellSize / 2 - box.top - kGlyph / 2;
    };
    Text(sheet, x - kLabelGap - TextWidth(label), top(range.firstColumn), kLabelColour, label);
    Text(sheet, x + box.width + kLabelGap, top(range.lastColumn), kLabelColour, label);
  }
}

struct LegendLayout {
  int columns = 1;
  int rows = 1;
  int columnWidth = 0;
};

LegendLayout Layout(const std::vector<LegendEntry>& legend, int width) {
  int longest = 0;
  for (const LegendEntry& entry : legend) longest = std::max(longest, TextWidth(entry.text));
  LegendLayout layout;
  layout.columnWidth = kSampleBox.width + kSampleText + longest + kColumnGap;
  layout.columns = std::max(1, (width + kColumnGap) / layout.columnWidth);
  const int count = static_cast<int>(legend.size());
  layout.columns = std::max(1, std::min(layout.columns, count));
  layout.rows = std::max(1, (count + layout.columns - 1) / layout.columns);
  return layout;
}

// The entries one below the other, column by column, from the sheet's (0, y) on.
void DrawLegend(Sheet& sheet, const std::vector<LegendEntry>& legend, const LegendLayout& layout,
                int y) {
  for (std::size_t i = 0; i < legend.size(); ++i) {
    const int column = static_cast<int>(i) / layout.rows;
    const int row = static_cast<int>(i) % layout.rows;
    const int left = column * layout.columnWidth;
    const int top = y + row * kEntryHeight;
    ClearBox(kSampleBox);
    DrawLegendSample(legend[i], 1, 1, kCellSize);
    Paste(sheet, kSampleBox, left, top);
    Text(sheet, left + kSampleBox.width + kSampleText, top + (kSampleBox.height - kGlyph) / 2,
         kLabelColour, legend[i].text);
  }
}

}  // namespace

PixelBox FieldsBox(const FieldRange& range) {
  const bool odd = range.firstColumn % 2 == 1 || range.lastColumn > range.firstColumn;
  const bool even = range.firstColumn % 2 == 0 || range.lastColumn > range.firstColumn;
  // A cell spans x L - 1 to L + 15 and y T + 1 to T + 13.
  const int left = range.firstColumn * kCellSize - 1;
  const int right = (range.lastColumn + 1) * kCellSize + 1;
  const int top = range.firstRow * kCellSize + (odd ? 0 : kCellSize / 2) + 1;
  const int bottom = range.lastRow * kCellSize + (even ? kCellSize / 2 : 0) + kCellSize - 1;
  return {left, top, right - left + 1, bottom - top + 1};
}

Sheet MapSheet(const World& world, const Spielfeld& spielfeld, MapColouring colouring,
               const FieldRange& range, Labels labels, Legend legend) {
  ClearScreen();
  if (colouring == MapColouring::Political) {
    DrawPoliticalMap(kCellSize, spielfeld);
  } else {
    DrawTerrainMap(kCellSize, spielfeld);
  }
  const PixelBox box = FieldsBox(range);
  const bool labelled = labels == Labels::AlongTheEdges;
  const int mapX = labelled ? kRowLabelBand : 0;
  const int mapY = labelled ? kLabelBand : 0;
  const int blockWidth = box.width + 2 * mapX;
  const int blockHeight = box.height + 2 * mapY;

  std::vector<LegendEntry> entries;
  LegendLayout layout;
  if (legend == Legend::Below) {
    entries = MapLegend(world, spielfeld, colouring, range);
    layout = Layout(entries, blockWidth);
  }
  Sheet sheet;
  sheet.width = blockWidth;
  sheet.height = blockHeight;
  if (!entries.empty()) {
    sheet.width = std::max(sheet.width, layout.columns * layout.columnWidth - kColumnGap);
    sheet.height += kLegendGap + layout.rows * kEntryHeight;
  }
  sheet.pixels.assign(
      static_cast<std::size_t>(sheet.width) * static_cast<std::size_t>(sheet.height), 0);
  Paste(sheet, box, mapX, mapY);
  if (labelled) DrawLabels(sheet, range, box, mapX, mapY);
  if (!entries.empty()) DrawLegend(sheet, entries, layout, blockHeight + kLegendGap);
  return sheet;
}

}  // namespace sl::tool
