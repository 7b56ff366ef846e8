// The one shape of the messages of the tool and the runner.
#include "tool/problem.h"

#include <exception>
#include <iostream>
#include <new>
#include <string>

#include "platform/errors.h"
#include "platform/os.h"
#include "platform/text.h"
#include "screen/messages.h"
#include "tool/tool.h"

namespace sl::tool {

// The status comes back unchanged, so a caller can report and return in one statement; Publish and
// Render pass kDone to name a skipped realm and carry on.
int SayProblem(std::ostream& err, std::string_view program, std::string_view what, int status) {
  err << program << ": " << what << "\n";
  return status;
}

int Problem(std::ostream& err, std::string_view what, int status) {
  return SayProblem(err, kToolName, what, status);
}

int FileStatus(const StorageResult& result) {
  switch (result.problem) {
    case FileProblem::BadName:
    case FileProblem::BadRealm:
    case FileProblem::GameFile:
    case FileProblem::NotOurFolder:
      return kUnusable;
    case FileProblem::OutOfStore:
      return kOutOfMemory;
    default:
      // The error number itself becomes the exit status: error 5 gives 5, while a failure without
      // a number gives kReadError.
      return result.error != 0 ? result.error : kReadError;
  }
}

int Failed(const StorageResult& result, FileAction action, std::ostream& err) {
  // FailureText is in code page 437, but messages go out as UTF-8, hence the conversion.
  return Problem(err, Utf8FromCp437(FailureText(result, action)), FileStatus(result));
}

int RunCommandLine(std::string_view program, int argc, char** argv, int (*body)(int, char**)) {
  // Must precede the body, which reads argv.
  os::TakeArgumentsAsUtf8(argc, argv);
  os::PrintUtf8ToTheConsole();
  try {
    return body(argc, argv);
  } catch (const std::bad_alloc&) {
    // bad_alloc derives from std::exception, so its handler stands first; otherwise exhausted
    // memory would end as kInternal.
    return SayProblem(std::cerr, program, "der Speicher reicht nicht", kOutOfMemory);
  } catch (const std::exception& e) {
    return SayProblem(std::cerr, program, std::string("Fehler: ") + e.what(), kInternal);
  }
}

}  // namespace sl::tool
