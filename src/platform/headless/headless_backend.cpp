// The headless backend: scripted keys and the text log.
#include <deque>

#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/text.h"

namespace sl {

namespace {
std::deque<std::uint8_t> keys;
std::vector<TextLogEntry> textLog;
}  // namespace

bool BackendOpenScreen(std::string& /*why*/) {
  return true;
}

void BackendCloseScreen() {}

std::uint8_t BackendReadKey() {
  if (keys.empty()) throw ProgramEnd{};
  const std::uint8_t key = keys.front();
  keys.pop_front();
  return key;
}

void BackendTextDrawn(int x, int y, int colour, std::string_view cp437) {
  textLog.push_back({x, y, colour, std::string(cp437), false});
}

void BackendScreenCleared() {
  textLog.push_back({0, 0, 0, {}, true});
}

void SetScriptedKeys(std::string_view bytes) {
  keys.clear();
  AppendScriptedKeys(bytes);
}

void AppendScriptedKeys(std::string_view bytes) {
  for (const char c : bytes) keys.push_back(static_cast<std::uint8_t>(c));
}

std::size_t ScriptedKeysLeft() {
  return keys.size();
}

const std::vector<TextLogEntry>& TextLog() {
  return textLog;
}

void ClearTextLog() {
  textLog.clear();
}

std::string TextLogAsTsv() {
  std::string out;
  for (const TextLogEntry& entry : textLog) {
    if (entry.clear) {
      out += "clear\n";
      continue;
    }
    out += std::to_string(entry.x) + '\t' + std::to_string(entry.y) + '\t' +
           std::to_string(entry.colour) + '\t' + Utf8FromCp437(entry.text) + '\n';
  }
  return out;
}

}  // namespace sl
