// Paths for std::filesystem. The program's paths are UTF-8; a std::filesystem::path made from a
// plain string is not read as UTF-8 on every system (on Windows it is taken byte by byte), so
// every path goes through these.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace sl {

inline std::filesystem::path NativePath(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8Path(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

// The last part of a path: the file's own name.
inline std::string FileNameOf(std::string_view utf8) {
  return Utf8Path(NativePath(utf8).filename());
}

}  // namespace sl
