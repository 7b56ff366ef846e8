// The keyboard read, served by the linked backend, and the signals that end the program.
#include "platform/keyboard.h"

#include "platform/backend.h"
#include "platform/os.h"

namespace sl {

void CatchEndSignals() {
  os::CatchEndSignals();
}

int PendingEndSignal() {
  return os::PendingEndSignal();
}

void ForgetEndSignal() {
  os::ForgetEndSignal();
}

PicturePoint ClickPosition() {
  return BackendLastClick();
}

std::uint8_t ReadKey() {
  if (PendingEndSignal() != 0) throw EndSignal{PendingEndSignal()};
  const std::uint8_t key = BackendReadKey();
  if (PendingEndSignal() != 0) throw EndSignal{PendingEndSignal()};
  return key;
}

}  // namespace sl
