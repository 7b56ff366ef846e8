// The tool's check: whether a map file is whole, and what is wrong with it where it is not;
// beside it, what of the game folder's journal a start of the workbench would not read.
#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "platform/files.h"
#include "platform/os.h"
#include "platform/text.h"
#include "reports/tallies.h"
#include "rules/ownership.h"
#include "screen/messages.h"
#include "screen/panel.h"
#include "storage/game_folder.h"
#include "storage/journal.h"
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

struct Findings {
  std::size_t objekte = 0;
  int deepest = 0;
  std::vector<std::string> defects;   // damage: the file does not load as it was saved
  std::vector<std::string> warnings;  // odd but loadable: owners of no realm
  // Notes too: the journal's files that a start does not read as written. The game files load
  // as saved all the same; a torn end is what a crash leaves. Kept apart, so that a map full
  // of odd owners does not hide them.
  std::vector<std::string> journal;
  std::size_t moreDefects = 0;  // found beyond those listed
  std::size_t moreWarnings = 0;
  std::size_t moreJournal = 0;
};

void Note(std::vector<std::string>& list, std::size_t& more, std::string finding);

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
  if (o.x != feldX || o.y != feldY) {
    Note(f.defects, f.moreDefects,
         "Objekt \"" + Utf8FromCp437(o.Name.view()) + "\" im Feld " +
             PositionLabel(static_cast<std::int16_t>(feldX), static_cast<std::int16_t>(feldY)) +
             " steht auf " + PlaceOf(o));
  }
  if (owners != nullptr && !(*owners)[o.Besitz]) {
    Note(f.warnings, f.moreWarnings,
         "Objekt \"" + Utf8FromCp437(o.Name.view()) + "\" auf " + PlaceOf(o) + ": Besitzer " +
             std::to_string(o.Besitz) + " gehört zu keinem Reich");
  }
}

// Looks at a field and everything below it, each Objekt before what it contains; without
// recursion, whatever the depth.
void LookAtField(const Objekt& feld, int feldX, int feldY, const std::array<bool, 256>* owners,
                 Findings& f) {
  Look(feld, 0, feldX, feldY, owners, f);
  WalkList(feld.Inhalt, [&](const Objekt& o, std::size_t level) {
    Look(o, static_cast<int>(level), feldX, feldY, owners, f);
    return true;
  });
}

// A list of findings of one kind kept to a bounded length: a damaged file of any size may
// have a finding in every record, and the report names the first ones and counts the rest.
constexpr std::size_t kFindingsShown = 100;

void Note(std::vector<std::string>& list, std::size_t& more, std::string finding) {
  if (list.size() < kFindingsShown) {
    list.push_back(std::move(finding));
  } else {
    ++more;
  }
}

// The file record by record, read in pieces: how many records and odd bytes it has, the IDs
// texts that would not come back as themselves, and the blocks as a load reads them, counted
// without building anything, so that a file too deep to load is still measured.
struct Scan {
  std::uint64_t records = 0;
  std::size_t oddBytes = 0;
  std::uint64_t fields = 0;   // fields begun
  std::uint64_t objekte = 0;  // fields and Objekte below them
  std::uint64_t open = 0;     // blocks open now
  std::uint64_t deepest = 0;  // the deepest level below a field
  bool broken = false;        // a damaged record ended the counting
};

// One more record of the blocks: a field opens its block, a closing record ends the innermost
// one, any other record is an Objekt one level below it and opens its own.
void Follow(const MapRecord& record, Scan& scan) {
  if (scan.broken) return;
  if (!RecordIsSound(record)) {
    scan.broken = true;
  } else if (scan.open == 0) {
    if (scan.fields == static_cast<std::uint64_t>(kColumns * kRows)) return;  // never read
    ++scan.fields;
    ++scan.objekte;
    scan.open = 1;
  } else if (IsClosingRecord(record)) {
    --scan.open;
  } else {
    ++scan.objekte;
    scan.deepest = std::max(scan.deepest, scan.open);
    ++scan.open;
  }
}

