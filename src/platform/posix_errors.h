// What a failed POSIX call left in errno, as the program's error numbers: shared by the two parts
// of the POSIX system (os_posix.cpp, os_posix_writes.cpp) and by the tests' simulated disk, so
// that each says a failure alike.
#pragma once

#include <string>

namespace sl::os::posix {

// The folder a path lies in: "." for a bare name.
std::string DirectoryOf(const std::string& path);
// The error number of errno after an open: a missing file is 2, a missing directory on its
// way 3, a file that may not be opened 5; anything else is failure.
int OpenErrorNumber(const std::string& path, int failure);
// The error number of errno after a failed write: no right is 5, the disk full and everything
// else a write error.
int WriteErrorNumber();

}  // namespace sl::os::posix
