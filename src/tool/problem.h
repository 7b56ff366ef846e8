// The one shape of every message the tool and the runner give the user: one line on the error
// stream, the program's name, a colon, and what went wrong in German.
#pragma once

#include <ostream>
#include <string_view>

namespace sl::tool {

// Says the problem in that shape and gives back the exit status.
int SayProblem(std::ostream& err, std::string_view program, std::string_view what, int status);

}  // namespace sl::tool
