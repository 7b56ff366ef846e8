// Screenshots: the frame as an 8-bit palette PNG with the 16 colours of the screen.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/headless/headless.h"

namespace sl {

namespace {
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;
}  // namespace

bool WriteScreenshot(const std::string& path, const Frame& frame) {
  return WritePicture(path, frame, 0, 0, kScreenWidth, kScreenHeight, 1);
}

bool WritePicture(const std::string& path, const Frame& frame, int left, int top, int width,
                  int height, int scale) {
  if (left < 0 || top < 0 || width < 1 || height < 1 || scale < 1 || left + width > kScreenWidth ||
      top + height > kScreenHeight) {
    return false;
  }
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(width * scale),
               static_cast<png_uint_32>(height * scale), 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (std::size_t i = 0; i < 16; ++i) {
    palette[i].red = static_cast<png_byte>(kPalette[i] >> 16);
    palette[i].green = static_cast<png_byte>(kPalette[i] >> 8);
    palette[i].blue = static_cast<png_byte>(kPalette[i]);
  }
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<std::size_t>(width * scale));
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* source =
        frame.data() + static_cast<std::ptrdiff_t>(top + y) * kScreenWidth + left;
    for (int x = 0; x < width * scale; ++x) row[static_cast<std::size_t>(x)] = source[x / scale];
    for (int copy = 0; copy < scale; ++copy) png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fflush(file.get()) == 0;
}

bool ReadPicture(const std::string& path, int& width, int& height,
                 std::vector<std::uint8_t>& pixels) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  const bool palette =
      png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE && png_get_bit_depth(png, info) == 8;
  if (palette) {
    width = static_cast<int>(png_get_image_width(png, info));
    height = static_cast<int>(png_get_image_height(png, info));
    pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
      png_read_row(png, pixels.data() + static_cast<std::ptrdiff_t>(y) * width, nullptr);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return palette;
}

bool ReadScreenshot(const std::string& path, Frame& frame) {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  if (!ReadPicture(path, width, height, pixels)) return false;
  if (width != kScreenWidth || height != kScreenHeight) return false;
  std::copy(pixels.begin(), pixels.end(), frame.begin());
  return true;
}

}  // namespace sl
