// The one shape of the messages of the tool and the runner.
#include "tool/problem.h"

#include <exception>
#include <iostream>
#include <new>
#include <string>

#include "platform/errors.h"
#include "platform/os.h"
#include "tool/tool.h"

namespace sl::tool {

// Gives command-line programs one message form and an outer guard that turns escaping standard
// exceptions into a message and exit status.
int SayProblem(std::ostream& err, std::string_view program, std::string_view what, int status) {
  err << program << ": " << what << "\n";
  return status;
}

int RunCommandLine(std::string_view program, int argc, char** argv, int (*body)(int, char**)) {
  os::TakeArgumentsAsUtf8(argc, argv);
  os::PrintUtf8ToTheConsole();
  try {
    return body(argc, argv);
  } catch (const std::bad_alloc&) {
    // bad_alloc derives from std::exception, so its handler must come first, or lack of memory
    // would end as kInternal.
    return SayProblem(std::cerr, program, "der Speicher reicht nicht", kOutOfMemory);
  } catch (const std::exception& e) {
    return SayProblem(std::cerr, program, std::string("Fehler: ") + e.what(), kInternal);
  }
}

}  // namespace sl::tool
