// Loading the files of a game folder for the batch tool.
#include "tool/game.h"

#include <filesystem>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/os.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "screen/messages.h"
#include "storage/game_folder.h"
#include "storage/player_file.h"
#include "tool/problem.h"
#include "tool/tool.h"

namespace sl::tool {

int OutputFolder(const std::string& folder, std::ostream& err) {
  const auto refused = [&](const std::string& kept) {
    return Problem(err, folder + " nicht geschrieben: gehört zum Spiel (" + kept + ")", kUnusable);
  };
  if (const std::string kept = KeptFolderAt(folder); !kept.empty()) return refused(kept);
  // A folder the game keeps is known by its place only once it is there: one made here that
  // turns out to be one (Sicherung/ named before the first save made it) goes again, empty.
  std::error_code ec;
  if (std::filesystem::create_directories(NativePath(folder), ec)) {
    if (const std::string kept = KeptFolderAt(folder); !kept.empty()) {
      std::filesystem::remove(NativePath(folder), ec);
      return refused(kept);
    }
  }
  return kDone;
}

int FolderApartFromGame(const std::string& folder, std::ostream& err) {
  FileIdentity target;
  FileIdentity game;
  if (os::IdentityOf(folder, target) && os::IdentityOf(DataDirectory(), game) && target == game) {
    // An empty name is the current folder, as it is to every path made of it.
    return Problem(
        err, (folder.empty() ? "." : folder) + " nicht geschrieben: ist der Ordner des Spiels",
        kUnusable);
  }
  return OutputFolder(folder, err);
}

std::optional<std::string> BaseName(const std::string& baseUtf8, std::ostream& err) {
  auto base = Cp437FromUtf8(baseUtf8);
  if (!base) {
    Problem(err, "\"" + baseUtf8 + "\" ist kein Name in Codepage 437", kUnusable);
    return std::nullopt;
  }
  return base;
}

int LoadGame(World& world, std::ostream& err) {
  ResetWorld(world);
  LoadedGame game;
  // The game is read into its own structure and installed only after the whole read succeeded.
  if (const StorageResult result = ReadGame(world.pool, game); !result.ok()) {
    return Failed(result, FileAction::Load, err);
  }
  InstallGame(world, game);
  return 0;
}

int LoadMapOnly(World& world, const std::string& baseUtf8, std::ostream& err) {
  ResetWorld(world);
  const auto base = BaseName(baseUtf8, err);
  // BaseName has already written the message, so only the status is returned.
  if (!base) return kUnusable;
  const StorageResult result = LoadMap(world, *base, world.Master);
  return result.ok() ? 0 : Failed(result, FileAction::Load, err);
}

Spieler* FindRealm(const World& world, const std::string& realmUtf8, std::ostream& err) {
  const auto realm = Cp437FromUtf8(realmUtf8);
  // A name without a code page 437 form can match no realm and ends in the same message.
  if (realm) {
    for (Spieler* s = world.SpielerList; s != nullptr; s = s->next) {
      if (s->Reich == *realm) return s;
    }
  }
  Problem(err, "kein Spieler hat das Reich \"" + realmUtf8 + "\"", kUnusable);
  return nullptr;
}

}  // namespace sl::tool
