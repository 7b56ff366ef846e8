// What the tests ask of the system beyond the program's own use of it (platform/os.h), on
// every system: the environment, a process that has ended, a pipe.
#pragma once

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

}  // namespace sl::test