FileResult ScanRecords(const std::string& path, Scan& scan, Findings& f) {
  InputFile in;
  const FileResult opened = OpenInputFile(in, path);
  if (!opened.ok()) return opened;
  constexpr std::size_t kPieceRecords = 4096;
  std::vector<std::uint8_t> piece(kPieceRecords * kMapRecordSize);
  std::size_t held = 0;
  FileResult result;
  for (;;) {
    std::size_t got = 0;
    result = ReadInput(in, piece.data() + held, piece.size() - held, got);
    if (!result.ok()) break;
    held += got;
    const std::size_t whole = held / kMapRecordSize;
    for (std::size_t i = 0; i < whole; ++i) {
      MapRecord record;
      std::copy_n(piece.begin() + static_cast<std::ptrdiff_t>(i * kMapRecordSize), kMapRecordSize,
                  record.begin());
      ++scan.records;
      Follow(record, scan);
      if (!RecordIsSound(record) || IsClosingRecord(record)) continue;
      const std::string_view ids(reinterpret_cast<const char*>(record.data()) + 5, record[4]);
      if (!Rebuilds(ids)) {
        Note(f.defects, f.moreDefects,
             "Datensatz " + std::to_string(scan.records) + ": IDs \"" + Utf8FromCp437(ids) +
                 "\" kommen beim Laden anders zurück");
      }
    }
    const std::size_t rest = held - whole * kMapRecordSize;
    std::copy_n(piece.begin() + static_cast<std::ptrdiff_t>(whole * kMapRecordSize), rest,
                piece.begin());
    held = rest;
    if (got == 0) break;
  }
  CloseInputFile(in);
  scan.oddBytes = held;
  return result;
}

// The findings, then the verdict; whether the file counts as whole.
bool Report(const Findings& f, Strictness strictness, std::ostream& out) {
  for (const std::string& defect : f.defects) out << "Mangel: " << defect << "\n";
  if (f.moreDefects != 0) out << "Mangel: " << f.moreDefects << " weitere\n";
  for (const std::string& warning : f.warnings) out << "Hinweis: " << warning << "\n";
  if (f.moreWarnings != 0) out << "Hinweis: " << f.moreWarnings << " weitere\n";
  for (const std::string& note : f.journal) out << "Hinweis: " << note << "\n";
  if (f.moreJournal != 0) out << "Hinweis: " << f.moreJournal << " weitere im Journal\n";
  const std::size_t defects = f.defects.size() + f.moreDefects;
  const std::size_t warnings =
      f.warnings.size() + f.moreWarnings + f.journal.size() + f.moreJournal;
  std::string counts;
  if (defects != 0) counts = Counted(defects, "Mangel", "Mängel");
  if (warnings != 0) {
    if (!counts.empty()) counts += ", ";
    counts += Counted(warnings, "Hinweis", "Hinweise");
  }
  const bool whole = defects == 0 && (strictness == Strictness::NotesAllowed || warnings == 0);
  if (whole) {
    out << (counts.empty() ? "ganz" : "ganz, " + counts) << "\n";
  } else {
    out << "nicht ganz: " << counts << (defects == 0 ? " (--strict)" : "") << "\n";
  }
  return whole;
}

// The owner numbers of the realms of the player file, where there is one.
std::optional<std::array<bool, 256>> OwnersOfThePlayerFile(World& world) {
  LoadedPlayers loaded;
  if (!ReadPlayers(loaded).ok()) return std::nullopt;
  InstallPlayers(world, loaded);
  return RealmOwners(world);
}

// The map file read as the workbench reads it, and every Objekt of it looked at.
void LookAtTheTrees(World& world, const std::string& path, const std::string& name,
                    const Scan& scan, const std::array<bool, 256>* realmOwners, Findings& f,
                    std::ostream& out) {
  LoadedMap map;
  StorageResult parsed = ReadMapFile(world.pool, path, map);
  if (!parsed.ok()) {
    parsed.file = name;
    Note(f.defects, f.moreDefects, Utf8FromCp437(FailureText(parsed, FileAction::Load)));
    // Not loaded for its depth: the blocks counted in the scan tell how deep it goes.
    if (parsed.problem == FileProblem::TooDeep) {
      out << scan.objekte << " Objekte, " << scan.objekte - scan.fields
          << " unter den Feldern, bis " << scan.deepest << " Ebenen tief (geladen werden höchstens "
          << kDeepestNesting << ")\n";
    }
    return;
  }
  InstallMap(map, world.Master);
  for (int x = 1; x <= kColumns; ++x) {
    for (int y = 1; y <= kRows; ++y) LookAtField(*world.Master.at(x, y), x, y, realmOwners, f);
  }
  const std::uint64_t used = 2 * f.objekte;  // each Objekt and the end of its block
  if (scan.records > used) {
    Note(f.defects, f.moreDefects,
         scan.records - used == 1 ? "1 Datensatz nach dem letzten Feld wird nicht gelesen"
                                  : std::to_string(scan.records - used) +
                                        " Datensätze nach dem letzten Feld werden nicht gelesen");
  }
  out << f.objekte << " Objekte, " << f.objekte - static_cast<std::size_t>(kColumns * kRows)
      << " unter den Feldern, bis " << f.deepest << " Ebenen tief\n";
}

