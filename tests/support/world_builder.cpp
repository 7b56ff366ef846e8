// Tiny worlds for the tests, and scripted keys.
#include "support/world_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/files.h"
#include "platform/headless/headless.h"
#include "platform/headless/key_script.h"
#include "platform/os.h"
#include "platform/paths.h"
#include "screen/shell.h"
#include "storage/game_folder.h"

namespace sl::test {

World& TestWorld() {
  // Made on the first call, so a reference at namespace scope, like the one in the tallies tests,
  // can be bound during static initialisation.
  static World* world = new World;  // lives as long as the tests: records may point into it
  return *world;
}

History& TestHistory() {
  static History* history = new History;
  return *history;
}

World& FreshWorld() {
  // The history is cleared together with the world it belongs to, before that world is reset. The
  // World object itself stays the same one, so references to it remain good from test to test.
  ClearHistory(TestWorld(), TestHistory());
  TestHistory() = History{};
  ResetWorld(TestWorld());
  TestWorld().masterFromFolder = false;
  SetScriptedKeys({});
  ClearTextLog();
  return TestWorld();
}

Objekt& MasterFeld(int x, int y) {
  return *TestWorld().Master.at(x, y);
}

Objekt& Put(Objekt& container, std::initializer_list<std::string_view> ids, const Made& made) {
  Objekt* o = AllocateObjekt();
  // The starting state comes first; the values of made then overwrite it, also those the caller
  // left at their defaults.
  InitObjekt(*o);
  // The IDs are added in the order given, which tests of the ten-ID limit depend on.
  for (const std::string_view id : ids) AddId(TestWorld().pool, *o, id);
  o->Typ = made.Typ;
  o->Anzahl = made.Anzahl;
  o->Wert = made.Wert;
  o->Besitz = made.Besitz;
  o->Name = made.Name;
  // The position is copied once, so a container has to be in its place before anything is put into
  // it.
  o->x = container.x;
  o->y = container.y;
  o->parent = &container;
  AddChild(container, *o);
  return *o;
}

// The order of the calls gives the owner numbers: in a fresh world the first player added is
// Besitz 1, the second Besitz 2.
Spieler& AddPlayer(std::string_view name, std::string_view reich, Grid grid) {
  Spieler* spieler = AllocateSpieler();
  spieler->Name = name;
  spieler->Reich = reich;
  if (grid == Grid::Fresh) NewSpielfeld(TestWorld(), spieler->spielfeld);
  AppendSpieler(TestWorld(), *spieler);
  return *spieler;
}

namespace {
// Named after the test and the process too, so that tests run side by side never share one.
std::string ScratchPath(const std::string& name) {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string unique = "spielleiter-" + name + "-" + std::to_string(os::ProcessId());
  // Outside a running test there is no TestInfo, and the name ends with the process number.
  if (test != nullptr) unique += std::string("-") + test->test_suite_name() + "." + test->name();
  return (std::filesystem::path(testing::TempDir()) / unique).string();
}
}  // namespace

// The old data directory is remembered in the initialiser list, before the body switches to the
// new one. What an earlier run left under the same name is deleted first.
ScratchDirectory::ScratchDirectory(const std::string& name)
    : path_(ScratchPath(name)), before_(DataDirectory()) {
  std::filesystem::remove_all(NativePath(path_));
  std::filesystem::create_directories(NativePath(path_));
  SetDataDirectory(path_);
}

ScratchDirectory::~ScratchDirectory() {
  LetGoOfGameFolder();
  SetDataDirectory(before_);
  // With an error code remove_all reports failure instead of throwing, which in a destructor would
  // end the whole test program.
  std::error_code ignored;
  std::filesystem::remove_all(NativePath(path_), ignored);
}

std::string ScratchDirectory::Path(const std::string& file) const {
  return path_ + "/" + file;
}

// An empty file and a missing one both give ""; Has tells them apart.
std::string ScratchDirectory::Read(const std::string& file) const {
  std::ifstream in(NativePath(Path(file)), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void ScratchDirectory::Write(const std::string& file, const std::string& bytes) const {
  // Replaces what the file held. The stream is a temporary, closed at the end of the statement, so
  // the bytes can be read back at once.
  std::ofstream(NativePath(Path(file)), std::ios::binary) << bytes;
}

bool ScratchDirectory::Has(const std::string& file) const {
  return std::filesystem::exists(NativePath(Path(file)));
}

std::vector<std::string> ScratchDirectory::Files() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(NativePath(path_))) {
    names.push_back(Utf8Path(entry.path().filename()));
  }
  // A directory iterator promises no order, so the names are sorted to compare with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

void Keys(std::string_view script) {
  std::string error;
  ScriptEvents events;
  const auto keys = ParseKeyScript(script, error, &events);
  if (!keys) {
    // A script that does not parse fails the test but does not stop it, and the keys set before
    // stay in place.
    ADD_FAILURE() << "bad key script: " << error;
    return;
  }
  SetScriptedKeys(*keys, events);
}

std::string LastTextAt(int x, int y) {
  const auto& log = TextLog();
  // Searched from the newest entry back. Clearings are passed over, so a text wiped since is still
  // found.
  for (auto it = log.rbegin(); it != log.rend(); ++it) {
    if (!it->clear && it->x == x && it->y == y) return it->text;
  }
  return {};
}

std::vector<std::string> LogFrom(std::size_t from) {
  std::vector<std::string> entries;
  const auto& log = TextLog();
  // Clearings are listed too, unlike in LastTextAt and WasDrawn.
  for (std::size_t i = from; i < log.size(); ++i) {
    entries.push_back(std::to_string(log[i].x) + "," + std::to_string(log[i].y) + "," +
                      log[i].text);
  }
  return entries;
}

std::string LogEntry(int x, int line, std::string_view text) {
  return std::to_string(x) + "," + std::to_string(StatusLineTop(line)) + "," + std::string(text);
}

std::vector<std::string> WaitEntries(int otherKeys) {
  // The marker is two drawings: the arrow one row down, the corner three pixels on.
  const std::vector<std::string> marker = {
      std::to_string(WaitMarkerX()) + "," + std::to_string(StatusLineTop(7) + 1) + ",\x1b",
      std::to_string(WaitMarkerX() + 3) + "," + std::to_string(StatusLineTop(7)) + ",\xd9"};
  std::vector<std::string> entries = marker;
  // Counts pairs after the first drawing: two for each other key and one for the removal. With
  // otherKeys 0 the result has 2 pairs, or 4 entries; with 2 it has 6 pairs, or 12 entries.
  for (int i = 0; i < 2 * otherKeys + 1; ++i)
    entries.insert(entries.end(), marker.begin(), marker.end());
  return entries;
}

// Asks for the exact text and finds it even when it was cleared or drawn over later.
bool WasDrawn(int x, int y, std::string_view text) {
  for (const TextLogEntry& entry : TextLog()) {
    if (!entry.clear && entry.x == x && entry.y == y && entry.text == text) return true;
  }
  return false;
}

}  // namespace sl::test
