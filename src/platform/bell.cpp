// The bell: character 7 on the standard output.
#include "platform/bell.h"

#include <iostream>

namespace sl {

void Bell() {
  // Through std::cout, as every other text of the programs: in its place among them, and in a
  // Windows console through the same way as they are.
  std::cout.put('\a').flush();
}

}  // namespace sl
