// Tests of the pages: the map's colours against the workbench's own drawing, camouflage and
// what else a realm must not see (on the lived-in game too), the field table, escaping, the
// date, and the statistics table against the statistics lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "pages/html.h"
#include "pages/realm_page.h"
#include "pages/statistics_page.h"
#include "pages/svg_map.h"
#include "platform/headless/headless.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "reports/player_report.h"
#include "reports/statistics.h"
#include "reports/tallies.h"
#include "rules/ownership.h"
#include "screen/hexmap.h"
#include "screen/panel.h"
#include "support/field_table.h"
#include "support/lived_in_world.h"
#include "support/world_builder.h"

namespace sl {
namespace {

World& world = test::TestWorld();
using test::Put;

// The field table of the range of a realm's map, read back, by position.
std::map<std::string, test::FieldRow> Facts(const Spielfeld& spielfeld, const FieldRange& range) {
  std::string table;
  pages::AppendFieldTable(table, world, spielfeld, range);
  std::map<std::string, test::FieldRow> rows;
  for (test::FieldRow& row : test::ReadFieldTable(table)) {
    EXPECT_TRUE(row.ok) << row.pos;
    rows[row.pos] = std::move(row);
  }
  return rows;
}

// The fill of every field of one layer of the SVG ("gelaende" or "politisch"), by position.
std::map<std::string, std::string> LayerFills(const std::string& svg, const std::string& layer) {
  const std::size_t from = svg.find("<g id=\"ebene-" + layer + "\"");
  const std::size_t to = svg.find("</g>\n</g>", from);
  const std::string part = svg.substr(from, to - from);
  const std::regex field(
      R"re(<g class="feld" data-pos="([A-Z]+[0-9]+)">(?:<polygon points="[^"]*" fill="#[0-9A-F]{6}"/>)?<polygon class="fuellung" points="[^"]*" fill="(#[0-9A-F]{6})")re");
  std::map<std::string, std::string> fills;
  for (auto it = std::sregex_iterator(part.begin(), part.end(), field);
       it != std::sregex_iterator(); ++it) {
    fills[(*it)[1]] = (*it)[2];
  }
  return fills;
}

class Pages : public ::testing::Test {
 protected:
  void SetUp() override {
    test::FreshWorld();
    anna = &test::AddPlayer("Anna", "Nordmark");
    bert = &test::AddPlayer("Bert", "Ostmark");
  }
  Objekt& Known(Spieler& s, int x, int y, std::int16_t typ, std::uint8_t besitz = 0) {
    Objekt& f = *s.spielfeld.at(x, y);
    f.Typ = typ;
    f.Besitz = besitz;
    return f;
  }
  Spieler* anna = nullptr;
  Spieler* bert = nullptr;
};

// At every field's centre right of the symbols (x L + 12, y T + 7) the workbench's terrain and
// political drawing of the same map has the colour of the SVG's fill for that field: for all
// terrains, numbers outside the table, owners up to 17, and fields with symbols.
TEST_F(Pages, FillColoursAreThoseOfTheWorkbenchsDrawingOfTheSameMap) {
  int n = 0;
  for (int c = 10; c <= 16; ++c) {
    for (int r = 5; r <= 9; ++r, ++n) {
      const auto typ = static_cast<std::int16_t>(n % 19 - 1);  // -1 .. 17
      Objekt& f = Known(*anna, c, r, typ, static_cast<std::uint8_t>(n % 18));
      if (n % 3 == 0) Put(f, {"Krieger", "Truppe"}, {.Typ = 2, .Besitz = 2});
      if (n % 4 == 0) Put(f, {"Dorf", "Gebäude"_cp}, {.Typ = static_cast<std::int16_t>(n % 5)});
    }
  }
  const FieldRange range = KnownFields(anna->spielfeld, pages::kMargin);
  const std::string svg = pages::SvgMap(anna->spielfeld, range);
  for (const bool political : {false, true}) {
    ClearScreen();
    if (political) {
      DrawPoliticalMap(kCellSize, anna->spielfeld);
    } else {
      DrawTerrainMap(kCellSize, anna->spielfeld);
    }
    const std::map<std::string, std::string> fills =
        LayerFills(svg, political ? "politisch" : "gelaende");
    EXPECT_EQ(fills.size(), static_cast<std::size_t>((range.lastColumn - range.firstColumn + 1) *
                                                     (range.lastRow - range.firstRow + 1)));
    for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
      for (int r = range.firstRow; r <= range.lastRow; ++r) {
        const int x = c * 14 + 12;
        const int y = r * 14 + (c % 2 == 0 ? 7 : 0) + 7;
        const std::string pos =
            PositionLabel(static_cast<std::int16_t>(c), static_cast<std::int16_t>(r));
        EXPECT_EQ(fills.at(pos), pages::PaletteColour(PixelAt(x, y)))
            << pos << (political ? " politisch" : " Gelände");
      }
    }
  }
}

// An Ostmark troop under a camouflage that looks like a herrenlos village: the page shows the
// village's label, count, name and owner and draws its disc, and nowhere the troop, its name,
// its count or the camouflage as a thing of its own. The field under a camouflage of water is
// drawn and told as water.
TEST_F(Pages, ACamouflagedObjektShowsItsCamouflageNeverWhatItIs) {
  Objekt& f = Known(*anna, 12, 8, 2, 1);
  Objekt& troop =
      Put(f, {"Krieger", "Truppe"}, {.Typ = 2, .Anzahl = 517, .Besitz = 2, .Name = "Geheimtrupp"});
  Put(troop, {"Tarnung", "Gebäude"_cp}, {.Typ = 3, .Anzahl = 40, .Name = "Weiler"});
  Objekt& sea = Known(*anna, 13, 8, 6, 2);
  Put(sea, {"Tarnung", "Feld"}, {.Typ = 1, .Name = "Meer"});

  const FieldRange range = KnownFields(anna->spielfeld, pages::kMargin);
  const std::map<std::string, test::FieldRow> facts = Facts(anna->spielfeld, range);
  EXPECT_EQ(facts.at("L8").kinds,
            (std::vector<test::FieldKind>{{"Dorf", {{"40", "Weiler", "herrenlos"}}, "0", "0"}}));
  EXPECT_EQ(facts.at("M8").terrain, "Wasser");
  EXPECT_EQ(facts.at("M8").name, "Meer");
  EXPECT_TRUE(facts.at("M8").kinds.empty());
  const std::string svg = pages::SvgMap(anna->spielfeld, range);
  EXPECT_EQ(LayerFills(svg, "gelaende").at("M8"), pages::PaletteColour(TerrainFillColour(1)));
  EXPECT_EQ(LayerFills(svg, "politisch").at("M8"), pages::PaletteColour(0));
  EXPECT_EQ(pages::SymbolSvg(troop, 0, 0), pages::BuildingSymbolSvg(3, 0, 0));
  EXPECT_NE(svg.find(pages::BuildingSymbolSvg(3, 12 * 14, 8 * 14 + 7)), std::string::npos);
  EXPECT_EQ(svg.find("<rect x=\"170\" y=\"121\""), std::string::npos);  // no troop box

  const std::string page = pages::RealmPage(world, *anna, {2026, 12, 24});
  for (const std::string_view secret : {"Geheimtrupp", "517", "Tarnung"}) {
    EXPECT_EQ(page.find(secret), std::string::npos) << secret;
  }
}

// The contents of a field by kind, in the order the kinds are first met: the first three of a
// kind named, the others counted with their counts summed; a camouflage is no kind of its own
// and a camouflaged troop counts as what it looks like.
TEST_F(Pages, TheFieldTableNamesThreeOfAKindAndSumsTheRest) {
  Objekt& f = Known(*anna, 12, 8, 2, 1);
  const auto troop = [&f](std::int16_t anzahl, std::string_view name) -> Objekt& {
    return Put(f, {"Krieger", "Truppe"}, {.Typ = 2, .Anzahl = anzahl, .Besitz = 1, .Name = name});
  };
  troop(100, "Erste");
  Put(f, {"Dorf", "Gebäude"_cp}, {.Typ = 3, .Anzahl = 40, .Besitz = 2, .Name = "Weiler"});
  troop(200, "Zweite");
  Objekt& hidden = troop(300, "Versteckt");
  Put(hidden, {"Tarnung", "Gebäude"_cp}, {.Typ = 3, .Anzahl = 7, .Name = "Hof"});
  troop(400, "Dritte");
  troop(500, "Vierte");
  troop(600, "Fünfte"_cp);
  Put(f, {"Tarnung", "Feld"}, {.Typ = 2, .Besitz = 1, .Name = "Grasland"});

  const std::map<std::string, test::FieldRow> facts =
      Facts(anna->spielfeld, KnownFields(anna->spielfeld, pages::kMargin));
  const test::FieldRow& row = facts.at("L8");
  EXPECT_EQ(row.name, "Grasland");
  EXPECT_EQ(row.besitz, "Nordmark");
  EXPECT_EQ(row.kinds,
            (std::vector<test::FieldKind>{
                {"Krieger",
                 {{"100", "Erste", "Nordmark"},
                  {"200", "Zweite", "Nordmark"},
                  {"400", "Dritte", "Nordmark"}},
                 "2",
                 "1100"},
                {"Dorf", {{"40", "Weiler", "Ostmark"}, {"7", "Hof", "herrenlos"}}, "0", "0"}}));
  EXPECT_TRUE(facts.at("K7").kinds.empty());
  EXPECT_EQ(facts.at("K7").terrain, "Terra Inkognita");
}

// A realm's page holds its own map only: the crop of what it knows plus one field, the names
// its map gives, nothing the Master or another realm's map holds.
TEST_F(Pages, ARealmsPageShowsItsOwnMapOnly) {
  Known(*anna, 5, 5, 2).Name = "Alte Kunde";
  Known(*anna, 6, 6, 3);
  test::MasterFeld(5, 5).Name = "Neue Kunde";
  Put(test::MasterFeld(5, 5), {"Burg", "Gebäude"_cp}, {.Typ = 4, .Besitz = 2, .Name = "Festung"});
  Known(*bert, 30, 20, 2).Name = "Ostland";

  const std::string page = pages::RealmPage(world, *anna, {2026, 12, 24});
  const std::vector<test::FieldRow> facts = test::FieldTableOfPage(page);
  std::vector<std::string> positions;
  for (const test::FieldRow& row : facts) positions.push_back(row.pos);
  EXPECT_EQ(positions, (std::vector<std::string>{"D4", "D5", "D6", "D7", "E4", "E5", "E6", "E7",
                                                 "F4", "F5", "F6", "F7", "G4", "G5", "G6", "G7"}));
  EXPECT_EQ(facts[5].name, "Alte Kunde");
  for (const std::string_view unseen : {"Neue Kunde", "Festung", "Ostland", "DD20"}) {
    EXPECT_EQ(page.find(unseen), std::string::npos) << unseen;
  }
}

// Names that look like markup are written as text, in the elements and in the field table of
// the script; the title says realm, player and date.
TEST_F(Pages, EveryTextIsEscaped) {
  anna->Name = "<b>&\"Anna'";
  Known(*anna, 5, 5, 2, 1).Name = "</script><i>";
  const std::string page = pages::RealmPage(world, *anna, {2026, 2, 3});
  EXPECT_NE(page.find("Spieler: &lt;b&gt;&amp;&quot;Anna&#39; · Stand: 03.02.2026"),
            std::string::npos);
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_EQ(page.find("<i>"), std::string::npos);
  EXPECT_NE(page.find("E5\t\\u003c/script\\u003e\\u003ci\\u003e\t"), std::string::npos);
  EXPECT_EQ(test::FieldTableOfPage(page).at(4).pos, "E5");
  EXPECT_EQ(test::FieldTableOfPage(page).at(4).name, "</script><i>");
  std::size_t scripts = 0;
  for (std::size_t at = page.find("<script"); at != std::string::npos;
       at = page.find("<script", at + 1)) {
    ++scripts;
  }
  EXPECT_EQ(scripts, 2u);
  EXPECT_EQ(pages::Escaped("a<b>&\"'"), "a&lt;b&gt;&amp;&quot;&#39;");
}

// Names the Objekt and all below it "Nm" and the next six digits of the count.
void Rename(Objekt& objekt, int& n) {
  std::array<char, 16> name{};
  std::snprintf(name.data(), name.size(), "Nm%06d", n++);
  objekt.Name = std::string(name.data());
  for (ChildNode* node = objekt.Inhalt; node != nullptr; node = node->next) Rename(*node->obj, n);
}

// The lived-in game (the benchmarks' world of 200,000 Objekte with 50 realms and their maps),
// built once: every Objekt of the Master renamed "Nm" and six digits, each its own,
// so that a name on a page tells exactly which Objekt it is.
class LivedInGame : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::FreshWorld();
    BuildLivedInWorld(world);
    int n = 0;
    for (Objekt* feld : world.Master.cells) Rename(*feld, n);
    GiveRealmsMaps(world);
  }
  static void TearDownTestSuite() { test::FreshWorld(); }
};

