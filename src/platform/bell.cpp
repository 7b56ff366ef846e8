// The bell: character 7 on the standard output.
#include "platform/bell.h"

#include <cstdio>

namespace sl {

namespace {
BellMode bellMode = BellMode::Rings;
}  // namespace

void Bell() {
  if (bellMode == BellMode::Quiet) return;
  std::fputc(7, stdout);
  std::fflush(stdout);
}

void SetBellMode(BellMode mode) {
  bellMode = mode;
}

}  // namespace sl
