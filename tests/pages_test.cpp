// Tests of the pages: the map's colours against the workbench's own drawing, the index's small
// picture against the map, camouflage and what else a realm must not see, escaping, the date,
// the statistics table against the statistics lines, and the index's words for a realm without
// a page.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <regex>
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
#include "reports/statistics.h"
#include "reports/tallies.h"
#include "screen/hexmap.h"
#include "screen/panel.h"
#include "support/world_builder.h"

namespace sl {
namespace {

World& world = test::TestWorld();
using test::Put;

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

// The frame and the fill of every field of the page's terrain layer, by position.
std::map<std::string, std::pair<std::string, std::string>> TerrainColours(const std::string& svg) {
  const std::regex field(
      R"re(<g class="feld" data-pos="([A-Z]+[0-9]+)"><polygon points="[^"]*" fill="(#[0-9A-F]{6})"/><polygon class="fuellung" points="[^"]*" fill="(#[0-9A-F]{6})")re");
  std::map<std::string, std::pair<std::string, std::string>> colours;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), field); it != std::sregex_iterator();
       ++it) {
    colours[(*it)[1]] = {(*it)[2], (*it)[3]};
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
  const nlohmann::ordered_json facts = pages::FieldFacts(world, anna->spielfeld, range);
  EXPECT_EQ(facts["L8"]["inhalt"],
            nlohmann::ordered_json::parse(
                R"([{"typ":"Dorf","anzahl":40,"name":"Weiler","besitz":"herrenlos"}])"));
  EXPECT_EQ(facts["M8"]["terrain"], "Wasser");
  EXPECT_EQ(facts["M8"]["name"], "Meer");
  EXPECT_EQ(facts["M8"]["inhalt"], nlohmann::ordered_json::array());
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

// A realm's page holds its own map only: the crop of what it knows plus one field, the names
// its map gives, nothing the Master or another realm's map holds.
TEST_F(Pages, ARealmsPageShowsItsOwnMapOnly) {
  Known(*anna, 5, 5, 2).Name = "Alte Kunde";
  Known(*anna, 6, 6, 3);
  test::MasterFeld(5, 5).Name = "Neue Kunde";
  Put(test::MasterFeld(5, 5), {"Burg", "Gebäude"_cp}, {.Typ = 4, .Besitz = 2, .Name = "Festung"});
  Known(*bert, 30, 20, 2).Name = "Ostland";

  const std::string page = pages::RealmPage(world, *anna, {2026, 12, 24});
  const nlohmann::ordered_json facts =
      pages::FieldFacts(world, anna->spielfeld, KnownFields(anna->spielfeld, pages::kMargin));
  std::vector<std::string> positions;
  for (const auto& [pos, fact] : facts.items()) positions.push_back(pos);
  EXPECT_EQ(positions, (std::vector<std::string>{"D4", "D5", "D6", "D7", "E4", "E5", "E6", "E7",
                                                 "F4", "F5", "F6", "F7", "G4", "G5", "G6", "G7"}));
  EXPECT_EQ(facts["E5"]["name"], "Alte Kunde");
  for (const std::string_view unseen : {"Neue Kunde", "Festung", "Ostland", "DD20"}) {
    EXPECT_EQ(page.find(unseen), std::string::npos) << unseen;
  }
}

// Names that look like markup are written as text, in the elements and in the JSON of the
// script; the title says realm, player and date.
TEST_F(Pages, EveryTextIsEscaped) {
  anna->Name = "<b>&\"Anna'";
  Known(*anna, 5, 5, 2, 1).Name = "</script><i>";
  const std::string page = pages::RealmPage(world, *anna, {2026, 2, 3});
  EXPECT_NE(page.find("Spieler: &lt;b&gt;&amp;&quot;Anna&#39; · Stand: 03.02.2026"),
            std::string::npos);
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_EQ(page.find("<i>"), std::string::npos);
  EXPECT_NE(page.find(R"("name":"\u003c/script\u003e\u003ci\u003e")"), std::string::npos);
  std::size_t scripts = 0;
  for (std::size_t at = page.find("<script"); at != std::string::npos;
       at = page.find("<script", at + 1)) {
    ++scripts;
  }
  EXPECT_EQ(scripts, 2u);
  EXPECT_EQ(pages::Escaped("a<b>&\"'"), "a&lt;b&gt;&amp;&quot;&#39;");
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
