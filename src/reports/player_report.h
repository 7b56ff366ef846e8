// The player report ("Auswertung"): the realm's treasury, its trade cards, the fields it owns
// with their buildings, and its troops and portable goods, all from the Master.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reports/tallies.h"
#include "storage/result.h"
#include "world/spielfeld.h"

namespace sl {

// One line of the report and the Objekt of the Master it tells of: the trade card, the field,
// the building or the troop; none for the headings.
struct ReportLine {
  std::string text;
  const Objekt* objekt = nullptr;
};

// The lines of the report, in code page 437, without their line ends.
std::vector<std::string> PlayerReportLines(const World& world, const Spieler& spieler);
// How another realm's camouflaged building on the player's field is told: as it is (the
// report file, which the game master reads before it goes out) or as it looks under its
// camouflage, left out when that is no building (a player's page, which nothing else filters).
enum class OthersBuildings { AsTheyAre, AsTheyLook };
// The same lines, each with the Objekt it tells of.
std::vector<ReportLine> PlayerReportEntries(const World& world, const Spieler& spieler,
                                            OthersBuildings told);

// What the report tells, as records for a page that lays it out in its own way; the lines
// above are made from the same records.
struct ReportBuilding {
  const Objekt* objekt = nullptr;  // the building of the Master
  const Objekt* shown = nullptr;   // what is told of it: itself, or its look
};
struct ReportField {
  const Objekt* feld = nullptr;
  std::vector<ReportBuilding> buildings;  // the field's direct children that are buildings
};
struct ReportTroop {
  const Objekt* objekt = nullptr;
  const Objekt* feld = nullptr;  // the Master field whose Inhalt holds it
  std::size_t level = 1;         // 1 on the field, one more inside each troop
};
struct ReportFacts {
  std::int32_t treasury = 0;
  std::vector<const Objekt*> cards;  // in the order of the lines
  std::vector<ReportField> fields;   // the player's fields, column by column
  std::vector<ReportTroop> troops;   // each before what it holds
};
ReportFacts PlayerReportFacts(const World& world, const Spieler& spieler, OthersBuildings told);
// What a troop line tells after "Wert: ": nothing for a person, a ship's three digits as
// "B:1 K:2 Z:3", else the Wert.
std::string TroopValueText(const Objekt& troop);

// What the reports of many realms take from the Master, gathered once, so that each report
// walks only what its realm owns instead of the whole world: the tallies of every player, and
// for every owner number the Objekte directly on a field that it owns, each with its place in
// the order of the cells and of their Inhalt, and its field. Good while the Master and the
// players stay.
struct OwnedOnField {
  std::uint32_t place = 0;
  const Objekt* objekt = nullptr;
  const Objekt* feld = nullptr;
};
struct ReportSource {
  TallyTable tallies;
  std::array<std::vector<OwnedOnField>, 256> owned;
};
// The source of the world's reports, with the tallies of all its players (TallyAll).
ReportSource SourceOfReports(const World& world, TallyTable tallies);
// The same records and lines as above, from the source.
ReportFacts PlayerReportFacts(const World& world, const Spieler& spieler, OthersBuildings told,
                              const ReportSource& source);
std::vector<ReportLine> PlayerReportEntries(const World& world, const Spieler& spieler,
                                            OthersBuildings told, const ReportSource& source);
// The trade card lines of a list: the player's cards, searched through the player's Objekte.
void TradeCardLines(const World& world, const Spieler& spieler, const Objekt* list,
                    std::vector<std::string>& out);
// The troop lines of an Objekt's Inhalt, each level below one "+" more in the indent.
void TroopLines(const World& world, const Spieler& spieler, const Objekt& objekt,
                const std::string& indent, std::vector<std::string>& out);

// Writes the report into the file of that name (code page 437) in the data directory; every
// line ends with carriage return and line feed. An existing file of that name is replaced.
StorageResult WritePlayerReport(const World& world, const Spieler& spieler,
                                std::string_view fileName);

// The copy of the report a player reads in any editor: the report file's lines in its layout
// and words, but another realm's camouflaged building as it looks (as on the realm's page: the
// copy goes to the player unread), in UTF-8 with a byte order mark and CR LF (Utf8TextFile);
// written beside the realm's page or into a folder of their own, never into the game folder,
// where on a file system that ignores case it would take the place of <Reich>.TXT. With the
// source of all realms' reports when many are written at once.
std::string PlayerReportTextCopy(const World& world, const Spieler& spieler,
                                 const ReportSource* source = nullptr);
// The same from the records gathered already (with OthersBuildings::AsTheyLook), when the
// realm's page is made from them too.
std::string PlayerReportTextCopy(const World& world, const Spieler& spieler,
                                 const ReportFacts& facts);
// Its file name, "<Reich>.txt" in UTF-8, for the realm in code page 437.
std::string TextCopyFile(std::string_view reich);

}  // namespace sl
