// Tests of the pages: the map's colours against the workbench's own drawing, the index's small
// picture against the map, the position labels clear of the symbols, camouflage and what else a
// realm must not see (on the lived-in game too), the field table, the evaluation's tables,
// escaping, the date, the statistics table against the statistics lines, the index's words
// for a realm without a page, and the section of what is new since the last closed turn
// against the realm's own maps of both turns.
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
#include "pages/index_page.h"
#include "pages/realm_page.h"
#include "pages/statistics_page.h"
#include "pages/svg_map.h"
#include "platform/errors.h"
#include "platform/headless/headless.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "reports/player_report.h"
#include "reports/statistics.h"
#include "reports/tallies.h"
#include "rules/ownership.h"
#include "screen/hexmap.h"
#include "screen/panel.h"
#include "storage/map_file.h"
#include "storage/player_file.h"
#include "support/field_table.h"
#include "support/lived_in_world.h"
#include "support/world_builder.h"
#include "turns/changes.h"
#include "turns/turns.h"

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

// The rows of the table of that id, each as its cells' texts without markup joined by " | ",
// a body's group row included; the rows of the foot after "=".
std::vector<std::string> Rows(const std::string& page, const std::string& id) {
  const std::size_t from = page.find("id=\"" + id + "\"");
  EXPECT_NE(from, std::string::npos) << id;
  if (from == std::string::npos) return {};
  std::string table = page.substr(from, page.find("</table>", from) - from);
  table = table.substr(table.find("</thead>") == std::string::npos ? 0 : table.find("</thead>"));
  const std::regex row(R"(<tr[^>]*>(.*?)</tr>)");
  const std::regex cell(R"(<t[dh][^>]*>(.*?)</t[dh]>)");
  const std::regex tag(R"(<[^>]*>)");
  const std::size_t foot = table.find("<tfoot>");
  std::vector<std::string> rows;
  for (auto r = std::sregex_iterator(table.begin(), table.end(), row); r != std::sregex_iterator();
       ++r) {
    const std::string cells = (*r)[1];
    std::string text = static_cast<std::size_t>(r->position()) > foot ? "= " : "";
    for (auto c = std::sregex_iterator(cells.begin(), cells.end(), cell);
         c != std::sregex_iterator(); ++c) {
      if (c != std::sregex_iterator(cells.begin(), cells.end(), cell)) text += " | ";
      text += std::regex_replace(std::string((*c)[1]), tag, "");
    }
    rows.push_back(text);
  }
  return rows;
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

// The frame and the fill of every field of the page's terrain layer, by position.
std::map<std::string, std::pair<std::string, std::string>> TerrainColours(const std::string& svg) {
  const std::regex field(
      R"re(<g class="feld" data-pos="([A-Z]+[0-9]+)"><polygon class="fuellung" points="[^"]*" fill="(#[0-9A-F]{6})" stroke="(#[0-9A-F]{6})" stroke-width="2"/>)re");
  std::map<std::string, std::pair<std::string, std::string>> colours;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), field); it != std::sregex_iterator();
       ++it) {
    colours[(*it)[1]] = {(*it)[3], (*it)[2]};
  }
  return colours;
}

