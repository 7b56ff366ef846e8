// spielleiter-tool: batch work on a game folder, on the same core as the workbench, so that
// every figure it writes is the one the workbench writes. Each command returns the exit
// status; failures are one line on standard error (tool/problem.h), and every file written is
// named in one line on standard output.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/errors.h"

namespace sl::tool {

inline constexpr std::string_view kToolName = "spielleiter-tool";

// The exit statuses beside the error numbers of files (kReadError, kWriteError, kOutOfMemory
// and the system's numbers, in platform/errors.h).
constexpr int kDone = 0;
constexpr int kNotWhole = 1;    // check: the map file is damaged
constexpr int kUnusable = 2;    // input that cannot be used: the command line, a realm, a name
constexpr int kFolderHeld = 4;  // writing into the game folder while another process holds it
constexpr int kInternal = 70;   // a fault of the tool itself

// How a map is coloured: as the terrain view or as the political view shows it.
enum class MapColours { Terrain, Political };
// Which maps become pictures: the one map file named, or every realm's own map.
enum class Pictures { OneMap, EveryRealm };
// What a picture shows beside the map, and whether only the part the map knows (with a margin
// of one field) is drawn.
struct PictureParts {
  bool labels = false;
  bool legend = false;
  bool crop = false;
};
enum class DumpFormat { Tree, Json };
enum class StatsFormat { Lines, Csv };
// Whether owners of no realm are only noted or count as defects.
enum class Strictness { NotesAllowed, NotesAreDefects };

// Every player's report <Reich>.TXT, then Statisti.txt; a report that cannot be written is
// named and the others are still written, the status is that of the first failure.
int Reports(std::ostream& out, std::ostream& err);
// The same set as copies to read in any editor into another folder: every <Reich>.txt, then
// Statisti.txt, in UTF-8 with a byte order mark and CR LF; the game folder itself is refused.
int TextCopies(const std::string& folder, std::ostream& out, std::ostream& err);
// The hex map of a map file (base name in UTF-8; the Master's by default) as a PNG of the map
// area, scaled by a whole factor; for every realm one picture into the folder picture.
int Render(const std::string& base, MapColours colours, int scale, const std::string& picture,
           Pictures pictures, const PictureParts& parts, std::ostream& out, std::ostream& err);
// The Objekte of a map file as an indented tree, one a line, or as JSON.
int Dump(const std::string& base, DumpFormat format, std::ostream& out, std::ostream& err);
// The statistics as the workbench shows them, the lines of Statisti.txt in UTF-8; as CSV the
// nineteen tallies of every player and their maxima and minima.
int Stats(StatsFormat format, std::ostream& out, std::ostream& err);
// For every realm that has a map its page <Reich>.html into the folder, then index.html; with
// statistics also Statisti.html. The date (YYYY-MM-DD, today when empty) is the pages' date.
int Publish(const std::string& folder, const std::string& date, bool statistics, std::ostream& out,
            std::ostream& err);
// Field by field, what the realm's own map shows otherwise than the Master.
int Diff(const std::string& realm, std::ostream& out, std::ostream& err);
// What changed in the world since the closed turn since (0: the last one), field by field: a
// first line that says since which turn and how the list was made, then one line a change; of
// the realm's own map as it is shown it when a realm is given; as JSON the same.
int ListChanges(int since, const std::optional<std::string>& realm, bool json, std::ostream& out,
                std::ostream& err);
// The sessions of the game folder's journal, oldest first: when, which process, how many steps
// are not in the files, the files of the first load; with steps every entry with its
// description; as JSON the same.
int Journal(bool json, bool steps, std::ostream& out, std::ostream& err);
// Whether a map file is whole; kNotWhole when it is damaged. Beside it the notes on the
// journal's files that a start would not read as written: torn, foreign, of a later version.
int Check(const std::string& base, Strictness strictness, std::ostream& out, std::ostream& err);
// Closes the current turn: the game's files kept under Züge/<Nummer>/, and what was kept said
// in one line. Not while another process holds the folder, nor in a folder without a game.
int Zug(std::ostream& out, std::ostream& err);
// Keeps the last `keep` closed turns and removes the others; says which it removed.
int TidyTurns(std::size_t keep, std::ostream& out, std::ostream& err);

}  // namespace sl::tool
