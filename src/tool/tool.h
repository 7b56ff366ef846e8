// spielleiter-tool: batch work on a game folder, on the same core as the workbench, so that
// every figure it writes is the one the workbench writes. Each command returns the exit
// status: 0 on success, 1 where it says so (check), the error number of a file failure,
// 2 for input that cannot be used (an unknown realm); failures are one line on standard error,
// and every file written is named in one line on standard output.
#pragma once

#include <ostream>
#include <string>

namespace sl::tool {

constexpr int kUnusable = 2;
// A command that writes into the game folder while another process holds it.
constexpr int kFolderHeld = 4;

// Every player's report <Reich>.TXT, then Statisti.txt; a report that cannot be written is
// named and the others are still written, the status is that of the first failure.
int Reports(std::ostream& out, std::ostream& err);
// The hex map of a map file (base name in UTF-8; the Master's by default) as a PNG of the map
// area, scaled by a whole factor; with allPlayers one picture per realm into the folder out.
int Render(const std::string& base, bool political, int scale, const std::string& picture,
           bool allPlayers, std::ostream& out, std::ostream& err);
// The Objekte of a map file as an indented tree, one a line, or as JSON.
int Dump(const std::string& base, bool json, std::ostream& out, std::ostream& err);
// The statistics as the workbench shows them, the lines of Statisti.txt in UTF-8; with csv the
// nineteen tallies of every player and their maxima and minima as CSV.
int Stats(bool csv, std::ostream& out, std::ostream& err);
// Field by field, what the realm's own map shows otherwise than the Master.
int Diff(const std::string& realm, std::ostream& out, std::ostream& err);
// Whether a map file is whole; 1 when it is damaged. Owners of no realm are only noted, unless
// strict counts them as defects too.
int Check(const std::string& base, bool strict, std::ostream& out, std::ostream& err);

}  // namespace sl::tool
