// The one-line report of a fatal error.
#include "platform/errors.h"

namespace sl {

std::string FatalReport(const FatalError& error) {
  return "spielleiter: Fehler " + std::to_string(error.number) + ": " + error.message;
}

}  // namespace sl
