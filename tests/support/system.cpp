// The tests' own uses of the system, for POSIX and for Windows.
#include "support/system.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#else
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include <cstdlib>
#endif

namespace sl::test {

#ifdef _WIN32

// The two systems differ on an empty string: here it removes the variable, while the POSIX version
// leaves it set and empty.
void SetEnvironment(const char* name, const char* value) {
  ::_putenv_s(name, value == nullptr ? "" : value);  // an empty value removes the variable
}

long EndedProcessId() {
  // Held in a std::wstring because CreateProcessW may write into its command line, which a literal
  // would not allow.
  std::wstring command = L"cmd.exe /c exit 0";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                       nullptr, &startup, &started) == 0) {
    // 0 tells the caller that no process could be started.
    return 0;
  }
  ::WaitForSingleObject(started.hProcess, INFINITE);
  const long id = static_cast<long>(started.dwProcessId);
  // Only once no handle of it is left is the process gone for the system.
  ::CloseHandle(started.hThread);
  ::CloseHandle(started.hProcess);
  return id;
}

Pipe MakePipe() {
  int ends[2] = {-1, -1};
  // Binary mode hands bytes through as written, without turning line feeds into CR LF.
  if (::_pipe(ends, 4096, _O_BINARY) != 0) return {};
  return {ends[0], ends[1]};
}

void ClosePipe(Pipe& pipe) {
  if (pipe.read >= 0) ::_close(pipe.read);
  if (pipe.write >= 0) ::_close(pipe.write);
  // Both ends go back to -1, so closing the same Pipe again does nothing.
  pipe = {};
}

bool OnSmallStack(std::size_t bytes, const std::function<void()>& work) {
  const auto run = [](LPVOID w) -> DWORD {
    (*static_cast<std::function<void()>*>(w))();
    return 0;
  };
  // The thread gets a pointer to this local copy, so the function must not return before the
  // thread has ended.
  std::function<void()> own = work;
  // With the reservation flag, bytes sets how far the stack can grow; without it, bytes would be
  // the part committed at the start.
  HANDLE thread =
      ::CreateThread(nullptr, bytes, run, &own, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) return false;
  ::WaitForSingleObject(thread, INFINITE);
  ::CloseHandle(thread);
  return true;
}

#else

void SetEnvironment(const char* name, const char* value) {
  if (value == nullptr) {
    ::unsetenv(name);
  } else {
    ::setenv(name, value, 1);
  }
}

long EndedProcessId() {
  const pid_t child = ::fork();
  // _exit skips the exit handlers and the buffered output that the child copied from the test
  // process.
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  // waitpid has collected the child by now; until then its number would still belong to a zombie.
  return child;
}

Pipe MakePipe() {
  int ends[2] = {-1, -1};
  if (::pipe(ends) != 0) return {};
  return {ends[0], ends[1]};
}

void ClosePipe(Pipe& pipe) {
  if (pipe.read >= 0) ::close(pipe.read);
  if (pipe.write >= 0) ::close(pipe.write);
  pipe = {};
}

bool OnSmallStack(std::size_t bytes, const std::function<void()>& work) {
  pthread_attr_t attributes;
  if (::pthread_attr_init(&attributes) != 0) return false;
  // A size below this minimum is refused, so smaller requests are raised to it.
  const auto least = static_cast<std::size_t>(PTHREAD_STACK_MIN);
  bool started = ::pthread_attr_setstacksize(&attributes, std::max(bytes, least)) == 0;
  pthread_t thread{};
  const auto run = [](void* w) -> void* {
    (*static_cast<std::function<void()>*>(w))();
    return nullptr;
  };
  std::function<void()> own = work;
  // No thread is started when the size was refused: on a default stack, deep recursion could pass
  // unnoticed.
  started = started && ::pthread_create(&thread, &attributes, run, &own) == 0;
  if (started) ::pthread_join(thread, nullptr);
  ::pthread_attr_destroy(&attributes);
  return started;
}

#endif

}  // namespace sl::test
