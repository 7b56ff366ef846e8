// Golden files: bytes or pictures compared with a checked-in reference under tests/golden/.
// A missing reference is written out and the test fails; a mismatch writes NAME-ACTUAL beside
// the reference (and a match removes the NAME-ACTUAL of an earlier run). UPDATE_GOLDEN=1
// rewrites the references on purpose; tests/golden/README.md says how.
#pragma once

#include <string>

#include "platform/screen.h"

namespace sl::test {

std::string GoldenPath(const std::string& name);
// Compares text or bytes; on a mismatch the failure shows a line diff (- expected / + actual).
void ExpectGoldenBytes(const std::string& name, const std::string& actual);
// Compares a frame with a PNG reference; on a mismatch it names the first differing pixel.
void ExpectGoldenFrame(const std::string& name, const Frame& actual);
// Compares a PNG of the screen's colours (any size) with a PNG reference, pixel for pixel; on a
// mismatch it names the first differing pixel and copies the picture beside the reference.
void ExpectGoldenPicture(const std::string& name, const std::string& picturePath);

}  // namespace sl::test
