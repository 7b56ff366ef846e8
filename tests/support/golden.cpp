// Golden files for the tests.
#include "support/golden.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/paths.h"

namespace sl::test {

namespace {

// Checks results against reference files and reports a difference as a test failure that lets the
// test run on. Each comparison first deletes the -ACTUAL file beside its reference. When updating,
// or when the reference cannot be read, the result becomes the reference and nothing is compared;
// otherwise a difference saves the result under the -ACTUAL name. The two picture comparisons work
// on decoded colours, so PNG files with different bytes can still match.
bool Updating() {
  const char* flag = std::getenv("UPDATE_GOLDEN");
  // Just the value 1 switches updating on. The null test has to come first, as a std::string
  // cannot be built from a null pointer.
  return flag != nullptr && std::string(flag) == "1";
}

bool ReadFile(const std::string& path, std::string& bytes) {
  std::ifstream in(NativePath(path), std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  // An empty file inserts nothing and sets the fail state of content, but str() still gives "", so
  // an empty reference counts as present.
  content << in.rdbuf();
  bytes = content.str();
  return true;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(NativePath(path), std::ios::binary);
  out << bytes;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // A final newline opens no further line: "a\n" and "a" both give the one line a.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string LineDiff(const std::string& expected, const std::string& actual) {
  const auto want = Lines(expected);
  const auto got = Lines(actual);
  std::string diff;
  const std::size_t n = std::max(want.size(), got.size());
  int shown = 0;
  // Lines are paired by position, not realigned, so one inserted line can make all that follow
  // differ; the limit of 20 keeps the message short.
  for (std::size_t i = 0; i < n && shown < 20; ++i) {
    const std::string* w = i < want.size() ? &want[i] : nullptr;
    const std::string* g = i < got.size() ? &got[i] : nullptr;
    if (w && g && *w == *g) continue;
    diff += "line " + std::to_string(i + 1) + ":\n";
    if (w) diff += "- " + *w + "\n";
    if (g) diff += "+ " + *g + "\n";
    ++shown;
  }
  return diff;
}

// The actual of an earlier failed run goes before the comparison: whatever -ACTUAL file is
// there afterwards is this run's.
void ForgetActual(const std::string& path) {
  // With the error code, remove does not throw when there is no such file, the usual case.
  std::error_code ec;
  std::filesystem::remove(NativePath(path), ec);
}

}  // namespace

std::string GoldenPath(const std::string& name) {
  return std::string(SPIELLEITER_TEST_SOURCE_DIR) + "/golden/" + name;
}

void ExpectGoldenBytes(const std::string& name, const std::string& actual) {
  const std::string path = GoldenPath(name);
  ForgetActual(path + "-ACTUAL");
  std::string expected;
  if (Updating() || !ReadFile(path, expected)) {
    WriteFile(path, actual);
    if (!Updating()) ADD_FAILURE() << "no reference " << path << "; written, check it in";
    return;
  }
  if (expected != actual) {
    WriteFile(path + "-ACTUAL", actual);
    ADD_FAILURE() << name << " differs from its reference (actual written beside it):\n"
                  << LineDiff(expected, actual);
  }
}

void ExpectGoldenFrame(const std::string& name, const Frame& actual) {
  const std::string path = GoldenPath(name);
  ForgetActual(path + "-ACTUAL.png");
  Frame expected{};
  if (Updating() || !ReadScreenshot(path, expected)) {
    WriteFile(path, ScreenshotAsPng(actual));
    if (!Updating()) ADD_FAILURE() << "no reference " << path << "; written, check it in";
    return;
  }
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (expected[i] != actual[i]) {
      WriteFile(path + "-ACTUAL.png", ScreenshotAsPng(actual));
      ADD_FAILURE() << name << " differs first at x " << i % kScreenWidth << ", y "
                    << i / kScreenWidth << ": expected colour " << int(expected[i]) << ", got "
                    << int(actual[i]) << " (actual written beside it)";
      return;
    }
  }
}

void ExpectGoldenPicture(const std::string& name, const std::string& picturePath) {
  const std::string path = GoldenPath(name);
  ForgetActual(path + "-ACTUAL.png");
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> actual;
  // Read before the reference is touched, so an unreadable picture cannot replace it even when
  // updating.
  if (!ReadPicture(picturePath, width, height, actual)) {
    ADD_FAILURE() << picturePath << " is no picture of the screen's colours";
    return;
  }
  const auto keep = [&](const std::string& to) {
    std::error_code ec;
    std::filesystem::copy_file(NativePath(picturePath), NativePath(to),
                               std::filesystem::copy_options::overwrite_existing, ec);
  };
  int expectedWidth = 0;
  int expectedHeight = 0;
  std::vector<std::uint8_t> expected;
  if (Updating() || !ReadPicture(path, expectedWidth, expectedHeight, expected)) {
    keep(path);
    if (!Updating()) ADD_FAILURE() << "no reference " << path << "; written, check it in";
    return;
  }
  // The index below means the same pixel in both pictures only if the sizes agree: 20 x 30 and 30
  // x 20 both have 600 pixels.
  if (expectedWidth != width || expectedHeight != height) {
    keep(path + "-ACTUAL.png");
    ADD_FAILURE() << name << " is " << width << " x " << height << ", its reference "
                  << expectedWidth << " x " << expectedHeight << " (actual written beside it)";
    return;
  }
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (expected[i] != actual[i]) {
      keep(path + "-ACTUAL.png");
      // Pixels lie row by row: at width 10, index 23 is x 3, y 2.
      ADD_FAILURE() << name << " differs first at x " << i % static_cast<std::size_t>(width)
                    << ", y " << i / static_cast<std::size_t>(width) << ": expected colour "
                    << int(expected[i]) << ", got " << int(actual[i])
                    << " (actual written beside it)";
      return;
    }
  }
}

}  // namespace sl::test
