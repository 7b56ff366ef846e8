// The files of a realm.
#include "storage/realm_files.h"

#include <array>

#include "platform/text.h"

namespace sl {

namespace {

// The base names of the game's own files, as the game folder shows them.
constexpr std::array<std::string_view, 3> kGameFiles = {"QAMObjek", "QAMSpiel", "Statisti"};
constexpr std::array<std::string_view, 3> kGameFileNames = {"QAMObjek.dat", "QAMSpiel.dat",
                                                            "Statisti.txt"};

// The names one system keeps for its devices, whatever follows them.
bool IsDeviceName(std::string_view name) {
  for (const std::string_view device : {"CON", "PRN", "AUX", "NUL"}) {
    if (SameButForCase(name, device)) return true;
  }
  if (name.size() == 4 && name[3] >= '1' && name[3] <= '9') {
    return SameButForCase(name.substr(0, 3), "COM") || SameButForCase(name.substr(0, 3), "LPT");
  }
  return false;
}

}  // namespace

RealmCheck CheckRealm(const World& world, const Spieler* self, std::string_view reich) {
  RealmCheck check;
  if (reich.empty()) {
    check.fault = RealmFault::Empty;
    return check;
  }
  for (const char ch : reich) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 32 || c == 127 || std::string_view("/\\:*?\"<>|").find(ch) != std::string_view::npos) {
      check.fault = RealmFault::BadCharacter;
      check.character = ch;
      return check;
    }
  }
  if (reich.back() == ' ' || reich.back() == '.') {
    check.fault = RealmFault::BadEnd;
    return check;
  }
  if (IsDeviceName(reich)) {
    check.fault = RealmFault::DeviceName;
    return check;
  }
  for (std::size_t i = 0; i < kGameFiles.size(); ++i) {
    if (SameButForCase(reich, kGameFiles[i])) {
      check.fault = RealmFault::GameFile;
      check.other = kGameFileNames[i];
      return check;
    }
  }
  // The active player may be a record of the player list before the last load: the player
  // of the same realm in the list now is itself, not another.
  bool selfListed = self == nullptr;
  for (const Spieler* s = world.SpielerList; s != nullptr; s = s->next) {
    selfListed = selfListed || s == self;
  }
  for (const Spieler* s = world.SpielerList; s != nullptr; s = s->next) {
    if (!selfListed && s->Reich == reich) continue;
    if (s != self && SameButForCase(reich, s->Reich.view())) {
      check.fault = RealmFault::OtherRealm;
      check.other = s->Reich.str();
      return check;
    }
  }
  return check;
}

StorageResult RealmRefusal(const World& world, const Spieler& spieler) {
  StorageResult result;
  result.realm = CheckRealm(world, &spieler, spieler.Reich.view());
  if (!result.realm.ok()) {
    result.problem = FileProblem::BadRealm;
    result.realmName = spieler.Reich.str();
  }
  return result;
}

}  // namespace sl
