// The player report.
#include "reports/player_report.h"

#include <array>
#include <string>
#include <vector>

#include "platform/text.h"
#include "reports/tallies.h"
#include "rules/catalogues.h"
#include "rules/ownership.h"
#include "storage/text_file.h"

namespace sl {

namespace {

// The player's trade cards in the list and below the player's other Objekte there, in the
// order of the lists.
void CardLines(const Ownership& owns, const ChildNode* list, std::vector<ReportLine>& out) {
  WalkList(list, [&](const Objekt& o, std::size_t /*level*/) {
    if (!owns(o)) return false;  // nor anything below it
    if (!HasId(o, "Handkart")) return true;
    out.push_back({NthId(o, 1).str() + " (" + std::to_string(o.Anzahl) + ")", &o});
    return false;
  });
}

// The first 10 characters of the name of the Master field an Objekt lies on; an Objekt whose
// position lies off the map names no field.
std::string FieldName(const World& world, const Objekt& o) {
  if (o.x < 1 || o.x > kColumns || o.y < 1 || o.y > kRows) return {};
  return std::string(world.Master.at(o.x, o.y)->Name.view().substr(0, 10));
}

std::string WertText(const Objekt& c) {
  if (HasId(c, "Person")) return {};
  if (HasId(c, "Schiffe")) {
    return "B:" + std::to_string(c.Wert / 100) + " K:" + std::to_string((c.Wert / 10) % 10) +
           " Z:" + std::to_string(c.Wert % 10);
  }
  return std::to_string(c.Wert);
}

// A line for each of the player's troops and portables below x and below those, each before
// what it holds, one "+" more in the indent a level down.
void Troops(const World& world, const Ownership& owns, const Objekt& x, const std::string& indent,
            std::vector<ReportLine>& out) {
  WalkList(x.Inhalt, [&](const Objekt& c, std::size_t level) {
    if (!owns(c) || !(HasId(c, "Truppe") || HasId(c, "Tragbar"))) return false;
    out.push_back(
        {RightAligned(indent + std::string(level - 1, '+'), 5) + RightAligned(c.Name.view(), 15) +
             "|" + RightAligned(FieldName(world, c), 10) + "|" + "Anz:" +
             RightAligned(c.Anzahl, 5) + "|" + TypeLabel(c).str() + "|" + "Wert: " + WertText(c),
         &c});
    return true;
  });
}

std::vector<std::string> Texts(const std::vector<ReportLine>& lines) {
  std::vector<std::string> texts;
  texts.reserve(lines.size());
  for (const ReportLine& line : lines) texts.push_back(line.text);
  return texts;
}

}  // namespace

void TradeCardLines(const World& world, const Spieler& spieler, const ChildNode* list,
                    std::vector<std::string>& out) {
  std::vector<ReportLine> lines;
  CardLines(OwnershipOf(world, spieler.Reich.view()), list, lines);
  for (ReportLine& line : lines) out.push_back(std::move(line.text));
}

void TroopLines(const World& world, const Spieler& spieler, const Objekt& objekt,
                const std::string& indent, std::vector<std::string>& out) {
  std::vector<ReportLine> lines;
  Troops(world, OwnershipOf(world, spieler.Reich.view()), objekt, indent, lines);
  for (ReportLine& line : lines) out.push_back(std::move(line.text));
}

std::vector<std::string> PlayerReportLines(const World& world, const Spieler& spieler) {
  return Texts(PlayerReportEntries(world, spieler, OthersBuildings::AsTheyAre));
}

std::vector<ReportLine> PlayerReportEntries(const World& world, const Spieler& spieler,
                                            OthersBuildings told) {
  const Ownership owns = OwnershipOf(world, spieler.Reich.view());
  std::vector<ReportLine> out;
  out.push_back({"Auswertung fuer " + spieler.Reich.str()});
  out.push_back({"Reichsschatz:   " + RightAligned(TallyFor(world, spieler)[kGeld], 6)});
  out.push_back({"Du besitz folgende Handelskarten:"});
  for (const Objekt* f : world.Master.cells) CardLines(owns, f->Inhalt, out);
  out.push_back({std::string(80, '*')});
  out.push_back({"Dein Reich besteht aus folgenden Feldern:"});
  out.push_back({""});
  out.push_back({RightAligned("Pos:", 15) + "|" + RightAligned("Terrain", 20) + "|" +
                 RightAligned("Einwohner", 15) + "|" + RightAligned("Wert in Taler", 15)});
  for (const Objekt* f : world.Master.cells) {
    if (!owns(*f)) continue;
    out.push_back({RightAligned(f->Name.view(), 15) + "|" +
                       RightAligned(TerrainName(CatalogueNumber(f->Typ)), 20) + "|" +
                       RightAligned(f->Anzahl, 15) + "|" + RightAligned(f->Anzahl / 20, 15),
                   f});
    for (const ChildNode* node = f->Inhalt; node != nullptr; node = node->next) {
      const Objekt& c = *node->obj;
      // Whoever owns it; on a page another realm's building is told as it looks.
      const Objekt& shown = owns(c) || told == OthersBuildings::AsTheyAre ? c : Appearance(c);
      if (!HasId(c, "Gebäude"_cp) || !HasId(shown, "Gebäude"_cp)) continue;
      out.push_back({RightAligned(shown.Name.view(), 15) + "|" +
                         RightAligned(BuildingName(CatalogueNumber(shown.Typ)), 20) + "|" +
                         RightAligned(shown.Anzahl, 15) + "|" + RightAligned(shown.Anzahl / 10, 15),
                     &c});
    }
  }
  out.push_back({""});
  out.push_back({"Du hast folgende Truppen:"});
  for (const Objekt* f : world.Master.cells) Troops(world, owns, *f, "", out);
  return out;
}

StorageResult WritePlayerReport(const World& world, const Spieler& spieler,
                                std::string_view fileName) {
  return WriteTextFile(Utf8FromCp437(fileName), PlayerReportLines(world, spieler), "\r\n");
}

std::string PlayerReportTextCopy(const World& world, const Spieler& spieler) {
  return Utf8TextFile(PlayerReportLines(world, spieler));
}

std::string TextCopyFile(std::string_view reich) {
  return Utf8FromCp437(reich) + ".txt";
}

}  // namespace sl
