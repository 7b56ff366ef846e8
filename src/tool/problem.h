// The one shape of every message the tool and the runner give the user: one line on the error
// stream, the program's name, a colon, and what went wrong in German.
#pragma once

#include <ostream>
#include <string_view>

#include "storage/result.h"

namespace sl::tool {

// Says the problem in that shape and gives back the exit status.
int SayProblem(std::ostream& err, std::string_view program, std::string_view what, int status);
// The same with the tool's name.
int Problem(std::ostream& err, std::string_view what, int status);
// The exit status of a file that could not be read or written: its error number, or wrong
// usage (kUnusable) for a name that cannot be used (a realm, a game file an output would
// replace), or kOutOfMemory for a file the store cannot hold.
int FileStatus(const StorageResult& result);
// Says what went wrong with a file in the tool's one line and gives the exit status for it.
int Failed(const StorageResult& result, FileAction action, std::ostream& err);

// Runs the body of a command-line program: its arguments taken as UTF-8, what it prints shown as
// UTF-8, and what escapes the body said in that shape (no memory left: kOutOfMemory; anything
// else: kInternal).
int RunCommandLine(std::string_view program, int argc, char** argv, int (*body)(int, char**));

}  // namespace sl::tool
