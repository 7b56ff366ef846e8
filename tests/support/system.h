// What the tests ask of the system beyond the program's own use of it (platform/os.h), on
// every system: the environment, a process that has ended, a pipe, a thread with a small stack.
#pragma once

#include <cstddef>
#include <functional>

namespace sl::test {

// Sets an environment variable, or removes it when value is nullptr.
void SetEnvironment(const char* name, const char* value);

// The number of a process that was started and has ended.
long EndedProcessId();

// A pipe, by its two descriptors: what is written to write can be read from read.
struct Pipe {
  int read = -1;
  int write = -1;
};
Pipe MakePipe();
void ClosePipe(Pipe& pipe);

// Runs work on a thread of its own with a stack of about `bytes` and waits for it to end, so
// that a walk which recursed as deep as its tree overflows that stack and fails the test;
// false when no such thread could be started.
bool OnSmallStack(std::size_t bytes, const std::function<void()>& work);

}  // namespace sl::test
