// Fatal errors: thrown with their error number, caught in main, which returns the number.
#pragma once

#include <string>

namespace sl {

// Error numbers of fatal errors; the program's exit code is the number.
enum ErrorNumber : int {
  kNoDisplay = 1,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kAccessDenied = 5,
  kReadError = 100,
  kWriteError = 101,
  kOutOfMemory = 203,
};

struct FatalError {
  int number = 0;
  std::string message;  // one line in UTF-8, German, for the report on standard error
};

// The one-line report main prints for a fatal error.
std::string FatalReport(const FatalError& error);

}  // namespace sl
