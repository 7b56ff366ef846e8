// Looking at the frame in tests: fill it with one colour, and collect the pixels drawn on it.
#pragma once

#include <set>
#include <utility>

namespace sl::test {

using Pixel = std::pair<int, int>;

// Every pixel of the screen in one colour, drawn line by line.
void FillScreen(int colour);
// Every pixel of the frame that is not the background colour.
std::set<Pixel> PixelsNot(int background);

}  // namespace sl::test
