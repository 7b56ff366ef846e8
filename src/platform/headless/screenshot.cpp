// Screenshots: the frame as an 8-bit palette PNG with the 16 colours of the screen. The image
// data is compressed by stb's zlib writer and read back by stb's PNG reader, so that the same
// code serves every system the programs are built for.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/paths.h"

// stb's writer and reader, compiled into this file alone, for PNG only.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wduplicated-branches"
#endif
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wcast-qual"
#pragma GCC diagnostic ignored "-Wpedantic"
#endif
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace sl {

namespace {

// The CRC-32 of PNG chunks (ISO 3309, the polynomial 0xEDB88320 reflected).
std::uint32_t Crc32(const std::string& bytes) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char b : bytes) crc = table[(crc ^ static_cast<std::uint8_t>(b)) & 0xFFu] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

void Put32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

// A chunk: its length, its type and data, and the CRC of type and data.
void Chunk(std::string& out, const char* type, const std::string& data) {
  Put32(out, static_cast<std::uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  out += body;
  Put32(out, Crc32(body));
}

// Pixels of the palette from origin on, rows stride apart, as the bytes of a PNG of width by
// height pixels, every pixel a square of scale by scale; empty if it cannot be packed.
std::string PalettePng(const std::uint8_t* origin, int stride, int width, int height, int scale) {
  const int outWidth = width * scale;
  const int outHeight = height * scale;
  // Every row starts with its filter type, 0: the palette indices as they are.
  const std::size_t rowBytes = static_cast<std::size_t>(outWidth) + 1;
  std::vector<unsigned char> raw(rowBytes * static_cast<std::size_t>(outHeight), 0);
  for (int y = 0; y < outHeight; ++y) {
    const std::uint8_t* source = origin + static_cast<std::ptrdiff_t>(y / scale) * stride;
    unsigned char* row = raw.data() + static_cast<std::size_t>(y) * rowBytes + 1;
    for (int x = 0; x < outWidth; ++x) row[x] = source[x / scale];
  }
  int packedLength = 0;
  unsigned char* packed =
      stbi_zlib_compress(raw.data(), static_cast<int>(raw.size()), &packedLength, 8);
  if (packed == nullptr) return {};
  const std::string idat(reinterpret_cast<const char*>(packed),
                         static_cast<std::size_t>(packedLength));
  STBIW_FREE(packed);

  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  Put32(header, static_cast<std::uint32_t>(outWidth));
  Put32(header, static_cast<std::uint32_t>(outHeight));
  header +=
      std::string("\x08\x03\x00\x00\x00", 5);  // 8 bits, palette, deflate, filter 0, no interlace
  Chunk(png, "IHDR", header);
  std::string palette;
  for (const std::uint32_t rgb : kPalette) {
    palette.push_back(static_cast<char>(rgb >> 16));
    palette.push_back(static_cast<char>(rgb >> 8));
    palette.push_back(static_cast<char>(rgb));
  }
  Chunk(png, "PLTE", palette);
  Chunk(png, "IDAT", idat);
  Chunk(png, "IEND", "");
  return png;
}

}  // namespace

std::string ScreenshotAsPng(const Frame& frame) {
  return PalettePng(frame.data(), kScreenWidth, kScreenWidth, kScreenHeight, 1);
}

std::string PictureAsPng(int width, int height, const std::vector<std::uint8_t>& pixels,
                         int scale) {
  if (width < 1 || height < 1 || scale < 1 ||
      pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return {};
  }
  return PalettePng(pixels.data(), width, width, height, scale);
}

bool ReadPicture(const std::string& path, int& width, int& height,
                 std::vector<std::uint8_t>& pixels) {
  std::ifstream in(NativePath(path), std::ios::binary);
  if (!in) return false;
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  int channels = 0;
  stbi_uc* rgb =
      stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                            static_cast<int>(bytes.size()), &width, &height, &channels, 3);
  if (rgb == nullptr) return false;
  // Every pixel back to its palette index; a colour outside the palette is no picture of ours.
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  pixels.assign(count, 0);
  bool ours = true;
  for (std::size_t i = 0; i < count && ours; ++i) {
    const std::uint32_t colour = static_cast<std::uint32_t>(rgb[3 * i]) << 16 |
                                 static_cast<std::uint32_t>(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    const auto* at = std::find(kPalette.begin(), kPalette.end(), colour);
    ours = at != kPalette.end();
    if (ours) pixels[i] = static_cast<std::uint8_t>(at - kPalette.begin());
  }
  stbi_image_free(rgb);
  return ours;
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
