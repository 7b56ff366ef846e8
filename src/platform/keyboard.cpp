// The keyboard read, served by the linked backend, and the signals that end the program.
#include "platform/keyboard.h"

#include <csignal>

#include "platform/backend.h"

namespace sl {

namespace {

volatile std::sig_atomic_t pendingSignal = 0;

extern "C" void NoteEndSignal(int signal) {
  pendingSignal = signal;
}

}  // namespace

void CatchEndSignals() {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    struct sigaction action {};
    action.sa_handler = NoteEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a blocked read returns, and the key read sees the signal
    sigaction(signal, &action, nullptr);
  }
}

int PendingEndSignal() {
  return pendingSignal;
}

void ForgetEndSignal() {
  pendingSignal = 0;
}

std::uint8_t ReadKey() {
  if (pendingSignal != 0) throw EndSignal{pendingSignal};
  const std::uint8_t key = BackendReadKey();
  if (pendingSignal != 0) throw EndSignal{pendingSignal};
  return key;
}

}  // namespace sl