// The index's small picture of a map is the page's terrain layer: at every field the outer
// hexagon in the frame's colour and the inner one in the fill's, in the page's geometry (black
// where the picture leaves the ground showing), every frame drawn before the first fill, and
// no label, symbol or script. It fits 200 pixels and never grows beyond the page's size.
TEST_F(Pages, TheMapsSmallPictureIsThePagesTerrainLayer) {
  int n = 0;
  for (int c = 10; c <= 16; ++c) {
    for (int r = 5; r <= 9; ++r, ++n) {
      Objekt& f = Known(*anna, c, r, static_cast<std::int16_t>(n % 19 - 1));  // -1 .. 17
      if (n % 3 == 0) Put(f, {"Krieger", "Truppe"}, {.Typ = 2, .Besitz = 2});
    }
  }
  const FieldRange range = KnownFields(anna->spielfeld, pages::kMargin);
  const std::string picture = pages::SvgMapPicture(anna->spielfeld, range);
  const auto page = TerrainColours(pages::SvgMap(anna->spielfeld, range));

  // Every hexagon of the picture by its corners, as the page's points name them, with its
  // colour and its place in the order of drawing.
  std::map<std::vector<double>, std::pair<std::string, std::size_t>> drawn;
  const std::regex path(R"re(<path fill="(#[0-9A-F]{6})" d="([^"]*)"/>)re");
  const std::regex hexagon(
      R"re(M(-?[0-9.]+) (-?[0-9.]+)h([0-9.]+)l([0-9.]+) ([0-9.]+)-\4 \5h-\3l-\4-\5z)re");
  for (auto it = std::sregex_iterator(picture.begin(), picture.end(), path);
       it != std::sregex_iterator(); ++it) {
    const std::string d = (*it)[2];
    std::size_t length = 0;
    for (auto h = std::sregex_iterator(d.begin(), d.end(), hexagon); h != std::sregex_iterator();
         ++h) {
      const double x = std::stod((*h)[1]);
      const double y = std::stod((*h)[2]);
      const double w = std::stod((*h)[3]);
      const double a = std::stod((*h)[4]);
      const double v = std::stod((*h)[5]);
      const std::vector<double> corners = {x,     y,         x + w, y,         x + w + a, y + v,
                                           x + w, y + 2 * v, x,     y + 2 * v, x - a,     y + v};
      EXPECT_TRUE(drawn.emplace(corners, std::pair{(*it)[1], drawn.size()}).second) << d;
      length += static_cast<std::size_t>(h->length());
    }
    EXPECT_EQ(length, d.size()) << d;  // nothing but hexagons
  }
  const auto numbers = [](const std::string& points) {
    std::vector<double> values;
    const std::regex number("-?[0-9.]+");
    for (auto at = std::sregex_iterator(points.begin(), points.end(), number);
         at != std::sregex_iterator(); ++at) {
      values.push_back(std::stod(at->str()));
    }
    return values;
  };
  std::size_t lastFrame = 0;
  std::size_t firstFill = drawn.size();
  for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
    for (int r = range.firstRow; r <= range.lastRow; ++r) {
      const std::string pos =
          PositionLabel(static_cast<std::int16_t>(c), static_cast<std::int16_t>(r));
      const int left = c * 14;
      const int top = r * 14 + (c % 2 == 0 ? 7 : 0);
      const auto outer = drawn.find(numbers(pages::HexPoints(left, top, 0)));
      const auto inner = drawn.find(numbers(pages::HexPoints(left, top, 2)));
      const std::string frame = outer == drawn.end() ? "#000000" : outer->second.first;
      EXPECT_EQ(frame, page.at(pos).first) << pos;
      EXPECT_EQ(inner == drawn.end() ? frame : inner->second.first, page.at(pos).second) << pos;
      if (outer != drawn.end()) lastFrame = std::max(lastFrame, outer->second.second);
      if (inner != drawn.end()) firstFill = std::min(firstFill, inner->second.second);
    }
  }
  EXPECT_LT(lastFrame, firstFill);
  for (const std::string_view part : {"<text", "data-pos", "<script", "<g", "<polygon"}) {
    EXPECT_EQ(picture.find(part), std::string::npos) << part;
  }

  // A crop smaller than 200 pixels is drawn at the page's size; the whole world fits 200 wide.
  const std::regex size(
      R"re(viewBox="[-0-9.]+ [-0-9.]+ ([0-9.]+) ([0-9.]+)" width="([0-9.]+)" height="([0-9.]+)")re");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(picture, m, size)) << picture.substr(0, 200);
  EXPECT_EQ(m[1], m[3]);
  EXPECT_EQ(m[2], m[4]);
  const std::string whole = pages::SvgMapPicture(anna->spielfeld, FieldRange{});
  ASSERT_TRUE(std::regex_search(whole, m, size));
  EXPECT_EQ(m[1], "607");
  EXPECT_EQ(m[3], "200");
  EXPECT_LE(std::stod(m[4]), 200);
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
  EXPECT_EQ(svg.find("<rect x=\"172\" y=\"121\""), std::string::npos);  // no troop box

  const std::string page = pages::RealmPage(world, *anna, {2026, 12, 24});
  for (const std::string_view secret : {"Geheimtrupp", "517", "Tarnung"}) {
    EXPECT_EQ(page.find(secret), std::string::npos) << secret;
  }
}

// The contents of a field by kind, in the order the kinds are first met: the first three of a
// kind named, the others counted with their counts summed; a camouflage is no kind of its own
// and a camouflaged troop counts as what it looks like; the money's label spelled right.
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
  Put(f, {"Geld", "Tragbar"}, {.Anzahl = 77, .Wert = 1, .Besitz = 1, .Name = "Kasse"});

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
                {"Dorf", {{"40", "Weiler", "Ostmark"}, {"7", "Hof", "herrenlos"}}, "0", "0"},
                {"Goldmünzen", {{"77", "Kasse", "Nordmark"}}, "0", "0"}}));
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
  EXPECT_EQ(scripts, 3u);
  EXPECT_EQ(pages::Escaped("a<b>&\"'"), "a&lt;b&gt;&amp;&quot;&#39;");
}

// The section of what is new on a page: its entries, each with its links taken back to their
// positions, and the positions the links lead to, in order.
struct Section {
  std::vector<std::string> entries;
  std::vector<std::string> links;
};

