// The player report.
#include "reports/player_report.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "platform/text.h"
#include "reports/tallies.h"
#include "rules/catalogues.h"
#include "rules/ownership.h"
#include "storage/text_file.h"

namespace sl {

namespace {

// Calls visit(o, level) for the Objekt at level 1 and what lies below it, as WalkList does for
// a list that holds it.
template <class Visit>
void WalkFrom(const Objekt& objekt, Visit&& visit) {
  if (!visit(objekt, 1)) return;
  WalkList(objekt.Inhalt,
           [&visit](const Objekt& o, std::size_t level) { return visit(o, level + 1); });
}

// The visit of a walk that finds the player's trade cards below the player's other Objekte.
auto CardVisit(const Ownership& owns, std::vector<const Objekt*>& out) {
  return [&owns, &out](const Objekt& o, std::size_t /*level*/) {
    if (!owns(o)) return false;  // nor anything below it
    if (!HasId(o, "Handkart")) return true;
    out.push_back(&o);
    return false;
  };
}

// The player's trade cards in the list and below the player's other Objekte there, in the
// order of the lists.
void Cards(const Ownership& owns, const Objekt* list, std::vector<const Objekt*>& out) {
  WalkList(list, CardVisit(owns, out));
}

std::string CardText(const Objekt& card) {
  return NthId(card, 1).str() + " (" + std::to_string(card.Anzahl) + ")";
}

// The first 10 characters of the name of the Master field an Objekt lies on; an Objekt whose
// position lies off the map names no field.
std::string FieldName(const World& world, const Objekt& o) {
  if (o.x < 1 || o.x > kColumns || o.y < 1 || o.y > kRows) return {};
  return std::string(world.Master.at(o.x, o.y)->Name.view().substr(0, 10));
}

// The visit of a walk that finds each of the player's troops and portables and those below
// them, each before what it holds, with its level.
auto TroopVisit(const Ownership& owns, const Objekt& feld, std::vector<ReportTroop>& out) {
  return [&owns, &feld, &out](const Objekt& c, std::size_t level) {
    if (!owns(c) || !(HasId(c, "Truppe") || HasId(c, "Tragbar"))) return false;
    out.push_back({&c, &feld, level});
    return true;
  };
}

// Each of the player's troops and portables below x and below those, each before what it
// holds, with its level below x.
void Troops(const Ownership& owns, const Objekt& x, const Objekt& feld,
            std::vector<ReportTroop>& out) {
  WalkList(x.Inhalt, TroopVisit(owns, feld, out));
}

// The line of a troop, one "+" more in the indent a level down.
ReportLine TroopLine(const World& world, const Objekt& c, const std::string& indent,
                     std::size_t level) {
  return {RightAligned(indent + std::string(level - 1, '+'), 5) + RightAligned(c.Name.view(), 15) +
              "|" + RightAligned(FieldName(world, c), 10) + "|" +
              "Anz:" + RightAligned(c.Anzahl, 5) + "|" + TypeLabel(c).str() + "|" +
              "Wert: " + TroopValueText(c),
          &c};
}

std::vector<std::string> Texts(const std::vector<ReportLine>& lines) {
  std::vector<std::string> texts;
  texts.reserve(lines.size());
  for (const ReportLine& line : lines) texts.push_back(line.text);
  return texts;
}

}  // namespace

std::string TroopValueText(const Objekt& troop) {
  if (HasId(troop, "Person")) return {};
  if (HasId(troop, "Schiffe")) {
    return "B:" + std::to_string(troop.Wert / 100) +
           " K:" + std::to_string((troop.Wert / 10) % 10) + " Z:" + std::to_string(troop.Wert % 10);
  }
  return std::to_string(troop.Wert);
}

void TradeCardLines(const World& world, const Spieler& spieler, const Objekt* list,
                    std::vector<std::string>& out) {
  std::vector<const Objekt*> cards;
  Cards(OwnershipOf(world, spieler.Reich.view()), list, cards);
  for (const Objekt* card : cards) out.push_back(CardText(*card));
}

void TroopLines(const World& world, const Spieler& spieler, const Objekt& objekt,
                const std::string& indent, std::vector<std::string>& out) {
  std::vector<ReportTroop> troops;
  Troops(OwnershipOf(world, spieler.Reich.view()), objekt, objekt, troops);
  for (const ReportTroop& t : troops) {
    out.push_back(TroopLine(world, *t.objekt, indent, t.level).text);
  }
}

std::vector<std::string> PlayerReportLines(const World& world, const Spieler& spieler) {
  return Texts(PlayerReportEntries(world, spieler, OthersBuildings::AsTheyAre));
}

namespace {

// The records from the treasury's figure and, when given, the Objekte directly on the fields
// that the player owns (in the order of the cells and their Inhalt), which are all the walks
// for cards and troops need; without them those walks go over every field.
ReportFacts Facts(const World& world, const Spieler& spieler, OthersBuildings told,
                  std::int32_t geld, const std::vector<OwnedOnField>* owned) {
  const Ownership owns = OwnershipOf(world, spieler.Reich.view());
  ReportFacts facts;
  facts.treasury = geld;
  if (owned != nullptr) {
    for (const OwnedOnField& o : *owned) WalkFrom(*o.objekt, CardVisit(owns, facts.cards));
  } else {
    for (const Objekt* f : world.Master.cells) Cards(owns, f->Inhalt, facts.cards);
  }
  for (const Objekt* f : world.Master.cells) {
    if (!owns(*f)) continue;
    ReportField& field = facts.fields.emplace_back(ReportField{f, {}});
    for (const Objekt* node = f->Inhalt; node != nullptr; node = node->next) {
      const Objekt& c = *node;
      // Whoever owns it; on a page another realm's building is told as it looks.
      const Objekt& shown = owns(c) || told == OthersBuildings::AsTheyAre ? c : Appearance(c);
      if (!HasId(c, "Gebäude"_cp) || !HasId(shown, "Gebäude"_cp)) continue;
      field.buildings.push_back({&c, &shown});
    }
  }
  if (owned != nullptr) {
    for (const OwnedOnField& o : *owned) {
      WalkFrom(*o.objekt, TroopVisit(owns, *o.feld, facts.troops));
    }
  } else {
    for (const Objekt* f : world.Master.cells) Troops(owns, *f, *f, facts.troops);
  }
  return facts;
}

std::vector<ReportLine> EntriesOf(const World& world, const Spieler& spieler,
                                  const ReportFacts& facts) {
  std::vector<ReportLine> out;
  out.push_back({"Auswertung fuer " + spieler.Reich.str()});
  out.push_back({"Reichsschatz:   " + RightAligned(facts.treasury, 6)});
  out.push_back({"Du besitz folgende Handelskarten:"});
  for (const Objekt* card : facts.cards) out.push_back({CardText(*card), card});
  out.push_back({std::string(80, '*')});
  out.push_back({"Dein Reich besteht aus folgenden Feldern:"});
  out.push_back({""});
  out.push_back({RightAligned("Pos:", 15) + "|" + RightAligned("Terrain", 20) + "|" +
                 RightAligned("Einwohner", 15) + "|" + RightAligned("Wert in Taler", 15)});
  for (const ReportField& field : facts.fields) {
    const Objekt* f = field.feld;
    out.push_back({RightAligned(f->Name.view(), 15) + "|" +
                       RightAligned(TerrainName(CatalogueNumber(f->Typ)), 20) + "|" +
                       RightAligned(f->Anzahl, 15) + "|" + RightAligned(f->Anzahl / 20, 15),
                   f});
    for (const ReportBuilding& b : field.buildings) {
      const Objekt& shown = *b.shown;
      out.push_back({RightAligned(shown.Name.view(), 15) + "|" +
                         RightAligned(BuildingName(CatalogueNumber(shown.Typ)), 20) + "|" +
                         RightAligned(shown.Anzahl, 15) + "|" + RightAligned(shown.Anzahl / 10, 15),
                     b.objekt});
    }
  }
  out.push_back({""});
  out.push_back({"Du hast folgende Truppen:"});
  for (const ReportTroop& t : facts.troops) out.push_back(TroopLine(world, *t.objekt, "", t.level));
  return out;
}

}  // namespace

ReportFacts PlayerReportFacts(const World& world, const Spieler& spieler, OthersBuildings told) {
  return Facts(world, spieler, told, TallyFor(world, spieler)[kGeld], nullptr);
}

std::vector<ReportLine> PlayerReportEntries(const World& world, const Spieler& spieler,
                                            OthersBuildings told) {
  return EntriesOf(world, spieler, PlayerReportFacts(world, spieler, told));
}

ReportSource SourceOfReports(const World& world, TallyTable tallies) {
  ReportSource source;
  source.tallies = std::move(tallies);
  std::uint32_t place = 0;
  for (const Objekt* f : world.Master.cells) {
    for (const Objekt* node = f->Inhalt; node != nullptr; node = node->next) {
      source.owned[node->Besitz].push_back({place++, node, f});
    }
  }
  return source;
}

ReportFacts PlayerReportFacts(const World& world, const Spieler& spieler, OthersBuildings told,
                              const ReportSource& source) {
  const Ownership owns = OwnershipOf(world, spieler.Reich.view());
  std::vector<OwnedOnField> owned;
  for (std::size_t b = 0; b < owns.owned.size(); ++b) {
    if (owns.owned[b]) owned.insert(owned.end(), source.owned[b].begin(), source.owned[b].end());
  }
  // A realm of several owner numbers has its Objekte in the order of the world again.
  std::sort(owned.begin(), owned.end(),
            [](const OwnedOnField& a, const OwnedOnField& b) { return a.place < b.place; });
  const std::vector<const Spieler*>& players = source.tallies.players;
  const auto row = std::find(players.begin(), players.end(), &spieler);
  const std::int32_t geld =
      row != players.end()
          ? source.tallies.rows[static_cast<std::size_t>(row - players.begin())][kGeld]
          : TallyFor(world, spieler)[kGeld];
  return Facts(world, spieler, told, geld, &owned);
}

std::vector<ReportLine> PlayerReportEntries(const World& world, const Spieler& spieler,
                                            OthersBuildings told, const ReportSource& source) {
  return EntriesOf(world, spieler, PlayerReportFacts(world, spieler, told, source));
}

StorageResult WritePlayerReport(const World& world, const Spieler& spieler,
                                std::string_view fileName) {
  // Only the file name is converted to UTF-8 here; the lines are handed over in code page 437.
  return WriteTextFile(Utf8FromCp437(fileName), PlayerReportLines(world, spieler), "\r\n");
}

std::string PlayerReportTextCopy(const World& world, const Spieler& spieler,
                                 const ReportSource* source) {
  constexpr OthersBuildings kTold = OthersBuildings::AsTheyLook;
  return Utf8TextFile(Texts(source != nullptr ? PlayerReportEntries(world, spieler, kTold, *source)
                                              : PlayerReportEntries(world, spieler, kTold)));
}

std::string PlayerReportTextCopy(const World& world, const Spieler& spieler,
                                 const ReportFacts& facts) {
  return Utf8TextFile(Texts(EntriesOf(world, spieler, facts)));
}

std::string TextCopyFile(std::string_view reich) {
  return Utf8FromCp437(reich) + ".txt";
}

}  // namespace sl
