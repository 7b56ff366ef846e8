// Key scripts: UTF-8 text in which every character is one key in code page 437, line breaks
// are ignored, and <Name> is a named key (<Esc>, <Ret>, <Up>, <F5>, <#N> for the byte N ...).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sl {

// The key bytes of a script, or nullopt with a message naming what is wrong and where.
std::optional<std::string> ParseKeyScript(std::string_view script, std::string& error);

}  // namespace sl
