// Looking at the frame in tests.
#include "support/pixels.h"

#include "platform/screen.h"

namespace sl::test {

// Paints and scans the whole frame, the edges MaxX() and MaxY() included, so that a test can tell
// drawn pixels from the background.
void FillScreen(int colour) {
  SetColour(colour);
  for (int y = 0; y <= MaxY(); ++y) DrawLine(0, y, MaxX(), y);
}

std::set<Pixel> PixelsNot(int background) {
  std::set<Pixel> lit;
  for (int y = 0; y <= MaxY(); ++y) {
    for (int x = 0; x <= MaxX(); ++x) {
      if (PixelAt(x, y) != background) lit.insert({x, y});
    }
  }
  return lit;
}

}  // namespace sl::test
