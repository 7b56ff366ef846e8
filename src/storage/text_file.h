// The text files of the data directory (the statistics, the player reports): lines of code
// page 437, each followed by its line end, written beside the old file and put in its place
// only when complete, so that a failure leaves the file of the last run as it was. They are
// reports of the game folder: never written over a game file, and a link of their name is
// replaced, not written through.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "storage/result.h"

namespace sl {

// Writes the lines into the file of that name (UTF-8) in the data directory. A file whose
// name differs only in case is the one replaced; no copy of it is kept.
StorageResult WriteTextFile(std::string_view fileName, std::span<const std::string> lines,
                            std::string_view lineEnd);

}  // namespace sl
