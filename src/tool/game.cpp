// Loading the files of a game folder for the batch tool.
#include "tool/game.h"

#include "platform/text.h"
#include "screen/messages.h"
#include "storage/player_file.h"

namespace sl::tool {

int Failed(const StorageResult& result, FileAction action, std::ostream& err) {
  err << "spielleiter-tool: " << Utf8FromCp437(FailureText(result, action)) << "\n";
  switch (result.problem) {
    case FileProblem::BadName:
    case FileProblem::BadRealm:
      return 2;
    case FileProblem::OutOfStore:
      return 203;
    default:
      return result.error != 0 ? result.error : 100;
  }
}

std::optional<std::string> BaseName(const std::string& baseUtf8, std::ostream& err) {
  const auto base = Cp437FromUtf8(baseUtf8);
  if (!base) {
    err << "spielleiter-tool: \"" << baseUtf8 << "\" ist kein Name in Codepage 437\n";
    return std::nullopt;
  }
  return base;
}

int LoadGame(World& world, std::ostream& err) {
  ResetWorld(world);
  LoadedGame game;
  if (const StorageResult result = ReadGame(world.pool, game); !result.ok()) {
    return Failed(result, FileAction::Load, err);
  }
  InstallGame(world, game);
  return 0;
}

int LoadMapOnly(World& world, const std::string& baseUtf8, std::ostream& err) {
  ResetWorld(world);
  const auto base = BaseName(baseUtf8, err);
  if (!base) return 2;
  const StorageResult result = LoadMap(world, *base, world.Master);
  return result.ok() ? 0 : Failed(result, FileAction::Load, err);
}

Spieler* FindRealm(const World& world, const std::string& realmUtf8, std::ostream& err) {
  const auto realm = Cp437FromUtf8(realmUtf8);
  if (realm) {
    for (Spieler* s = world.SpielerList; s != nullptr; s = s->next) {
      if (s->Reich == *realm) return s;
    }
  }
  err << "spielleiter-tool: kein Spieler hat das Reich \"" << realmUtf8 << "\"\n";
  return nullptr;
}

}  // namespace sl::tool
