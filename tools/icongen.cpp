// Build step: the program's icon, seven hex fields of the map with a Burg and a troop, drawn by
// the workbench's own hex drawing on the headless screen and written as palette PNGs.
//
//   icongen SIZE OUT.png [SIZE OUT.png ...]
//
// Each picture is SIZE by SIZE pixels: the drawing made larger by the greatest whole factor
// that fits, every screen pixel a square, centred on the screen's black.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/screen.h"
#include "screen/hexmap.h"

namespace {

struct Field {
  std::int16_t c, r, terrain;
};

// A field of Hochland in the middle (an even column, so half a cell lower) and its six
// neighbours, in the order the map draws its cells: column by column, top to bottom.
constexpr Field kFields[] = {
    {1, 1, 1},   // Wasser
    {1, 2, 3},   // Tiefland-Wald
    {2, 0, 10},  // Bergland
    {2, 1, 6},   // Hochland
    {2, 2, 2},   // Tiefland
    {3, 1, 13},  // Gebirge
    {3, 2, 5},   // Tiefland-Wüste
};
constexpr std::int16_t kBurg = 1;     // the white-framed square
constexpr std::int16_t kKrieger = 1;  // the letter H
constexpr int kOwner = 4;             // a realm in red

struct Box {
  int left = sl::kScreenWidth, top = sl::kScreenHeight, right = -1, bottom = -1;
};

void DrawFields() {
  using sl::kCellSize;
  sl::ClearScreen();
  for (const Field& f : kFields) {
    sl::DrawHex(f.c, f.r, kCellSize, static_cast<std::int16_t>(sl::TerrainFillColour(f.terrain)));
    sl::DrawHexFrame(f.c, f.r, kCellSize,
                     static_cast<std::int16_t>(sl::TerrainFrameColour(f.terrain)));
  }
  sl::DrawBuildingSymbol(2, 1, kCellSize, kBurg);
  sl::DrawTroopSymbol(1, 2, kCellSize, kKrieger, kOwner);
}

// Where the drawing lies on the screen: every pixel that is not black.
Box Drawn(const sl::Frame& frame) {
  Box box;
  for (int y = 0; y < sl::kScreenHeight; ++y) {
    for (int x = 0; x < sl::kScreenWidth; ++x) {
      if (frame[static_cast<std::size_t>(y * sl::kScreenWidth + x)] == 0) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

// The drawing in a square of size pixels; empty when it does not fit even at its own size.
std::vector<std::uint8_t> Square(const sl::Frame& frame, const Box& box, int size) {
  const int width = box.right - box.left + 1;
  const int height = box.bottom - box.top + 1;
  const int factor = std::min(size / width, size / height);
  if (factor < 1) return {};
  const int x0 = (size - width * factor) / 2;
  const int y0 = (size - height * factor) / 2;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * static_cast<std::size_t>(size),
                                   0);
  for (int y = 0; y < height * factor; ++y) {
    for (int x = 0; x < width * factor; ++x) {
      const int from = (box.top + y / factor) * sl::kScreenWidth + box.left + x / factor;
      pixels[static_cast<std::size_t>((y0 + y) * size + x0 + x)] =
          frame[static_cast<std::size_t>(from)];
    }
  }
  return pixels;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc % 2 == 0) {
    std::fprintf(stderr, "usage: icongen SIZE OUT.png [SIZE OUT.png ...]\n");
    return 2;
  }
  DrawFields();
  const sl::Frame& frame = sl::ScreenFrame();
  const Box box = Drawn(frame);
  for (int i = 1; i + 1 < argc; i += 2) {
    const int size = std::atoi(argv[i]);
    const std::string path = argv[i + 1];
    const std::vector<std::uint8_t> pixels =
        size > 0 ? Square(frame, box, size) : std::vector<std::uint8_t>{};
    const std::string png =
        pixels.empty() ? std::string{} : sl::PictureAsPng(size, size, pixels, 1);
    if (png.empty()) {
      std::fprintf(stderr, "icongen: no icon of size %s\n", argv[i]);
      return 1;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    out.close();
    if (!out) {
      std::fprintf(stderr, "icongen: %s cannot be written\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