// The unique names on a page ("Nm" and six digits).
std::set<std::string> NamesOn(const std::string& page) {
  std::set<std::string> names;
  for (std::size_t at = page.find("Nm"); at != std::string::npos; at = page.find("Nm", at + 2)) {
    const std::string name = page.substr(at, 8);
    if (name.size() == 8 && name.find_first_not_of("0123456789", 2) == std::string::npos) {
      names.insert(name);
    }
  }
  return names;
}

// What a realm may read on its page: every Objekt of its own map as it looks (a camouflage
// shows its name in place of what it hides), and of the Master what its evaluation tells: its
// own Objekte and all below them with the fields they stand on, its fields, and the buildings
// on its fields as they look.
std::set<std::string> MayRead(const Spieler& spieler) {
  std::set<std::string> names;
  const auto seen = [&names](const Objekt& o) { names.insert(Appearance(o).Name.str()); };
  for (const Objekt* feld : spieler.spielfeld.cells) {
    seen(*feld);
    ForEachBelow(*feld, seen);
  }
  const Ownership own = OwnershipOf(world, spieler.Reich.view());
  for (const Objekt* feld : world.Master.cells) {
    if (own(*feld)) names.insert(feld->Name.str());
    WalkList(feld->Inhalt, [&](const Objekt& o, std::size_t level) {
      if (own(o)) {
        names.insert(o.Name.str());
        names.insert(feld->Name.str());
        ForEachBelow(o, [&names](const Objekt& below) { names.insert(below.Name.str()); });
        return false;
      }
      if (level == 1 && own(*feld) && HasKind(o, kKindGebaeude)) {
        names.insert(Appearance(o).Name.str());
      }
      return true;
    });
  }
  return names;
}

