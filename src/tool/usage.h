// The command lines of the tool and the runner in German: help pages through a formatter of
// their own, whole numbers checked with a German answer, and one German line for every way the
// command line is wrong.
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <string_view>

namespace sl::tool {

// German help for the app and for every command added to it afterwards with AddCommand.
void SpeakGerman(CLI::App& app);
// The flag --version: one line with the program's name and version, then the end (status 0).
void AddVersionFlag(CLI::App& app, std::string_view program);
// A command of the app, listed under "Befehle" and with the German help flag.
CLI::App* AddCommand(CLI::App& app, const std::string& name, const std::string& description);
// Accepts a whole number from low to high; otherwise says what the value is not.
CLI::Validator WholeNumber(int low, int high);
// What is wrong with the command line, in one German line without the program's name.
std::string UsageProblem(const CLI::App& app, int argc, char** argv, const CLI::ParseError& e);

}  // namespace sl::tool
