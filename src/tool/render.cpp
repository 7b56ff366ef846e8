// The tool's render: a map file drawn by the workbench's own rasteriser, cropped to the map.
#include <filesystem>

#include "platform/headless/headless.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "screen/hexmap.h"
#include "screen/messages.h"
#include "storage/map_file.h"
#include "storage/realm_files.h"
#include "tool/game.h"
#include "tool/tool.h"

namespace sl::tool {

namespace {

// The map covers x 13 to 617 and y 15 to 370 at cell size 14.
constexpr int kMapLeft = 13;
constexpr int kMapTop = 15;
constexpr int kMapWidth = 617 - 13 + 1;
constexpr int kMapHeight = 370 - 15 + 1;

int Picture(const Spielfeld& spielfeld, bool political, int scale, const std::string& path,
            std::ostream& out, std::ostream& err) {
  ClearScreen();
  if (political) {
    DrawPoliticalMap(kCellSize, spielfeld);
  } else {
    DrawTerrainMap(kCellSize, spielfeld);
  }
  if (!WritePicture(path, ScreenFrame(), kMapLeft, kMapTop, kMapWidth, kMapHeight, scale)) {
    err << "spielleiter-tool: " << path << " nicht geschrieben: Schreibfehler (Fehler 101)\n";
    return 101;
  }
  out << "geschrieben: " << path << "\n";
  return 0;
}

}  // namespace

int Render(const std::string& base, bool political, int scale, const std::string& picture,
           bool allPlayers, std::ostream& out, std::ostream& err) {
  World world;
  if (!allPlayers) {
    if (const int status = LoadMapOnly(world, base, err); status != 0) return status;
    return Picture(world.Master, political, scale, picture, out, err);
  }
  if (const int status = LoadGame(world, err); status != 0) return status;
  std::error_code ec;
  std::filesystem::create_directories(picture, ec);
  for (Spieler* s = world.SpielerList; s != nullptr; s = s->next) {
    const std::string realm = Utf8FromCp437(s->Reich.view());
    StorageResult result = RealmRefusal(world, *s);
    if (result.ok()) result = LoadMap(world, s->Reich.view(), s->spielfeld);
    if (!result.ok()) {
      // A realm that has not been shown anything yet has no map: its picture is left out.
      err << "spielleiter-tool: kein Bild für " << realm << ": "
          << Utf8FromCp437(FailureText(result, FileAction::Load)) << "\n";
      continue;
    }
    const std::string path = (std::filesystem::path(picture) / (realm + ".png")).string();
    if (const int status = Picture(s->spielfeld, political, scale, path, out, err); status != 0) {
      return status;
    }
  }
  return 0;
}

}  // namespace sl::tool
