// The keyboard read, served by the linked backend.
#include "platform/keyboard.h"

#include "platform/backend.h"

namespace sl {

std::uint8_t ReadKey() {
  return BackendReadKey();
}

}  // namespace sl
