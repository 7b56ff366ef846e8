// Key scripts: UTF-8 text in which every character is one key in code page 437, line breaks
// are ignored, and <Name> is a named key (<Esc>, <Ret>, <Up>, <F5>, <#N> for the byte N ...);
// the mouse is <Click X,Y>, <DoubleClick X,Y> (in pixels of the 640 x 480 picture), <Wheel N>
// and <ShiftWheel N> (N steps, negative up or left).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sl {

// A click of the script: the key byte that is its scan code, by its place among the key bytes,
// and the pixel of the picture clicked.
struct ScriptedClick {
  std::size_t at = 0;
  int x = 0;
  int y = 0;
  friend bool operator==(const ScriptedClick&, const ScriptedClick&) = default;
};

// What a script asks of the window besides key bytes. <Close> asks the window to close (as its
// close button does) after the number of key bytes in closes; each click is where it is.
struct ScriptEvents {
  std::vector<std::size_t> closes;
  std::vector<ScriptedClick> clicks;
};

// The key bytes of a script, or nullopt with a message naming what is wrong and where (the
// script's first line counted as firstLine). Where events is given, what the script asks of
// the window is added to it; elsewhere <Close> and the clicks are mistakes.
std::optional<std::string> ParseKeyScript(std::string_view script, std::string& error,
                                          ScriptEvents* events = nullptr,
                                          std::size_t firstLine = 1);

}  // namespace sl
