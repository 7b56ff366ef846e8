// The tool's render: a map file drawn by the workbench's own rasteriser, cropped to the map.
#include <filesystem>

#include "platform/headless/headless.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "screen/hexmap.h"
#include "storage/map_file.h"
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
            std::ostream& err) {
  ClearScreen();
  if (political) {
    DrawPoliticalMap(kCellSize, spielfeld);
  } else {
    DrawTerrainMap(kCellSize, spielfeld);
  }
  if (!WritePicture(path, ScreenFrame(), kMapLeft, kMapTop, kMapWidth, kMapHeight, scale)) {
    err << "spielleiter-tool: " << path << " kann nicht geschrieben werden\n";
    return 101;
  }
  return 0;
}

}  // namespace

int Render(const std::string& base, bool political, int scale, const std::string& out,
           bool allPlayers, std::ostream& err) {
  World world;
  if (!allPlayers) {
    if (const int status = LoadMapOnly(world, base, err); status != 0) return status;
    return Picture(world.Master, political, scale, out, err);
  }
  if (const int status = LoadGame(world, err); status != 0) return status;
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  for (Spieler* s = world.SpielerList; s != nullptr; s = s->next) {
    const StorageResult result = LoadMap(world, s->Reich.view(), s->spielfeld);
    if (!result.ok()) {
      // A realm that has not been shown anything yet has no map: its picture is left out.
      Failed(result, FileAction::Load, err);
      continue;
    }
    const std::string path = out + "/" + Utf8FromCp437(s->Reich.view()) + ".png";
    if (const int status = Picture(s->spielfeld, political, scale, path, err); status != 0) {
      return status;
    }
  }
  return 0;
}

}  // namespace sl::tool
