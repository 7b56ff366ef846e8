// The key "R": the statistics on two screen pages, and the file.
#pragma once

#include "world/spielfeld.h"

namespace sl {

// The player blocks on a first page, the maximum and minimum on a second, each waiting for
// Return or Esc; the file is written once the second page shows. Leaves the screen cleared. A
// file that cannot be written is named on line 7 afterwards; nothing else is lost. True when
// the file was written.
bool ShowStatistics(const World& world);

}  // namespace sl
