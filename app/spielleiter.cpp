// spielleiter: the workbench in a window.
#include <iostream>

#include "modes/main_loop.h"
#include "platform/files.h"
#include "platform/os.h"
#include "start/start.h"

int main(int argc, char** argv) {
  sl::os::TakeArgumentsAsUtf8(argc, argv);
  sl::os::ReachStartingConsole();
  sl::os::PrintUtf8ToTheConsole();
  // PrepareStart settles whether a window opens at all. If not, its status becomes the exit code,
  // and neither the data directory nor the workbench is touched.
  const sl::start::Start start =
      sl::start::PrepareStart(argc, argv, sl::os::ExecutablePath(), std::cout, std::cerr);
  if (!start.openWorkbench) return start.status;
  if (!start.folder.empty()) sl::SetDataDirectory(start.folder);
  return sl::RunProgram();
}
