// spielleiter: the workbench in a window.
#include "modes/main_loop.h"

int main() {
  return sl::RunProgram();
}
