// The tool's diff: field by field, where a realm's own map no longer shows what the Master
// holds, so that the game master sees whose picture is stale before the turn goes out.
#include "modes/copy_mode.h"
#include "platform/text.h"
#include "rules/catalogues.h"
#include "rules/ownership.h"
#include "screen/panel.h"
#include "storage/map_file.h"
#include "tool/game.h"
#include "tool/tool.h"

namespace sl::tool {

namespace {

// What a map shows of an Objekt: its own values, and the value as the realm is shown it (a
// field copied whole shows others' values too, which is no stale picture either).
bool SameSight(const Objekt& master, const Objekt& known, const Ownership& own) {
  if (SeenWert(master, own) != SeenWert(known, own)) return false;
  return master.Typ == known.Typ && master.Anzahl == known.Anzahl &&
         master.Besitz == known.Besitz && master.Name == known.Name &&
         JoinIds(master.Ids) == JoinIds(known.Ids);
}

// The direct children a player sees: others' persons are never shown.
std::vector<const Objekt*> Seen(const Objekt& feld, const Ownership& own) {
  std::vector<const Objekt*> seen;
  for (const Objekt* n = feld.Inhalt; n != nullptr; n = n->next) {
    if (SeenFromAfar(*n, own)) seen.push_back(n);
  }
  return seen;
}

enum class Contents { Same, OnlyTerrainKnown, Different };

// A field seen from afar is known with its own values but without what stands on it: that is
// no stale picture, only a distant one, and it is told apart.
Contents CompareContents(const Objekt& master, const Objekt& known, const Ownership& own) {
  if (!SameSight(master, known, own)) return Contents::Different;
  const auto a = Seen(master, own);
  const auto b = Seen(known, own);
  if (b.empty() && !a.empty()) return Contents::OnlyTerrainKnown;
  if (a.size() != b.size()) return Contents::Different;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!SameSight(*a[i], *b[i], own)) return Contents::Different;
  }
  return Contents::Same;
}

std::string Terrain(const Objekt& feld) {
  return Utf8FromCp437(TerrainName(CatalogueNumber(feld.Typ)));
}

}  // namespace

int Diff(const std::string& realm, std::ostream& out, std::ostream& err) {
  World world;
  if (const int status = LoadGame(world, err); status != kDone) return status;
  Spieler* spieler = FindRealm(world, realm, err);
  if (spieler == nullptr) return kUnusable;
  const StorageResult result = LoadMap(world, spieler->Reich.view(), spieler->spielfeld);
  if (!result.ok()) return Failed(result, FileAction::Load, err);
  const Ownership own = OwnershipOf(world, spieler->Reich.view());
  int differing = 0;
  for (int x = 1; x <= kColumns; ++x) {
    for (int y = 1; y <= kRows; ++y) {
      const Objekt& master = *world.Master.at(x, y);
      const Objekt& known = *spieler->spielfeld.at(x, y);
      std::string what;
      if (known.Typ == 0 && master.Typ != 0) {
        what = "unbekannt (im Master " + Terrain(master) + ")";
      } else if (known.Typ != master.Typ) {
        what = "Terrain " + Terrain(known) + ", im Master " + Terrain(master);
      } else {
        switch (CompareContents(master, known, own)) {
          case Contents::OnlyTerrainKnown:
            what = "nur das Terrain bekannt";
            break;
          case Contents::Different:
            what = "Inhalt anders";
            break;
          case Contents::Same:
            break;
        }
      }
      if (what.empty()) continue;
      out << PositionLabel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)) << ": "
          << what << "\n";
      ++differing;
    }
  }
  out << (differing == 0   ? std::string("keine Unterschiede")
          : differing == 1 ? std::string("1 Feld anders")
                           : std::to_string(differing) + " Felder anders")
      << "\n";
  return out.good() ? kDone : kWriteError;
}

}  // namespace sl::tool
