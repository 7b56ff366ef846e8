// The tool's check: whether a map file is whole, and what is wrong with it where it is not.
#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "platform/bell.h"
#include "platform/files.h"
#include "platform/text.h"
#include "reports/tallies.h"
#include "rules/ownership.h"
#include "screen/messages.h"
#include "screen/panel.h"
#include "storage/map_file.h"
#include "storage/player_file.h"
#include "tool/game.h"
#include "tool/tool.h"

namespace sl::tool {

namespace {

// Whether an IDs text comes back as itself when its IDs are added one by one: every ID
// between two bars, none empty and none longer than 8 characters, and nothing after the last
// bar. A text that does not rings the bell when it is loaded.
bool Rebuilds(std::string_view text) {
  std::string joined;
  bool sound = true;
  ForEachIdPiece(text, [&](std::string_view id) {
    if (id.empty() || id.size() > 8) sound = false;
    joined.append(id).push_back('|');
  });
  return sound && joined == text;
}

std::string Where(const Objekt& o) {
  if (o.x >= 1 && o.x <= kColumns && o.y >= 1 && o.y <= kRows) return PositionLabel(o.x, o.y);
  return std::to_string(o.x) + "," + std::to_string(o.y);
}

struct Findings {
  std::size_t objekte = 0;
  int deepest = 0;
  std::vector<std::string> defects;   // damage: the file does not load as it was saved
  std::vector<std::string> warnings;  // odd but loadable: owners of no realm
};

// The owner numbers that belong to some realm by the rule of the tallies and the copy mode:
// OwnerLabel of the number is that realm's Reich. 0 is nobody and never odd.
std::array<bool, 256> RealmOwners(const World& world) {
  std::array<bool, 256> owned{};
  owned[0] = true;
  for (const Spieler* s = world.SpielerList; s != nullptr; s = s->next) {
    const Ownership own = OwnershipOf(world, s->Reich.view());
    for (std::size_t b = 0; b < owned.size(); ++b) owned[b] = owned[b] || own.owned[b];
  }
  return owned;
}

// "1 Mangel", "2 Mängel".
std::string Counted(std::size_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

void Look(const Objekt& o, int depth, int feldX, int feldY, const std::array<bool, 256>* owners,
          Findings& f) {
  ++f.objekte;
  f.deepest = std::max(f.deepest, depth);
  const std::string ids = JoinIds(o.Ids).str();
  if (o.x != feldX || o.y != feldY) {
    f.defects.push_back(
        "Objekt \"" + Utf8FromCp437(o.Name.view()) + "\" im Feld " +
        PositionLabel(static_cast<std::int16_t>(feldX), static_cast<std::int16_t>(feldY)) +
        " steht auf " + Where(o));
  }
  if (owners != nullptr && !(*owners)[o.Besitz]) {
    f.warnings.push_back("Objekt \"" + Utf8FromCp437(o.Name.view()) + "\" auf " + Where(o) +
                         ": Besitzer " + std::to_string(o.Besitz) + " gehört zu keinem Reich");
  }
  for (const ChildNode* n = o.Inhalt; n != nullptr; n = n->next) {
    Look(*n->obj, depth + 1, feldX, feldY, owners, f);
  }
}

}  // namespace

int Check(const std::string& baseUtf8, bool strict, std::ostream& out, std::ostream& err) {
  World world;
  ResetWorld(world);
  const auto base = BaseName(baseUtf8, err);
  if (!base) return kUnusable;
  if (!UsableAsBaseName(*base)) {
    StorageResult refused;
    refused.problem = FileProblem::BadName;
    refused.file = baseUtf8;
    return Failed(refused, FileAction::Load, err);
  }
  const std::string name = MapFileName(*base);
  std::vector<std::uint8_t> bytes;
  const FileResult read = ReadWholeFile(DataPath(name), bytes);
  if (!read.ok()) return Failed(FromFile(read, name), FileAction::Load, err);

  // Owners are checked against the player file where there is one.
  std::optional<std::array<bool, 256>> owners;
  LoadedPlayers loaded;
  if (ReadPlayers(loaded).ok()) {
    InstallPlayers(world, loaded);
    owners = RealmOwners(world);
  }
  const std::array<bool, 256>* realmOwners = owners ? &*owners : nullptr;

  Findings f;
  const std::size_t records = bytes.size() / kMapRecordSize;
  out << name << ": " << records << " Datensätze\n";
  if (bytes.size() % kMapRecordSize != 0) {
    f.defects.push_back(Counted(bytes.size() % kMapRecordSize, "Byte", "Bytes") +
                        " nach dem letzten ganzen Datensatz");
  }
  // The IDs texts, record by record, closing records aside.
  for (std::size_t r = 0; r < records; ++r) {
    MapRecord record;
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(r * kMapRecordSize), kMapRecordSize,
                record.begin());
    if (!RecordIsSound(record) || IsClosingRecord(record)) continue;
    const std::string_view ids(reinterpret_cast<const char*>(record.data()) + 5, record[4]);
    if (!Rebuilds(ids)) {
      f.defects.push_back("Datensatz " + std::to_string(r + 1) + ": IDs \"" + Utf8FromCp437(ids) +
                          "\" kommen beim Laden anders zurück");
    }
  }
  // The bell of the texts found above would only ring into the report.
  SetBellMode(BellMode::Quiet);
  LoadedMap map;
  StorageResult parsed = ParseMap(world.pool, bytes, map);
  SetBellMode(BellMode::Rings);
  if (!parsed.ok()) {
    parsed.file = name;
    f.defects.push_back(Utf8FromCp437(FailureText(parsed, FileAction::Load)));
  } else {
    InstallMap(map, world.Master);
    for (int x = 1; x <= kColumns; ++x) {
      for (int y = 1; y <= kRows; ++y) Look(*world.Master.at(x, y), 0, x, y, realmOwners, f);
    }
    const std::size_t used = 2 * f.objekte;  // each Objekt and the end of its block
    if (records > used) {
      f.defects.push_back(records - used == 1
                              ? "1 Datensatz nach dem letzten Feld wird nicht gelesen"
                              : std::to_string(records - used) +
                                    " Datensätze nach dem letzten Feld werden nicht gelesen");
    }
    out << f.objekte << " Objekte, " << f.objekte - static_cast<std::size_t>(kColumns * kRows)
        << " unter den Feldern, bis " << f.deepest << " Ebenen tief\n";
  }
  if (!owners) out << "ohne QAMSpiel.dat: die Besitzer sind nicht geprüft\n";
  for (const std::string& defect : f.defects) out << "Mangel: " << defect << "\n";
  for (const std::string& warning : f.warnings) out << "Hinweis: " << warning << "\n";
  std::string counts;
  if (!f.defects.empty()) counts = Counted(f.defects.size(), "Mangel", "Mängel");
  if (!f.warnings.empty()) {
    if (!counts.empty()) counts += ", ";
    counts += Counted(f.warnings.size(), "Hinweis", "Hinweise");
  }
  const bool whole = f.defects.empty() && (!strict || f.warnings.empty());
  if (whole) {
    out << (counts.empty() ? "ganz" : "ganz, " + counts) << "\n";
  } else {
    out << "nicht ganz: " << counts << (f.defects.empty() ? " (--strict)" : "") << "\n";
  }
  return whole ? 0 : 1;
}

}  // namespace sl::tool