Section NewsOf(const std::string& page) {
  Section section;
  const std::size_t from = page.find("<section id=\"neuigkeiten\">");
  if (from == std::string::npos) return section;
  const std::string part = page.substr(from, page.find("</section>", from) - from);
  const std::regex entry(R"(<li>(.*?)</li>)");
  const std::regex link(R"re(<a href="#([A-Z]+[0-9]+)">([A-Z]+[0-9]+)</a>)re");
  for (auto it = std::sregex_iterator(part.begin(), part.end(), entry);
       it != std::sregex_iterator(); ++it) {
    const std::string html = (*it)[1];
    for (auto l = std::sregex_iterator(html.begin(), html.end(), link); l != std::sregex_iterator();
         ++l) {
      EXPECT_EQ((*l)[1], (*l)[2]) << html;
      section.links.push_back((*l)[1]);
    }
    section.entries.push_back(std::regex_replace(html, link, "$2"));
  }
  return section;
}

// The positions of the fields marked on one layer of a page's map, and how many rings mark.
std::set<std::string> Marked(const std::string& page, const std::string& layer) {
  const std::size_t from = page.find("<g id=\"ebene-" + layer + "\"");
  const std::string part = page.substr(from, page.find("</g>\n</g>", from) - from);
  const std::regex field(R"re(<g class="feld neu" data-pos="([A-Z]+[0-9]+)">)re");
  std::set<std::string> marked;
  for (auto it = std::sregex_iterator(part.begin(), part.end(), field);
       it != std::sregex_iterator(); ++it) {
    marked.insert((*it)[1]);
  }
  return marked;
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

// Nordmark's map of turn 1, kept by closing the turn: B4 unknown, C4 Heide with its Wache and
// a Spion, water on D4 with a Kogge and on D5, and on E4 a troop of Ostmark under the look of
// the village Weiler. Its map holds the store Geheimlager on K10, a field it does not know; the
// Master holds Fernburg on G4, which Nordmark has not been shown.
class NewsOfTheTurn : public Pages {
 protected:
  void SetUp() override {
    Pages::SetUp();
    Objekt& c4 = Known(*anna, 3, 4, 2, 1);
    c4.Name = "Heide";
    Put(c4, {"Krieger", "Truppe"}, {.Typ = 2, .Anzahl = 100, .Besitz = 1, .Name = "Wache"});
    Put(c4, {"Person", "Spion"}, {.Typ = 9, .Anzahl = 1, .Besitz = 1, .Name = "Spion"});
    Put(Known(*anna, 4, 4, 1), {"Schiffe", "Truppe"},
        {.Typ = 4, .Anzahl = 3, .Besitz = 1, .Name = "Kogge"});
    Known(*anna, 4, 5, 1);
    Objekt& troop = Put(Known(*anna, 5, 4, 2), {"Reiter", "Truppe"},
                        {.Typ = 3, .Anzahl = 500, .Besitz = 2, .Name = "Schar"});
    Put(troop, {"Tarnung", "Gebäude"_cp}, {.Typ = 3, .Anzahl = 40, .Name = "Weiler"});
    Put(*anna->spielfeld.at(11, 10), {"Lager", "Gebäude"_cp},
        {.Typ = 1, .Anzahl = 5, .Name = "Geheimlager"});
    test::MasterFeld(7, 4).Typ = 2;
    Put(test::MasterFeld(7, 4), {"Burg", "Gebäude"_cp}, {.Typ = 4, .Name = "Fernburg"});
    ASSERT_TRUE(SaveMap(world, kMasterBase, world.Master).ok());
    ASSERT_TRUE(SavePlayers(world).ok());
    ASSERT_TRUE(SaveMap(world, "Nordmark", anna->spielfeld).ok());
    const TurnClosed closed = CloseTurn();
    ASSERT_TRUE(closed.result.ok());
    turn = closed.turn;
  }
  std::string pageNow() {
    const ChangesSince since = ChangesSinceTurn(world, turn, anna);
    EXPECT_TRUE(since.result.ok());
    const pages::NewsOfTurn news{turn.number, "", since.changes};
    return pages::RealmPage(world, *anna, {2026, 12, 24},
                            PlayerReportFacts(world, *anna, OthersBuildings::AsTheyLook), news);
  }
  const test::ScratchDirectory dir{"news"};
  KeptTurn turn;
};

// Against the turn's map: B4 shown for the first time with its tower, the Wache grown, the
// Spion gone, the Kogge moved from D4 to D5, the village's look grown; what the camouflage
// hides (renamed, grown) and what stands on a field Nordmark does not know is never told,
// and nothing of the Master. Every entry begins with its field's position as a link, a move
// links the other field too, names are escaped; exactly the changed fields are marked, in
// both layers, each by two rings.
TEST_F(NewsOfTheTurn, TellsTheChangesOnTheRealmsOwnMapAsItSeesThem) {
  Objekt& b4 = Known(*anna, 2, 4, 6);
  b4.Name = "Hochmoor";
  Put(b4, {"Turm", "Gebäude"_cp}, {.Typ = 2, .Besitz = 1, .Name = "<i>Turm"});
  Objekt& c4 = *anna->spielfeld.at(3, 4);
  c4.Inhalt->Anzahl = 150;
  Objekt& spion = *c4.Inhalt->next;
  RemoveChild(c4, spion);
  FreeSubtree(spion);
  Objekt& kogge = *anna->spielfeld.at(4, 4)->Inhalt;
  RemoveChild(*anna->spielfeld.at(4, 4), kogge);
  AddChild(*anna->spielfeld.at(4, 5), kogge);
  SetSubtreePos(&kogge, 4, 5);
  Objekt& troop = *anna->spielfeld.at(5, 4)->Inhalt;
  troop.Name = "Horde";
  troop.Anzahl = 900;
  troop.Inhalt->Anzahl = 60;
  Objekt& k10 = *anna->spielfeld.at(11, 10);
  k10.Inhalt->Anzahl = 6;
  Put(k10, {"Person", "Spion"}, {.Typ = 9, .Anzahl = 1, .Besitz = 2, .Name = "Geheimbote"});
  test::MasterFeld(7, 4).Inhalt->Name = "Fernfeste";

  const std::string page = pageNow();
  const Section news = NewsOf(page);
  EXPECT_EQ(news.entries, (std::vector<std::string>{
                              "B4 neu auf der Karte: Hochland (Name Hochmoor)",
                              "B4 neu: &lt;i&gt;Turm",
                              "C4 Wache: Anzahl 100 → 150",
                              "C4 weg: Spion",
                              "D4 Kogge nach D5",
                              "D5 Kogge von D4",
                              "E4 Weiler: Anzahl 40 → 60",
                          }));
  EXPECT_EQ(news.links,
            (std::vector<std::string>{"B4", "B4", "C4", "C4", "D4", "D5", "D5", "D4", "E4"}));
  for (const std::string_view unseen :
       {"Schar", "Horde", "900", "Geheimlager", "Geheimbote", "Fernburg", "Fernfeste", "<i>"}) {
    EXPECT_EQ(page.find(unseen), std::string::npos) << unseen;
  }
  const std::set<std::string> changed = {"B4", "C4", "D4", "D5", "E4"};
  EXPECT_EQ(Marked(page, "gelaende"), changed);
  EXPECT_EQ(Marked(page, "politisch"), changed);
  EXPECT_EQ(Count(page, "class=\"feld neu\""), 2 * changed.size());
  EXPECT_EQ(Count(page, "<polygon class=\"marke\""), 2 * changed.size());
  // The section stands between the header and the map.
  EXPECT_LT(page.find("</header>"), page.find("<section id=\"neuigkeiten\">"));
  EXPECT_LT(page.find("<section id=\"neuigkeiten\">"), page.find("<section id=\"kartenteil\">"));
}

// Nothing changed on the realm's map (only on the Master and on a field it does not know): the
// section says so and no field is marked. Without a closed turn the page is the page it was,
// byte for byte; a turn whose map could not be read is said in words, nothing marked.
TEST_F(NewsOfTheTurn, NothingNewNoTurnOrAnUnreadableTurn) {
  test::MasterFeld(7, 4).Inhalt->Anzahl = 999;
  anna->spielfeld.at(11, 10)->Inhalt->Name = "Geheimversteck";
  const std::string page = pageNow();
  const std::size_t from = page.find("<section id=\"neuigkeiten\">");
  ASSERT_NE(from, std::string::npos);
  EXPECT_EQ(page.substr(from, page.find("</section>", from) + 11 - from),
            "<section id=\"neuigkeiten\">\n<h2>Nichts Neues seit Zug 1</h2>\n</section>\n");
  EXPECT_EQ(Count(page, "neu\""), 0u);
  EXPECT_EQ(Count(page, "class=\"marke\""), 0u);

  const ReportFacts facts = PlayerReportFacts(world, *anna, OthersBuildings::AsTheyLook);
  const std::string before = pages::RealmPage(world, *anna, {2026, 12, 24}, facts);
  EXPECT_EQ(pages::RealmPage(world, *anna, {2026, 12, 24}, facts, {}), before);
  EXPECT_EQ(before.find("neuigkeiten"), std::string::npos);

  pages::NewsOfTurn unreadable{3, "Karte Nordmark.dat ist beschädigt: <kurz>", {}};
  unreadable.changes.fields.push_back({3, 4, {{"Name", "a", "b"}}, {}});
  const std::string said = pages::RealmPage(world, *anna, {2026, 12, 24}, facts, unreadable);
  EXPECT_NE(said.find("<h2>Neu seit Zug 3</h2>\n<p>Was seit Zug 3 neu ist, fehlt hier: die Karte "
                      "des Reichs aus Zug 3 ist nicht lesbar (Karte Nordmark.dat ist beschädigt: "
                      "&lt;kurz&gt;).</p>"),
            std::string::npos);
  EXPECT_TRUE(NewsOf(said).entries.empty());
  EXPECT_EQ(Count(said, "class=\"marke\""), 0u);
}

// Names the Objekt and all below it "Nm" and the next six digits of the count.
void Rename(Objekt& objekt, int& n) {
  std::array<char, 16> name{};
  std::snprintf(name.data(), name.size(), "Nm%06d", n++);
  objekt.Name = std::string(name.data());
  for (Objekt* node = objekt.Inhalt; node != nullptr; node = node->next) Rename(*node, n);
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
    const std::string page =
        pages::RealmPage(world, *s, {2026, 12, 24},
                         PlayerReportFacts(world, *s, OthersBuildings::AsTheyLook, reports));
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

// A realm's section when the turn's map knew nothing (the realm had been shown nothing then):
// everything its map shows is new, and the section names nothing but what its own map shows,
// as it looks, never what a camouflage hides.
TEST_F(LivedInGame, ARealmsNewsNameOnlyWhatItsOwnMapShows) {
  Spielfeld before;
  NewSpielfeld(world, before);
  std::size_t camouflaged = 0;
  for (const Spieler* s = world.SpielerList; s != nullptr; s = s->next) {
    std::set<std::string> looks;
    std::set<std::string> hidden;
    for (const Objekt* feld : s->spielfeld.cells) {
      looks.insert(Appearance(*feld).Name.str());
      WalkList(feld->Inhalt, [&](const Objekt& o, std::size_t /*level*/) {
        looks.insert(Appearance(o).Name.str());
        if (&Appearance(o) != &o) hidden.insert(o.Name.str());
        return true;
      });
    }
    for (const std::string& look : looks) hidden.erase(look);
    camouflaged += hidden.size();
    const Ownership own = OwnershipOf(world, s->Reich.view());
    const pages::NewsOfTurn news{1, "", CompareMaps(world, before, s->spielfeld, &own)};
    const std::string section = pages::NewsSection(news);
    std::vector<std::string> unseen;
    for (const std::string& name : NamesOn(section)) {
      if (looks.count(name) == 0 || hidden.count(name) != 0) unseen.push_back(name);
    }
    EXPECT_TRUE(unseen.empty()) << s->Reich.str() << ": " << unseen.size() << " names, first "
                                << unseen.front();
    EXPECT_GT(NamesOn(section).size(), 36u) << s->Reich.str();
  }
  EXPECT_GT(camouflaged, 100u);
  ReleaseFields(before);
}

// On crowded fields, a troop with each kind of building in columns of either parity, the box
// of the position label (as wide as 0.8 of its font size a character, from a whole font size
// above its baseline to 0.3 below) lies outside the box of every symbol of the map, strokes
// included; the label's font size is the page's.
TEST_F(Pages, ThePositionLabelLiesClearOfEverySymbol) {
  for (int typ = 1; typ <= 4; ++typ) {
    for (const int c : {14 + typ, 24 + typ}) {
      Objekt& f = Known(*anna, c, 10, 2, 1);
      Put(f, {"Krieger", "Truppe"}, {.Typ = 2, .Anzahl = 1200, .Besitz = 1});
      Put(f, {"Burg", "Gebäude"_cp}, {.Typ = static_cast<std::int16_t>(typ), .Besitz = 1});
    }
  }
  Known(*anna, 17, 10, 2, 1);  // Q10 as the demo game has it: a ruler, warriors, the capital
  Put(*anna->spielfeld.at(17, 10), {"Herrsche", "Person", "Truppe"}, {.Typ = 1, .Besitz = 1});
  const FieldRange range = KnownFields(anna->spielfeld, 1);
  const std::string svg = pages::SvgMap(anna->spielfeld, range);
  std::smatch m;
  const std::string style = pages::PageHead("");
  ASSERT_TRUE(
      std::regex_search(style, m, std::regex(R"(#karte text\{[^}]*font-size:([0-9.]+)px)")));
  const double size = std::stod(m[1]);
  EXPECT_GE(size, 3.2);

  struct Box {
    double left, top, right, bottom;
  };
  std::vector<Box> symbols;
  const std::size_t from = svg.find("<g id=\"symbole\"");
  const std::string part = svg.substr(from, svg.find("</g>", from) - from);
  const std::regex rect(
      R"re(<rect x="([0-9.]+)" y="([0-9.]+)" width="([0-9.]+)" height="([0-9.]+)"[^>]*?(?:stroke-width="([0-9.]+)")?/>)re");
  for (auto it = std::sregex_iterator(part.begin(), part.end(), rect); it != std::sregex_iterator();
       ++it) {
    const double half = (*it)[5].matched ? std::stod((*it)[5]) / 2 : 0;
    const double x = std::stod((*it)[1]);
    const double y = std::stod((*it)[2]);
    symbols.push_back(
        {x - half, y - half, x + std::stod((*it)[3]) + half, y + std::stod((*it)[4]) + half});
  }
  const std::regex circle(
      R"re(<circle cx="([0-9.]+)" cy="([0-9.]+)" r="([0-9.]+)"[^>]*stroke-width="([0-9.]+)"/>)re");
  for (auto it = std::sregex_iterator(part.begin(), part.end(), circle);
       it != std::sregex_iterator(); ++it) {
    const double r = std::stod((*it)[3]) + std::stod((*it)[4]) / 2;
    const double x = std::stod((*it)[1]);
    const double y = std::stod((*it)[2]);
    symbols.push_back({x - r, y - r, x + r, y + r});
  }
  EXPECT_EQ(symbols.size(), 8u * 2u + 1u);  // a box and a building on each, the ruler's box

  const std::regex label(
      R"re(<text x="([0-9.]+)" y="([0-9.]+)" class="[ws]{2}">([A-Z]+[0-9]+)</text>)re");
  std::size_t labels = 0;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), label); it != std::sregex_iterator();
       ++it, ++labels) {
    const double x = std::stod((*it)[1]);
    const double y = std::stod((*it)[2]);
    const double half = 0.4 * size * static_cast<double>((*it)[3].length());
    const Box box{x - half, y - size, x + half, y + 0.3 * size};
    for (const Box& s : symbols) {
      const bool apart =
          box.right <= s.left || s.right <= box.left || box.bottom <= s.top || s.bottom <= box.top;
      EXPECT_TRUE(apart) << (*it)[3] << " unter dem Symbol bei " << s.left << "," << s.top;
    }
  }
  // One label a field, for both views.
  EXPECT_EQ(labels, static_cast<std::size_t>((range.lastColumn - range.firstColumn + 1) *
                                             (range.lastRow - range.firstRow + 1)));
}

