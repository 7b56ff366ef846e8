// The headless backend: scripted keys (from memory, or read line by line from a stream as the
// program asks for them), the window title, and the log of every text drawn.
#include <cstdio>
#include <deque>
#include <utility>

#include "platform/backend.h"
#include "platform/errors.h"
#include "platform/headless/headless.h"
#include "platform/headless/key_script.h"
#include "platform/keyboard.h"
#include "platform/os.h"
#include "platform/text.h"

namespace sl {

namespace {

constexpr int kCloseRequest = -1;  // in the key queue: the window is asked to close
constexpr std::size_t kLongestLine = 1 << 16;

// A key byte to come, or the request to close; the scan code of a click with its pixel.
struct QueuedKey {
  int key = 0;
  bool click = false;
  PicturePoint at;
};

std::deque<QueuedKey> keys;
PicturePoint lastClick;
std::vector<TextLogEntry> textLog;
bool keepTextLog = true;
std::FILE* textLogFile = nullptr;
bool textLogFailed = false;
std::string title;
int streamFd = -1;
std::size_t streamLine = 0;
bool killAtEnd = false;

void Append(std::string_view bytes, const ScriptEvents& events) {
  const std::vector<std::size_t>& closes = events.closes;
  std::size_t next = 0;
  std::size_t click = 0;
  for (std::size_t i = 0; i <= bytes.size(); ++i) {
    while (next < closes.size() && closes[next] == i) {
      keys.push_back({kCloseRequest, false, {}});
      ++next;
    }
    if (i == bytes.size()) break;
    QueuedKey key{static_cast<unsigned char>(bytes[i]), false, {}};
    if (click < events.clicks.size() && events.clicks[click].at == i) {
      key.click = true;
      key.at = {events.clicks[click].x, events.clicks[click].y};
      ++click;
    }
    keys.push_back(key);
  }
}

// One more line of the stream into the queue; false at its end. A signal that arrives while
// it waits is reported at once.
bool ReadStreamLine() {
  // What the log holds so far is in its file before the wait, however long it lasts.
  if (textLogFile != nullptr) std::fflush(textLogFile);
  std::string line;
  for (;;) {
    char c = 0;
    const os::StreamRead got = os::ReadStreamByte(streamFd, c);
    if (got == os::StreamRead::Interrupted) {
      if (PendingEndSignal() != 0) throw EndSignal{PendingEndSignal()};
      continue;
    }
    if (got == os::StreamRead::End) {
      if (line.empty()) return false;
      break;
    }
    if (c == '\n') break;
    line.push_back(c);
    if (line.size() > kLongestLine) {
      throw FatalError{2, "Tastenskript Zeile " + std::to_string(streamLine + 1) + ": länger als " +
                              std::to_string(kLongestLine) + " Zeichen"};
    }
  }
  ++streamLine;
  std::string error;
  ScriptEvents events;
  const auto bytes = ParseKeyScript(line, error, &events, streamLine);
  if (!bytes) throw FatalError{2, "Tastenskript " + error};
  Append(*bytes, events);
  return true;
}

std::string AsTsv(const TextLogEntry& entry) {
  if (entry.clear) return "clear\n";
  if (entry.title) return "title\t" + entry.text + '\n';
  return std::to_string(entry.x) + '\t' + std::to_string(entry.y) + '\t' +
         std::to_string(entry.colour) + '\t' + Utf8FromCp437(entry.text) + '\n';
}

void Log(TextLogEntry entry) {
  if (textLogFile != nullptr) {
    const std::string line = AsTsv(entry);
    if (std::fwrite(line.data(), 1, line.size(), textLogFile) != line.size()) {
      textLogFailed = true;
    }
  }
  if (keepTextLog) textLog.push_back(std::move(entry));
}

}  // namespace

bool BackendOpenScreen(std::string& /*why*/) {
  return true;
}

void BackendCloseScreen() {}

void KillAtEndOfKeys(bool kill) {
  killAtEnd = kill;
}

std::uint8_t BackendReadKey() {
  while (keys.empty()) {
    if (streamFd >= 0 && ReadStreamLine()) continue;
    if (killAtEnd) os::KillThisProcess();
    throw ProgramEnd{};
  }
  const QueuedKey key = keys.front();
  keys.pop_front();
  if (key.key == kCloseRequest) throw CloseRequest{};
  if (key.click) lastClick = key.at;
  return static_cast<std::uint8_t>(key.key);
}

PicturePoint BackendLastClick() {
  return lastClick;
}

void BackendShowForAMoment() {}

void BackendOpenBeside(long /*process*/) {}

void BackendSetTitle(std::string_view utf8) {
  title = utf8;
  TextLogEntry entry;
  entry.text = title;
  entry.title = true;
  Log(std::move(entry));
}

void BackendTextDrawn(int x, int y, int colour, std::string_view cp437) {
  if (!keepTextLog && textLogFile == nullptr) return;
  Log({x, y, colour, std::string(cp437), false, false});
}

void BackendScreenCleared() {
  Log({0, 0, 0, {}, true, false});
}

bool BackendHearsTexts() {
  return keepTextLog || textLogFile != nullptr;
}

void SetScriptedKeys(std::string_view bytes, const ScriptEvents& events) {
  keys.clear();
  streamFd = -1;
  lastClick = {};
  AppendScriptedKeys(bytes, events);
}

void AppendScriptedKeys(std::string_view bytes, const ScriptEvents& events) {
  Append(bytes, events);
}

void StreamScriptedKeys(int fd) {
  streamFd = fd;
  streamLine = 0;
}

std::size_t ScriptedKeysLeft() {
  return keys.size();
}

const std::string& WindowTitle() {
  return title;
}

const std::vector<TextLogEntry>& TextLog() {
  return textLog;
}

void ClearTextLog() {
  textLog.clear();
}

std::string TextLogAsTsv() {
  std::string out;
  for (const TextLogEntry& entry : textLog) out += AsTsv(entry);
  return out;
}

void KeepTextLog(bool keep) {
  keepTextLog = keep;
  if (!keep) textLog.clear();
}

void StartTextLog(std::FILE* file) {
  textLogFile = file;
  textLogFailed = false;
}

int FinishTextLog() {
  if (textLogFile == nullptr) return 0;
  const bool failed = std::fflush(textLogFile) != 0 || textLogFailed;
  textLogFile = nullptr;
  return failed ? kWriteError : 0;
}

}  // namespace sl
