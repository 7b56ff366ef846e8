// The one shape of every message the tool and the runner give the user: one line on the error
// stream, the program's name, a colon, and what went wrong in German.
#pragma once

#include <ostream>
#include <string_view>

namespace sl::tool {

// Says the problem in that shape and gives back the exit status.
int SayProblem(std::ostream& err, std::string_view program, std::string_view what, int status);

// Runs the body of a command-line program: its arguments taken as UTF-8, what it prints shown as
// UTF-8, and what escapes the body said in that shape (no memory left: kOutOfMemory; anything
// else: kInternal).
int RunCommandLine(std::string_view program, int argc, char** argv, int (*body)(int, char**));

}  // namespace sl::tool