// The evaluation's tables tell what the report tells, as the page words it: the treasury in
// Goldmünzen, the cards, the realm's fields by position with their name or else their terrain
// and a total, the buildings on them (another realm's camouflaged one as it looks, one whose
// camouflage is no building not at all), the troops by field with what they hold one level
// further in (another realm's field without a name by its position alone); nothing of another
// realm's own troops, and the ship's value letters explained.
TEST_F(Pages, TheEvaluationsTablesTellWhatTheReportTells) {
  Objekt& alt = test::MasterFeld(5, 5);
  alt.Name = "Alte Kunde";
  alt.Typ = 2;
  alt.Besitz = 1;
  alt.Anzahl = 2000;
  Objekt& hoch = test::MasterFeld(5, 6);
  hoch.Name = "unbenannt";
  hoch.Typ = 6;
  hoch.Besitz = 1;
  hoch.Anzahl = 1600;
  Objekt& wald = test::MasterFeld(12, 3);
  wald.Typ = 3;
  wald.Besitz = 1;
  wald.Anzahl = 990;
  test::MasterFeld(6, 6).Besitz = 2;  // Ostmark's
  test::MasterFeld(6, 6).Typ = 2;

  Put(alt, {"Hauptsta", "Gebäude"_cp}, {.Typ = 1, .Anzahl = 8000, .Besitz = 1, .Name = "Nordburg"});
  Objekt& burg =
      Put(hoch, {"Burg", "Gebäude"_cp}, {.Typ = 4, .Anzahl = 700, .Besitz = 2, .Name = "Trutz"});
  Put(burg, {"Tarnung", "Gebäude"_cp}, {.Typ = 3, .Anzahl = 40, .Name = "Weiler"});
  Objekt& lager = Put(hoch, {"Stadt", "Gebäude"_cp},
                      {.Typ = 2, .Anzahl = 300, .Besitz = 2, .Name = "Versteck"});
  Put(lager, {"Tarnung", "Truppe"}, {.Typ = 2, .Anzahl = 5, .Name = "Bauern"});
  Put(wald, {"Stadt", "Gebäude"_cp}, {.Typ = 2, .Anzahl = 555, .Besitz = 2, .Name = "Ostburg"});

  Objekt& heer = Put(alt, {"Krieger", "Truppe"},
                     {.Typ = 2, .Anzahl = 1200, .Wert = 3, .Besitz = 1, .Name = "Haufen"});
  Put(heer, {"Heerführ", "Person", "Truppe"}, {.Typ = 9, .Besitz = 1, .Name = "Fritz"});
  Put(heer, {"Geld", "Tragbar"}, {.Anzahl = 700, .Wert = 1, .Besitz = 1});
  Put(heer, {"Körbe"_cp, "Handkart", "Tragbar"}, {.Typ = 1, .Anzahl = 2, .Besitz = 1});
  Put(alt, {"Krieger", "Truppe"}, {.Typ = 2, .Anzahl = 517, .Besitz = 2, .Name = "Geheimtrupp"});
  Put(test::MasterFeld(6, 6), {"Schiffe", "Truppe"},
      {.Typ = 4, .Anzahl = 4, .Wert = 345, .Besitz = 1, .Name = "Flotte"});
  Put(test::MasterFeld(6, 6), {"Archeolo", "Person", "Truppe"},
      {.Typ = 13, .Anzahl = 1, .Besitz = 1});

  const std::string page = pages::RealmPage(world, *anna, {2026, 12, 24});
  EXPECT_NE(page.find("<h2>Auswertung für Nordmark</h2>"), std::string::npos);
  std::vector<std::string> captions;
  const std::regex caption("<caption>([^<]*)</caption>");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), caption);
       it != std::sregex_iterator(); ++it) {
    captions.push_back((*it)[1]);
  }
  EXPECT_EQ(captions,
            (std::vector<std::string>{"Reichsschatz", "Du besitzt folgende Handelskarten",
                                      "Dein Reich besteht aus folgenden Feldern",
                                      "Gebäude auf deinen Feldern", "Du hast folgende Truppen"}));
  EXPECT_EQ(Rows(page, "auswertung-schatz"), (std::vector<std::string>{"Goldmünzen | 700"}));
  EXPECT_EQ(Rows(page, "auswertung-karten"), (std::vector<std::string>{"Körbe | 2"}));
  EXPECT_EQ(
      Rows(page, "auswertung-felder"),
      (std::vector<std::string>{
          "E5 | Alte Kunde | Tiefland | 2000 | 100", "E6 | Hochland | Hochland | 1600 | 80",
          "L3 | Tiefland-Wald | Tiefland-Wald | 990 | 49", "= Zusammen: 3 Felder | 4590 | 229"}));
  EXPECT_EQ(Rows(page, "auswertung-gebaeude"),
            (std::vector<std::string>{"E5 | Nordburg | Hauptstadt | Nordmark | 8000 | 800",
                                      "E6 | Weiler | Dorf | herrenlos | 40 | 4",
                                      "L3 | Ostburg | Stadt | Ostmark | 555 | 55",
                                      "= Zusammen: 3 Gebäude | 8595 | 859"}));
  EXPECT_EQ(Rows(page, "auswertung-truppen"),
            (std::vector<std::string>{
                "E5 Alte Kunde", "Haufen | 1200 | Krieger | 3", "Fritz | 0 | Heerführer | ",
                "Goldmünzen | 700 | Goldmünzen | 1", "Ocker | 2 | Ocker | 0", "F6",
                "Flotte | 4 | Schiffe | B:3 K:4 Z:5", "Archäologe | 1 | Archäologe | "}));
  // A position taps its field; it sorts by column and row, a ship by its value, a person last.
  EXPECT_NE(page.find("<td data-wert=\"1203\"><a href=\"#L3\">L3</a></td>"), std::string::npos);
  EXPECT_NE(page.find("<td><span class=\"ohne-name\">Hochland</span></td>"), std::string::npos);
  EXPECT_NE(page.find("<tr data-stufe=\"2\"><td>Fritz</td>"), std::string::npos);
  EXPECT_NE(page.find("data-wert=\"345\">B:3 K:4 Z:5</td>"), std::string::npos);
  EXPECT_NE(page.find("<th scope=\"rowgroup\" colspan=\"4\"><a href=\"#F6\">F6</a>"),
            std::string::npos);
  for (const std::string_view unseen :
       {"Geheimtrupp", ">517<", "Trutz", "Versteck", "Bauern", "Goldmuenzen", "Archeologe",
        "Auswertung fuer", "besitz "}) {
    EXPECT_EQ(page.find(unseen), std::string::npos) << unseen;
  }
  const std::size_t note = page.find("B die Hunderter, K die Zehner, Z die Einer");
  EXPECT_GT(note, page.find("id=\"auswertung-truppen\""));
  EXPECT_EQ(page.find("B die Hunderter", note + 1), std::string::npos);

  // A realm without anything says so in every table.
  const std::string empty =
      pages::RealmPage(world, test::AddPlayer("Cora", "Suedmark"), {2026, 12, 24});
  EXPECT_EQ(Rows(empty, "auswertung-karten"), std::vector<std::string>{"keine"});
  EXPECT_EQ(Rows(empty, "auswertung-felder"),
            (std::vector<std::string>{"keine", "= Zusammen: 0 Felder | 0 | 0"}));
  EXPECT_EQ(Rows(empty, "auswertung-truppen"), std::vector<std::string>{"keine"});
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

