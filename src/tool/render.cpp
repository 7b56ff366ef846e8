// The tool's render: a map file drawn by the workbench's own rasteriser, cropped to the map.
#include <filesystem>

#include "platform/headless/headless.h"
#include "platform/paths.h"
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

int Picture(const Spielfeld& spielfeld, MapColours colours, int scale, const std::string& path,
            std::ostream& out, std::ostream& err) {
  ClearScreen();
  if (colours == MapColours::Political) {
    DrawPoliticalMap(kCellSize, spielfeld);
  } else {
    DrawTerrainMap(kCellSize, spielfeld);
  }
  if (!WritePicture(path, ScreenFrame(), kMapLeft, kMapTop, kMapWidth, kMapHeight, scale)) {
    return Problem(err, path + " nicht geschrieben: Schreibfehler (Fehler 101)", kWriteError);
  }
  out << "geschrieben: " << path << "\n";
  return kDone;
}

}  // namespace

int Render(const std::string& base, MapColours colours, int scale, const std::string& picture,
           Pictures pictures, std::ostream& out, std::ostream& err) {
  World world;
  if (pictures == Pictures::OneMap) {
    if (const int status = LoadMapOnly(world, base, err); status != kDone) return status;
    return Picture(world.Master, colours, scale, picture, out, err);
  }
  if (const int status = LoadGame(world, err); status != kDone) return status;
  std::error_code ec;
  std::filesystem::create_directories(NativePath(picture), ec);
  for (Spieler* s = world.SpielerList; s != nullptr; s = s->next) {
    const std::string realm = Utf8FromCp437(s->Reich.view());
    StorageResult result = RealmRefusal(world, *s);
    if (result.ok()) result = LoadMap(world, s->Reich.view(), s->spielfeld);
    if (!result.ok()) {
      // A realm that has not been shown anything yet has no map: its picture is left out.
      Problem(
          err,
          "kein Bild für " + realm + ": " + Utf8FromCp437(FailureText(result, FileAction::Load)),
          kDone);
      continue;
    }
    const std::string path = Utf8Path(NativePath(picture) / NativePath(realm + ".png"));
    if (const int status = Picture(s->spielfeld, colours, scale, path, out, err); status != kDone) {
      return status;
    }
  }
  return kDone;
}

}  // namespace sl::tool