TEST_F(LivedInGame, NoPageShowsANameItsRealmDoesNotSeeOrOwn) {
  const ReportSource reports = SourceOfReports(world, TallyAll(world));
  int realms = 0;
  std::size_t camouflaged = 0;
  for (const Spieler* s = world.SpielerList; s != nullptr; s = s->next, ++realms) {
    // What the map holds hidden: the real names of others' Objekte under a camouflage.
    const Ownership own = OwnershipOf(world, s->Reich.view());
    std::set<std::string> hidden;
    for (const Objekt* feld : s->spielfeld.cells) {
      WalkList(feld->Inhalt, [&](const Objekt& o, std::size_t /*level*/) {
        if (&Appearance(o) != &o && !own(o)) hidden.insert(o.Name.str());
        return true;
      });
    }
    camouflaged += hidden.size();
    const std::string page = pages::RealmPage(world, *s, {2026, 12, 24}, reports);
    const std::set<std::string> shown = NamesOn(page);
    const std::set<std::string> allowed = MayRead(*s);
    std::vector<std::string> unseen;
    for (const std::string& name : shown) {
      if (allowed.count(name) == 0 || hidden.count(name) != 0) unseen.push_back(name);
    }
    EXPECT_TRUE(unseen.empty()) << s->Reich.str() << ": " << unseen.size() << " names, first "
                                << unseen.front();
    EXPECT_GT(shown.size(), 36u) << s->Reich.str();
  }
  EXPECT_EQ(realms, kRealms);
  EXPECT_GT(camouflaged, 100u);  // the world hides enough for the check to mean something
}

