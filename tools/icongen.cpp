// Build step: the program's icon, seven hex fields of the map with a Burg and a troop, drawn by
// the workbench's own hex drawing on the headless screen and written as palette PNGs (for the
// menus of Linux) or as one Windows icon file with every size in it.
//
//   icongen SIZE OUT.png [SIZE OUT.png ...]
//   icongen --ico OUT.ico SIZE [SIZE ...]
//
// Each picture is SIZE by SIZE pixels: the drawing made larger by the greatest whole factor
// that fits, every screen pixel a square, centred on the screen's black. A size smaller than
// the drawing itself (it is 45 by 41) gets the drawing's middle at its own size: the Burg on
// its Hochland and as much of the neighbours as fits.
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

// The drawing in a square of size pixels, or its middle where it is larger than the square.
std::vector<std::uint8_t> Square(const sl::Frame& frame, const Box& box, int size) {
  const int width = box.right - box.left + 1;
  const int height = box.bottom - box.top + 1;
  const int factor = std::max(1, std::min(size / width, size / height));
  // Where the drawing's first pixel lands: left of or above the square when it is cut.
  const int x0 = (size - width * factor) / 2;
  const int y0 = (size - height * factor) / 2;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * static_cast<std::size_t>(size),
                                   0);
  for (int y = std::max(0, y0); y < std::min(size, y0 + height * factor); ++y) {
    for (int x = std::max(0, x0); x < std::min(size, x0 + width * factor); ++x) {
      const int from =
          (box.top + (y - y0) / factor) * sl::kScreenWidth + box.left + (x - x0) / factor;
      pixels[static_cast<std::size_t>(y * size + x)] = frame[static_cast<std::size_t>(from)];
    }
  }
  return pixels;
}

void PutLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// One picture of an icon file as Windows keeps it: a bitmap of 4 bits a pixel in the screen's
// 16 colours (every Windows reads that, at every size), its rows from the bottom up, and after
// it the mask of the see-through pixels, all clear: the icon is the square with its black.
std::string IconBitmap(int size, const std::vector<std::uint8_t>& pixels) {
  const auto rowBytes = static_cast<std::uint32_t>((size * 4 + 31) / 32 * 4);
  const auto maskBytes = static_cast<std::uint32_t>((size + 31) / 32 * 4);
  const auto rows = static_cast<std::uint32_t>(size);
  std::string out;
  PutLittleEndian(out, 40, 4);        // the size of the header
  PutLittleEndian(out, rows, 4);      // width
  PutLittleEndian(out, 2 * rows, 4);  // height: the colours and the mask
  PutLittleEndian(out, 1, 2);         // planes
  PutLittleEndian(out, 4, 2);         // bits a pixel
  PutLittleEndian(out, 0, 4);         // uncompressed
  PutLittleEndian(out, (rowBytes + maskBytes) * rows, 4);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, 16, 4);  // colours in the table
  PutLittleEndian(out, 0, 4);
  for (const std::uint32_t rgb : sl::kPalette) PutLittleEndian(out, rgb, 4);  // blue, green, red, 0
  for (int y = size - 1; y >= 0; --y) {
    std::string row(rowBytes, '\0');
    for (int x = 0; x < size; ++x) {
      const auto colour = pixels[static_cast<std::size_t>(y * size + x)];
      const auto half = static_cast<std::uint8_t>(x % 2 == 0 ? colour << 4 : colour);
      row[static_cast<std::size_t>(x / 2)] =
          static_cast<char>(static_cast<std::uint8_t>(row[static_cast<std::size_t>(x / 2)]) | half);
    }
    out += row;
  }
  out.append(static_cast<std::size_t>(maskBytes * rows), '\0');
  return out;
}

// The icon file: its header, one entry a picture (a width or height of 256 is written 0), then
// the pictures.
std::string IconFile(const std::vector<int>& sizes, const std::vector<std::string>& bitmaps) {
  std::string out;
  PutLittleEndian(out, 0, 2);
  PutLittleEndian(out, 1, 2);  // an icon, not a cursor
  PutLittleEndian(out, static_cast<std::uint32_t>(sizes.size()), 2);
  auto offset = static_cast<std::uint32_t>(6 + 16 * sizes.size());
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const auto side = static_cast<std::uint32_t>(sizes[i] % 256);
    PutLittleEndian(out, side, 1);
    PutLittleEndian(out, side, 1);
    PutLittleEndian(out, 16, 1);  // colours
    PutLittleEndian(out, 0, 1);
    PutLittleEndian(out, 1, 2);  // planes
    PutLittleEndian(out, 4, 2);  // bits a pixel
    PutLittleEndian(out, static_cast<std::uint32_t>(bitmaps[i].size()), 4);
    PutLittleEndian(out, offset, 4);
    offset += static_cast<std::uint32_t>(bitmaps[i].size());
  }
  for (const std::string& bitmap : bitmaps) out += bitmap;
  return out;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) std::fprintf(stderr, "icongen: %s cannot be written\n", path.c_str());
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  const bool ico = argc >= 4 && std::string(argv[1]) == "--ico";
  if (!ico && (argc < 3 || argc % 2 == 0)) {
    std::fprintf(stderr,
                 "usage: icongen SIZE OUT.png [SIZE OUT.png ...]\n"
                 "       icongen --ico OUT.ico SIZE [SIZE ...]\n");
    return 2;
  }
  DrawFields();
  const sl::Frame& frame = sl::ScreenFrame();
  const Box box = Drawn(frame);
  if (ico) {
    std::vector<int> sizes;
    std::vector<std::string> bitmaps;
    for (int i = 3; i < argc; ++i) {
      const int size = std::atoi(argv[i]);
      if (size < 1 || size > 256) {
        std::fprintf(stderr, "icongen: no icon of size %s\n", argv[i]);
        return 1;
      }
      sizes.push_back(size);
      bitmaps.push_back(IconBitmap(size, Square(frame, box, size)));
    }
    return WriteBytes(argv[2], IconFile(sizes, bitmaps)) ? 0 : 1;
  }
  for (int i = 1; i + 1 < argc; i += 2) {
    const int size = std::atoi(argv[i]);
    const std::vector<std::uint8_t> pixels =
        size > 0 ? Square(frame, box, size) : std::vector<std::uint8_t>{};
    const std::string png =
        pixels.empty() ? std::string{} : sl::PictureAsPng(size, size, pixels, 1);
    if (png.empty()) {
      std::fprintf(stderr, "icongen: no icon of size %s\n", argv[i]);
      return 1;
    }
    if (!WriteBytes(argv[i + 1], png)) return 1;
  }
  return 0;
}
