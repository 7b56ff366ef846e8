// The keyboard: one character per read; an extended key is 0 followed by its scan code.
#pragma once

#include <cstdint>

namespace sl {

constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kReturn = 13;
constexpr std::uint8_t kEsc = 27;

// Scan codes of the extended keys.
constexpr std::uint8_t kScanUp = 72;
constexpr std::uint8_t kScanDown = 80;
constexpr std::uint8_t kScanLeft = 75;
constexpr std::uint8_t kScanRight = 77;
constexpr std::uint8_t kScanHome = 71;
constexpr std::uint8_t kScanEnd = 79;
constexpr std::uint8_t kScanPgUp = 73;
constexpr std::uint8_t kScanPgDn = 81;
constexpr std::uint8_t kScanIns = 82;
constexpr std::uint8_t kScanDel = 83;
constexpr std::uint8_t kScanF1 = 59;  // F1..F10 are 59..68

// Blocks until a key byte arrives; the screen is shown while it waits.
std::uint8_t ReadKey();

}  // namespace sl
