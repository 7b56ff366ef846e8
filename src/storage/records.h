// The fields of the records of the game's files: numbers little-endian, texts a length byte
// followed by a fixed number of character bytes (code page 437) of which only as many as the
// length byte says count.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace sl {

template <std::size_t N>
void PutText(std::array<std::uint8_t, N>& r, std::size_t at, std::string_view text) {
  r[at] = static_cast<std::uint8_t>(text.size());
  std::memcpy(r.data() + at + 1, text.data(), text.size());
}

template <std::size_t N>
std::string_view GetText(const std::array<std::uint8_t, N>& r, std::size_t at) {
  return {reinterpret_cast<const char*>(r.data() + at + 1), r[at]};
}

template <std::size_t N>
void Put16(std::array<std::uint8_t, N>& r, std::size_t at, std::int16_t value) {
  const auto bits = static_cast<std::uint16_t>(value);
  r[at] = static_cast<std::uint8_t>(bits & 0xFFu);
  r[at + 1] = static_cast<std::uint8_t>(bits >> 8);
}

template <std::size_t N>
std::int16_t Get16(const std::array<std::uint8_t, N>& r, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(r[at] | r[at + 1] << 8));
}

}  // namespace sl