// What is wrong with one entry of Journal/ as a session of this folder, empty when nothing: a
// session is a file of its own named *.journal, of this version, read to its end.
std::string SessionProblem(const std::string& path, const std::string& name) {
  const FileKind kind = os::KindOfEntry(path);
  if (kind != FileKind::Regular) return "kein Journal, sondern " + Utf8FromCp437(KindName(kind));
  if (!name.ends_with(kJournalExtension)) return "kein Journal";
  JournalContents contents;
  const StorageResult read = ReadJournalWithoutPayloads(path, contents);
  if (contents.foreign) return "kein Journal";
  if (contents.goodBytes != 0 && contents.version != kJournalVersion) {
    return "Journal der Version " + std::to_string(contents.version) +
           ", diese Werkbank liest nur Version " + std::to_string(kJournalVersion);
  }
  if (!read.ok()) return "nicht lesbar (Fehler " + std::to_string(read.error) + ")";
  if (!contents.torn) return {};
  // Ended while its header was written: not even the header is whole.
  if (contents.goodBytes == 0) return "schon der Kopf abgerissen, kein Eintrag bleibt";
  return "letzter Eintrag abgerissen, " +
         Counted(contents.entries.size(), "ganzer Eintrag bleibt", "ganze Einträge bleiben");
}

// The note on the entry name of the Journal/ folder at folder; empty for a sound session.
std::string SessionNote(const std::string& folder, const std::string& name) {
  const std::string problem = SessionProblem(folder + "/" + name, name);
  if (problem.empty()) return {};
  return std::string(kJournalFolder) + "/" + name + ": " + problem;
}

// The game folder's Journal/, entry by entry in the order of their names (for sessions the order
// they were opened in). A folder without one is fine: nothing has been left unsaved there.
void LookAtTheJournal(Findings& f) {
  const std::string folder = JournalFolderOf(DataDirectory());
  const FileKind kind = os::KindOfEntry(folder);
  if (kind == FileKind::Missing) return;
  if (kind != FileKind::Directory) {
    Note(f.journal, f.moreJournal, Utf8FromCp437(KeptFolderText(kJournalFolder, kind)));
    return;
  }
  std::vector<std::string> names;
  if (!os::ListFolder(folder, names)) {
    Note(f.journal, f.moreJournal, std::string(kJournalFolder) + " nicht lesbar");
    return;
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (std::string note = SessionNote(folder, name); !note.empty()) {
      Note(f.journal, f.moreJournal, std::move(note));
    }
  }
}

}  // namespace

int Check(const std::string& baseUtf8, Strictness strictness, std::ostream& out,
          std::ostream& err) {
  World world;
  ResetWorld(world);
  const auto base = BaseName(baseUtf8, err);
  if (!base) return kUnusable;
  if (!UsableAsBaseName(*base)) return Failed(BadNameResult(baseUtf8), FileAction::Load, err);
  const std::string name = MapFileName(*base);
  const std::string path = DataPath(name);
  Findings f;
  Scan scan;
  if (const FileResult read = ScanRecords(path, scan, f); !read.ok()) {
    return Failed(FromFile(read, name), FileAction::Load, err);
  }

  const std::optional<std::array<bool, 256>> owners = OwnersOfThePlayerFile(world);

  out << name << ": " << scan.records << " Datensätze\n";
  if (scan.oddBytes != 0) {
    Note(f.defects, f.moreDefects,
         Counted(scan.oddBytes, "Byte", "Bytes") + " nach dem letzten ganzen Datensatz");
  }
  LookAtTheTrees(world, path, name, scan, owners ? &*owners : nullptr, f, out);
  if (!owners) out << "ohne QAMSpiel.dat: die Besitzer sind nicht geprüft\n";
  LookAtTheJournal(f);
  return Report(f, strictness, out) ? kDone : kNotWhole;
}

}  // namespace sl::tool