TEST(PageDate, OnlyDaysOfTheCalendarInTheFormYyyyMmDd) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"2026-12-24", "24.12.2026"}, {"2024-02-29", "29.02.2024"}, {"2000-02-29", "29.02.2000"},
      {"2023-02-29", ""},           {"1900-02-29", ""},           {"2026-13-01", ""},
      {"2026-04-31", ""},           {"2026-00-10", ""},           {"2026-1-01", ""},
      {"26-12-2026", ""},           {"2026-12-24x", ""},          {"", ""}};
  for (const auto& [text, shown] : cases) {
    const std::optional<pages::Date> date = pages::ParseDate(text);
    EXPECT_EQ(date ? pages::DateText(*date) : "", shown) << text;
  }
}

// Each row of the table holds the figures of the statistics lines of the same row, in their
// order; every column has its abbreviation explained.
TEST_F(Pages, TheStatisticsTableHoldsTheFiguresOfTheStatisticsLines) {
  Objekt& f = test::MasterFeld(3, 3);
  f.Typ = 2;
  f.Besitz = 1;
  f.Anzahl = 1234;
  Put(f, {"Krieger", "Truppe"}, {.Typ = 2, .Anzahl = 300, .Wert = 4, .Besitz = 1});
  Put(f, {"Hauptsta", "Gebäude"_cp}, {.Typ = 1, .Anzahl = 900, .Besitz = 1});
  Put(f, {"Stadt", "Gebäude"_cp}, {.Typ = 2, .Anzahl = 500, .Besitz = 1});
  Put(f, {"Geld", "Tragbar"}, {.Anzahl = 77, .Wert = 77, .Besitz = 2});
  const TallyTable table = TallyAll(world);
  const std::string page = pages::StatisticsPage(table, {2026, 12, 24});

  const std::vector<std::string> lines = StatisticsLines(table);
  const std::regex row(R"(<tr><th scope="row">([^<]*)</th>((?:<td>-?[0-9]+</td>)+)</tr>)");
  const std::regex cell(R"(<td>(-?[0-9]+)</td>)");
  const std::regex figure(R"(:\s*(-?[0-9]+))");
  std::size_t block = 0;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), row); it != std::sregex_iterator();
       ++it, ++block) {
    const std::string cells = (*it)[2];
    std::vector<std::string> shown;
    for (auto c = std::sregex_iterator(cells.begin(), cells.end(), cell);
         c != std::sregex_iterator(); ++c) {
      shown.push_back((*c)[1]);
    }
    std::vector<std::string> expected;
    for (std::size_t l = 0; l < 3; ++l) {
      const std::string& line = lines[block * 3 + l];
      for (auto m = std::sregex_iterator(line.begin(), line.end(), figure);
           m != std::sregex_iterator(); ++m) {
        expected.push_back((*m)[1]);
      }
    }
    EXPECT_EQ(shown, expected) << (*it)[1];
  }
  EXPECT_EQ(block, 4u);  // Nordmark, Ostmark, Maximum, Minimum
  EXPECT_NE(page.find("<th scope=\"row\">Nordmark (Anna)</th><td>300</td>"), std::string::npos);
  for (const std::string_view label : {"Kr", "St", "Rü", "GS"}) {
    EXPECT_NE(page.find("<dt>" + std::string(label) + "</dt><dd>"), std::string::npos) << label;
  }
}

}  // namespace
}  // namespace sl
