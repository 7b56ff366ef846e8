// The player report ("Auswertung"): the realm's treasury, its trade cards, the fields it owns
// with their buildings, and its troops and portable goods, all from the Master.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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
// The trade card lines of a list: the player's cards, searched through the player's Objekte.
void TradeCardLines(const World& world, const Spieler& spieler, const ChildNode* list,
                    std::vector<std::string>& out);
// The troop lines of an Objekt's Inhalt, each level below one "+" more in the indent.
void TroopLines(const World& world, const Spieler& spieler, const Objekt& objekt,
                const std::string& indent, std::vector<std::string>& out);

// Writes the report into the file of that name (code page 437) in the data directory; every
// line ends with carriage return and line feed. An existing file of that name is replaced.
StorageResult WritePlayerReport(const World& world, const Spieler& spieler,
                                std::string_view fileName);

// The copy of the report a player reads in any editor: the report file's lines, byte for byte
// the same text, in UTF-8 with a byte order mark and CR LF (Utf8TextFile); written beside the
// realm's page or into a folder of their own, never into the game folder, where on a file
// system that ignores case it would take the place of <Reich>.TXT.
std::string PlayerReportTextCopy(const World& world, const Spieler& spieler);
// Its file name, "<Reich>.txt" in UTF-8, for the realm in code page 437.
std::string TextCopyFile(std::string_view reich);

}  // namespace sl
