// The tool's render: a map file drawn by the workbench's own rasteriser, cropped to the map or
// to the part the map knows, with position labels and a legend when asked.
#include <filesystem>
#include <string>
#include <utility>

#include "platform/files.h"
#include "platform/headless/headless.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "screen/messages.h"
#include "storage/game_folder.h"
#include "storage/map_file.h"
#include "storage/player_file.h"
#include "storage/realm_files.h"
#include "storage/result.h"
#include "tool/game.h"
#include "tool/map_sheet.h"
#include "tool/tool.h"

namespace sl::tool {

namespace {

// The margin of unknown fields that a cropped picture keeps around what the map knows.
constexpr int kCropMargin = 1;

int Picture(const World& world, const Spielfeld& spielfeld, MapColours colours, int scale,
            const PictureParts& parts, const std::string& path, std::ostream& out,
            std::ostream& err) {
  const FieldRange range = parts.crop ? KnownFields(spielfeld, kCropMargin) : FieldRange{};
  const Sheet sheet =
      MapSheet(world, spielfeld,
               colours == MapColours::Political ? MapColouring::Political : MapColouring::Terrain,
               range, parts.labels ? Labels::AlongTheEdges : Labels::None,
               parts.legend ? Legend::Below : Legend::None);
  const std::string png = PictureAsPng(sheet.width, sheet.height, sheet.pixels, scale);
  if (png.empty()) return Problem(err, path + " nicht geschrieben: kein Bild", kInternal);
  // Written beside its target and put in its place when complete, never over a game file: a
  // failure leaves the picture of the last run as it was, and says why.
  if (const StorageResult written = WriteWholeFile(path, png, FileRole::Output); !written.ok()) {
    return Failed(written, FileAction::Write, err);
  }
  out << "geschrieben: " << path << "\n";
  return kDone;
}

}  // namespace

int Render(const std::string& base, MapColours colours, int scale, const std::string& picture,
           Pictures pictures, const PictureParts& parts, std::ostream& out, std::ostream& err) {
  World world;
  if (pictures == Pictures::OneMap) {
    if (const int status = LoadMapOnly(world, base, err); status != kDone) return status;
    // The legend names owners by their realms: from the player file when there is one, by
    // their numbers when not.
    if (parts.legend) static_cast<void>(LoadPlayers(world));
    return Picture(world, world.Master, colours, scale, parts, picture, out, err);
  }
  if (const int status = LoadGame(world, err); status != kDone) return status;
  if (const int status = OutputFolder(picture, err); status != kDone) return status;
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
    if (const int status = Picture(world, s->spielfeld, colours, scale, parts, path, out, err);
        status != kDone) {
      return status;
    }
  }
  return kDone;
}

}  // namespace sl::tool