// The index says in words why a realm has no page, one sentence for every reason a realm's
// name cannot name a file and for every way its map file fails to load; no error number.
TEST(IndexPage, WhyARealmHasNoPageIsSaidInWords) {
  const auto realm = [](RealmFault fault, std::string_view name, char character = 0,
                        std::string_view other = "") {
    StorageResult r;
    r.problem = FileProblem::BadRealm;
    r.realmName = std::string(name);
    r.realm = {fault, std::string(other), character};
    return r;
  };
  const auto map = [](FileProblem problem, int error) {
    StorageResult r = Problem(problem, error, 17);
    r.file = "Ostmark.dat";
    return r;
  };
  StorageResult store = map(FileProblem::OutOfStore, 0);
  store.storeMib = 64;
  const struct {
    StorageResult refused;
    std::string_view said;
  } cases[] = {
      {realm(RealmFault::Empty, ""), R"(Reich "" taugt nicht als Dateiname: es hat keinen Namen)"},
      {realm(RealmFault::BadCharacter, "Nord/Süd"_cp, '/'),
       R"(Reich "Nord/Süd" taugt nicht als Dateiname: das Zeichen „/“ darf in keinem Dateinamen stehen)"},
      {realm(RealmFault::Dropped, "Au"_cp, '\x84'),
       R"(Reich "Au" taugt nicht als Dateiname: das Zeichen „ä“ kann ein Reich nicht haben)"},
      {realm(RealmFault::BadEnd, "Ende."),
       R"(Reich "Ende." taugt nicht als Dateiname: ein Leerzeichen oder Punkt am Ende fiele im Dateinamen weg)"},
      {realm(RealmFault::DeviceName, "Con"),
       R"(Reich "Con" taugt nicht als Dateiname: so heißt ein Gerät des Systems)"},
      {realm(RealmFault::GameFile, "qamobjek", 0, "QAMObjek.dat"),
       R"(Reich "qamobjek" taugt nicht als Dateiname: seine Dateien hießen wie QAMObjek.dat des Spiels)"},
      {realm(RealmFault::OtherRealm, "südmark"_cp, 0, "Südmark"_cp),
       R"(Reich "südmark" taugt nicht als Dateiname: seine Dateien hießen wie die des Reichs Südmark)"},
      {map(FileProblem::Failed, kFileNotFound), "noch keine Karte: im Kopiermodus aufdecken"},
      {map(FileProblem::Failed, kAccessDenied), "Karte Ostmark.dat darf nicht gelesen werden"},
      {map(FileProblem::Failed, kReadError),
       "Karte Ostmark.dat ist nicht lesbar: der Datenträger gibt sie nicht her"},
      {map(FileProblem::Failed, 23), "Karte Ostmark.dat ist nicht lesbar"},
      {map(FileProblem::EndsEarly, kReadError),
       "Karte Ostmark.dat ist beschädigt: sie endet mitten in einem Objekt"},
      {map(FileProblem::Damaged, kReadError),
       "Karte Ostmark.dat ist beschädigt: ein Text ist länger, als sein Feld fasst"},
      {map(FileProblem::TooDeep, kReadError),
       "Karte Ostmark.dat ist beschädigt: Objekte stecken tiefer ineinander als in jeder Welt"},
      {map(FileProblem::TooLong, kReadError),
       "Karte Ostmark.dat ist beschädigt: sie ist länger als jedes Spiel"},
      {map(FileProblem::NotAFile, kAccessDenied), "Karte Ostmark.dat ist keine Datei"},
      {store,
       "Karte Ostmark.dat ist zu groß für den Objektspeicher: SPIELLEITER_STORE_MIB erhöhen"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pages::WhyNoPage(c.refused), c.said);
  }
}

