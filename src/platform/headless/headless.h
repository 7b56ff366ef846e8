// The headless backend: the frame in memory, a scripted keyboard, and the log of every text
// drawn. The runner and the tests drive it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/key_script.h"
#include "platform/screen.h"

namespace sl {

struct TextLogEntry {
  int x = 0;
  int y = 0;
  int colour = 0;
  std::string text;  // code page 437; empty with clear set for a clear of the screen
  bool clear = false;
  bool title = false;  // a new window title, the text in UTF-8
};

// Replaces the keys still to come. When they run out while the program waits for a key,
// the read throws ProgramEnd. Before each offset in the events' closes the window is asked to
// close; each of their clicks is handed out with its pixel.
// After the last key the process ends at once as a kill would end it, instead of the program
// ending: nothing more is written, nothing is flushed (how the journal is tried).
void KillAtEndOfKeys(bool kill);
void SetScriptedKeys(std::string_view bytes, const ScriptEvents& events = {});
void AppendScriptedKeys(std::string_view bytes, const ScriptEvents& events = {});
// Once the keys are used up, reads more from the stream, a line of key script at a time, as
// the program asks for them; the run ends at the end of the stream.
void StreamScriptedKeys(int fd);
std::size_t ScriptedKeysLeft();
// The window title as the program last set it (UTF-8).
const std::string& WindowTitle();

const std::vector<TextLogEntry>& TextLog();
void ClearTextLog();
// The log as the runner writes it: X, Y, COLOUR and TEXT (UTF-8) separated by tabs, "clear",
// or "title" and the title.
std::string TextLogAsTsv();
// Whether the entries are kept in memory (for TextLog); they are unless told otherwise.
void KeepTextLog(bool keep);
// Writes every entry into the file as it is made, in the runner's form (the file is the
// caller's, flushed before every wait for keys from a stream). FinishTextLog stops and gives 0,
// or the error number of a failure to write.
void StartTextLog(std::FILE* file);
int FinishTextLog();

// The frame as the bytes of a 640 x 480 PNG in the 16-colour palette.
std::string ScreenshotAsPng(const Frame& frame);
// A picture of width by height palette indices, row by row, as the bytes of a PNG in the
// palette, every pixel made a square of scale by scale pixels; empty if it is none.
std::string PictureAsPng(int width, int height, const std::vector<std::uint8_t>& pixels, int scale);
// Reads a PNG of ScreenshotAsPng back into a frame; false if it is not one.
bool ReadScreenshot(const std::string& path, Frame& frame);
// Reads a PNG of the screen's colours (a screenshot or a picture of part of the frame): its
// size and the palette index of every pixel, row by row; false if it is none, or has a colour
// that is not in the palette.
bool ReadPicture(const std::string& path, int& width, int& height,
                 std::vector<std::uint8_t>& pixels);

}  // namespace sl
