// The 8 x 8 screen font: one glyph of eight rows per code page 437 byte, the top bit leftmost.
#pragma once

#include <array>
#include <cstdint>

namespace sl {

extern const std::array<std::array<std::uint8_t, 8>, 256> kFont8x8;

}  // namespace sl
