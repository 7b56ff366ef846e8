// Key scripts: UTF-8 text in which every character is one key in code page 437, line breaks
// are ignored, and <Name> is a named key (<Esc>, <Ret>, <Up>, <F5>, <#N> for the byte N ...).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sl {

// The key bytes of a script, or nullopt with a message naming what is wrong and where (the
// script's first line counted as firstLine). <Close> asks the window to close (as its close
// button does): where closes is given, the number of key bytes before each such request is
// added to it; elsewhere it is a mistake.
std::optional<std::string> ParseKeyScript(std::string_view script, std::string& error,
                                          std::vector<std::size_t>* closes = nullptr,
                                          std::size_t firstLine = 1);

}  // namespace sl