// A realm with a page is its link with the picture of its map; one without says why; each
// links its text copy; every name is escaped and every link a file name of its own.
TEST(IndexPage, EveryRealmWithItsPlayerPageTextCopyOrWhyNot) {
  const std::string index = pages::IndexPage({{.reich = "Südmark",
                                               .player = "Carla",
                                               .file = "Südmark.html",
                                               .why = "",
                                               .text = "Südmark.txt",
                                               .picture = "<svg class=\"kartenbild\"></svg>\n"},
                                              {.reich = "<Ost>",
                                               .player = "B&rt",
                                               .file = "",
                                               .why = "noch keine Karte",
                                               .text = "<Ost>.txt",
                                               .picture = ""},
                                              {.reich = "Leer",
                                               .player = "Eva",
                                               .file = "",
                                               .why = "Reich \"Leer\" taugt nicht",
                                               .text = "",
                                               .picture = ""}},
                                             false, {2026, 12, 24});
  const std::size_t from = index.find("<ul id=\"reiche\">");
  EXPECT_EQ(
      index.substr(from, index.find("</ul>", from) - from),
      "<ul id=\"reiche\">\n"
      "<li><p><a href=\"S%C3%BCdmark.html\">Südmark</a> (Carla) · Text: <a "
      "href=\"S%C3%BCdmark.txt\">Südmark.txt</a></p>\n<svg class=\"kartenbild\"></svg>\n</li>\n"
      "<li><p>&lt;Ost&gt; (B&amp;rt) · Text: <a href=\"%3COst%3E.txt\">&lt;Ost&gt;.txt</a></p>\n"
      "<p>Keine Seite – noch keine Karte</p></li>\n"
      "<li><p>Leer (Eva)</p>\n<p>Keine Seite – Reich &quot;Leer&quot; taugt nicht</p></li>\n");
  EXPECT_NE(index.find("Stand: 24.12.2026"), std::string::npos);
  EXPECT_EQ(index.find("Statisti.html"), std::string::npos);
}

}  // namespace
}  // namespace sl
