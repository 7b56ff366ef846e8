// The 16-colour 640 x 480 screen: a frame of palette indices and the software rasteriser.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace sl {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// The standard 16-colour palette as 0xRRGGBB.
inline constexpr std::array<std::uint32_t, 16> kPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

using Frame = std::array<std::uint8_t, kScreenWidth * kScreenHeight>;

// The picture on the screen, row by row, one palette index per pixel.
const Frame& ScreenFrame();
inline std::uint8_t PixelAt(int x, int y) {
  return ScreenFrame()[static_cast<std::size_t>(y * kScreenWidth + x)];
}

int MaxX();
int MaxY();
void SetColour(int colour);
int CurrentColour();
// Everything below draws in the current colour; what falls outside the screen is clipped.
void PutPixel(int x, int y);
void DrawLine(int x1, int y1, int x2, int y2);        // Bresenham, both end points drawn
void DrawCircle(int cx, int cy, int radius);          // midpoint outline
void DrawText(int x, int y, std::string_view cp437);  // 8 x 8 font, top-left corner at (x, y)
void ClearScreen();                                   // all pixels colour 0

}  // namespace sl
