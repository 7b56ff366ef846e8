// spielleiter: the workbench in a window.
#include <cstdio>

#include "modes/main_loop.h"
#include "platform/backend.h"
#include "platform/errors.h"
#include "screen/shell.h"

int main() {
  try {
    return sl::RunWorkbench();
  } catch (const sl::ProgramEnd&) {
    sl::GraphEnd();
    return 0;
  } catch (const sl::FatalError& error) {
    sl::GraphEnd();
    std::fprintf(stderr, "%s\n", sl::FatalReport(error).c_str());
    return error.number;
  }
}
