// Tests of the signal to end: caught, it ends a wait for keys, also one in a read of piped keys.
#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/headless/headless.h"
#include "platform/os.h"
#include "support/system.h"

namespace sl {
namespace {

TEST(EndSignal, EndsAWaitForPipedKeysAtOnce) {
  test::Pipe pipe = test::MakePipe();
  ASSERT_GE(pipe.read, 0);
  CatchEndSignals();
  StreamScriptedKeys(pipe.read);
  // Told while the key read waits for a line that never comes.
  std::thread teller([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    os::RaiseEndSignal();
  });
  int signal = 0;
  try {
    ReadKey();
  } catch (const EndSignal& end) {
    signal = end.signal;
  }
  teller.join();
  EXPECT_EQ(signal, 15);
  EXPECT_EQ(PendingEndSignal(), 15);
  ForgetEndSignal();
  EXPECT_EQ(PendingEndSignal(), 0);
  SetScriptedKeys({});
  test::ClosePipe(pipe);
}

}  // namespace
}  // namespace sl
