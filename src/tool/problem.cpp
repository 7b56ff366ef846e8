// The one shape of the messages of the tool and the runner.
#include "tool/problem.h"

namespace sl::tool {

int SayProblem(std::ostream& err, std::string_view program, std::string_view what, int status) {
  err << program << ": " << what << "\n";
  return status;
}

}  // namespace sl::tool
