// Starts a program of the window subsystem as Windows starts one, for the console test under
// Wine (which would attach it to the starting console on its own): the program gets no
// standard streams and no console. "console PROGRAM ARGS...": this launcher keeps its own
// console, the program's parent's, as the command prompt's is; "none PROGRAM ARGS...": it lets
// go of its console first, as Explorer has none. Waits for the program and ends with its status.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include <shellapi.h>

int main() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr || count < 3) {
    std::fprintf(stderr, "start_window_program: console|none PROGRAM [ARGS...]\n");
    return 2;
  }
  const bool keepConsole = std::wcscmp(arguments[1], L"console") == 0;
  std::wstring line;
  for (int i = 2; i < count; ++i) {
    if (!line.empty()) line += L' ';
    line += L'"';
    line += arguments[i];
    line += L'"';
  }
  if (!keepConsole) FreeConsole();
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;  // none of them: nullptr
  PROCESS_INFORMATION process{};
  if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                     nullptr, &start, &process) == 0) {
    return 3;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  return static_cast<int>(status);
}
