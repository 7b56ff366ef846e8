// The bell: character 7 on the standard output.
#include "platform/bell.h"

#include <cstdio>

namespace sl {

void Bell() {
  std::fputc(7, stdout);
  std::fflush(stdout);
}

}  // namespace sl
