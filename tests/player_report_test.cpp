// Tests of the player report: the heading lines and the treasury, which trade cards, fields,
// buildings and troops are listed and how each line is laid out, the file with its line ends,
// and the reports of many realms from one walk.
#include "reports/player_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "modes/statistics_pages.h"
#include "platform/headless/headless.h"
#include "reports/statistics.h"
#include "reports/tallies.h"
#include "support/golden.h"
#include "support/literal_tallies.h"
#include "support/lived_in_world.h"
#include "support/system.h"
#include "support/world_builder.h"

namespace sl {
namespace {

// The world (and history) these tests build and work on.
World& world = test::TestWorld();

using test::MasterFeld;
using test::Put;
using test::TallyPlayer;

const std::string kStars(80, '*');
const std::string kCardsHeading = "Du besitz folgende Handelskarten:";
const std::string kFieldsHeader =
    "           Pos:|             Terrain|      Einwohner|  Wert in Taler";
const std::string kTroopsHeading = "Du hast folgende Truppen:";

// Names a field and gives it terrain, owner and population.
Objekt& Feld(int x, int y, std::string_view name, std::int16_t typ, std::uint8_t besitz,
             std::int16_t anzahl = 0) {
  Objekt& f = MasterFeld(x, y);
  f.Name = name;
  f.Typ = typ;
  f.Besitz = besitz;
  f.Anzahl = anzahl;
  return f;
}

class PlayerReport : public ::testing::Test {
 protected:
  void SetUp() override {
    test::FreshWorld();
    nord = &test::AddPlayer("Anna", "Nord", test::Grid::None);
    test::AddPlayer("Bert", "Sued", test::Grid::None);
  }

  std::vector<std::string> Report() const { return PlayerReportLines(world, *nord); }

  // The lines after the one equal to `after` up to the one equal to `until` (or the end).
  std::vector<std::string> Between(const std::string& after, const std::string& until) const {
    const std::vector<std::string> lines = Report();
    auto from = std::find(lines.begin(), lines.end(), after);
    EXPECT_NE(from, lines.end()) << after;
    if (from == lines.end()) return {};
    return {from + 1, std::find(from + 1, lines.end(), until)};
  }
  std::vector<std::string> Cards() const { return Between(kCardsHeading, kStars); }
  std::vector<std::string> Fields() const { return Between(kFieldsHeader, ""); }
  std::vector<std::string> Troops() const { return Between(kTroopsHeading, "\n"); }

  const Spieler* nord = nullptr;
};

TEST_F(PlayerReport, APlayerWhoOwnsNothingGetsTheHeadingsOnly) {
  Objekt& sued = Feld(1, 1, "Suedland", 2, 2, 5000);
  Put(sued, {"Dorf", "Gebäude"_cp}, {.Typ = 3, .Anzahl = 300, .Besitz = 2});
  Objekt& troop = Put(sued, {"Krieger", "Truppe"}, {.Typ = 2, .Anzahl = 10, .Besitz = 2});
  Put(troop, {"Geld", "Tragbar"}, {.Anzahl = 500, .Wert = 500, .Besitz = 2});
  Put(troop, {"Ocker", "Handkart", "Tragbar"}, {.Typ = 1, .Anzahl = 1, .Besitz = 2});

  const std::vector<std::string> expected = {
      "Auswertung fuer Nord",
      "Reichsschatz:        0",
      kCardsHeading,
      kStars,
      "Dein Reich besteht aus folgenden Feldern:",
      "",
      kFieldsHeader,
      "",
      kTroopsHeading,
  };
  EXPECT_EQ(Report(), expected);
}

TEST_F(PlayerReport, TheTreasuryIsTheMoneyTallyInAWidthOfSix) {
  const struct {
    std::initializer_list<std::int16_t> money;
    const char* line;
  } cases[] = {
      {{1234}, "Reichsschatz:     1234"},
      {{-12345}, "Reichsschatz:   -12345"},
      {{32767, 32767, 32767, 32767}, "Reichsschatz:   131068"},
      {{32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767,
        32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767,
        32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767, 32767},
       "Reichsschatz:   1015777"},  // written whole
  };
  for (const auto& c : cases) {
    SetUp();
    // The money lies in a troop of the other realm: the tally searches through every owner.
    Objekt& sued = Put(MasterFeld(9, 9), {"Reiter", "Truppe"}, {.Besitz = 2});
    for (const std::int16_t anzahl : c.money) {
      Put(sued, {"Geld", "Tragbar"}, {.Anzahl = anzahl, .Wert = 1, .Besitz = 1});
    }
    EXPECT_EQ(Report()[1], c.line);
  }
}

TEST_F(PlayerReport, TradeCardsOfThePlayerFoundThroughThePlayersObjekte) {
  Put(MasterFeld(1, 2), {"Salz", "Handkart", "Tragbar"}, {.Anzahl = -2, .Besitz = 1});
  Put(MasterFeld(1, 3), {"Tee", "Handkart", "Tragbar"}, {.Anzahl = 1, .Besitz = 2});
  Objekt& nobody = Put(MasterFeld(1, 4), {"Wahlding"}, {.Besitz = 0});
  Put(nobody, {"Wein", "Handkart", "Tragbar"}, {.Anzahl = 1, .Besitz = 1});
  Objekt& sued = Put(MasterFeld(2, 1), {"Krieger", "Truppe"}, {.Anzahl = 5, .Besitz = 2});
  Put(sued, {"Kaffee", "Handkart", "Tragbar"}, {.Anzahl = 1, .Besitz = 1});
  Put(MasterFeld(5, 5), {"Ocker", "Handkart", "Tragbar"}, {.Anzahl = 1, .Besitz = 1});
  Objekt& carrier = Put(MasterFeld(5, 5), {"Krieger", "Truppe"}, {.Anzahl = 5, .Besitz = 1});
  Objekt& card = Put(carrier, {"Baumwoll", "Handkart", "Tragbar"}, {.Anzahl = 3, .Besitz = 1});
  Put(card, {"Seide", "Handkart", "Tragbar"}, {.Anzahl = 1, .Besitz = 1});  // below a card

  EXPECT_EQ(Cards(), (std::vector<std::string>{"Salz (-2)", "Ocker (1)", "Baumwoll (3)"}));
  // The tally counts every card of the player, wherever it lies: -2 + 1 + 1 + 1 + 3 + 1.
  EXPECT_EQ(TallyPlayer(world, *nord, "Handkart"), 5);
}

TEST_F(PlayerReport, FieldsOfThePlayerWithTheBuildingsOnThemWhoeverOwnsThem) {
  Objekt& mark = Feld(1, 2, "Nordmark", 2, 1, 4000);
  Put(mark, {"Burg", "Gebäude"_cp}, {.Typ = 4, .Anzahl = 120, .Besitz = 2, .Name = "Feste"});
  Objekt& troop = Put(mark, {"Krieger", "Truppe"}, {.Anzahl = 5, .Besitz = 1});
  Put(troop, {"Dorf", "Gebäude"_cp}, {.Typ = 3, .Anzahl = 9, .Besitz = 1, .Name = "Lager"});
  Put(mark, {"Wahlding"}, {.Anzahl = 9, .Besitz = 1, .Name = "Brunnen"});
  Put(mark, {"Dorf", "Gebäude"_cp}, {.Typ = 3, .Anzahl = -59, .Besitz = 1, .Name = "Heimat"});
  Feld(2, 1, "Grossherzogtum", 258, 1, -59);  // only the low 8 bits of Typ name the terrain
  Objekt& sued = Feld(3, 3, "Suedland", 13, 2, 900);
  Put(sued, {"Stadt", "Gebäude"_cp}, {.Typ = 2, .Anzahl = 800, .Besitz = 1, .Name = "Kolonie"});

  const std::vector<std::string> expected = {
      "       Nordmark|            Tiefland|           4000|            200",
      "          Feste|                Burg|            120|             12",
      "         Heimat|                Dorf|            -59|             -5",
      " Grossherzogtum|            Tiefland|            -59|             -2",
  };
  EXPECT_EQ(Fields(), expected);
}

// Another realm's building on the player's field: the report file tells it as it is; a page
// and the text copy tell it as its camouflage shows it, and not at all when the camouflage is
// no building. The
// player's own camouflaged building is told as it is in both. Every line names the Objekt it
// tells of.
TEST_F(PlayerReport, AnotherRealmsCamouflagedBuildingIsToldAsItIsInTheFileAndAsItLooksOnAPage) {
  Objekt& mark = Feld(1, 2, "Nordmark", 2, 1, 4000);
  Objekt& fort = Put(mark, {"Burg", "Gebäude"_cp},
                     {.Typ = 4, .Anzahl = 120, .Besitz = 2, .Name = "Geheimfeste"});
  Put(fort, {"Tarnung", "Gebäude"_cp}, {.Typ = 3, .Anzahl = 30, .Name = "Weiler"});
  Objekt& hidden = Put(mark, {"Stadt", "Gebäude"_cp},
                       {.Typ = 2, .Anzahl = 800, .Besitz = 2, .Name = "Versteck"});
  Put(hidden, {"Tarnung"}, {.Typ = 0, .Name = "Wiese"});
  Objekt& own =
      Put(mark, {"Dorf", "Gebäude"_cp}, {.Typ = 3, .Anzahl = 70, .Besitz = 1, .Name = "Heimat"});
  Put(own, {"Tarnung", "Gebäude"_cp}, {.Typ = 4, .Name = "Maske"});

  const std::vector<std::string> inTheFile = {
      "       Nordmark|            Tiefland|           4000|            200",
      "    Geheimfeste|                Burg|            120|             12",
      "       Versteck|               Stadt|            800|             80",
      "         Heimat|                Dorf|             70|              7",
  };
  EXPECT_EQ(Fields(), inTheFile);

  std::vector<std::string> onAPage;
  std::vector<const Objekt*> told;
  for (const ReportLine& line : PlayerReportEntries(world, *nord, OthersBuildings::AsTheyLook)) {
    if (line.objekt == nullptr) continue;
    told.push_back(line.objekt);
    onAPage.push_back(line.text);
  }
  const std::vector<std::string> looks = {
      "       Nordmark|            Tiefland|           4000|            200",
      "         Weiler|                Dorf|             30|              3",
      "         Heimat|                Dorf|             70|              7",
  };
  EXPECT_EQ(onAPage, looks);
  EXPECT_EQ(told, (std::vector<const Objekt*>{&mark, &fort, &own}));

  // The text copy goes to the player as the page does: it tells the look too, never the name.
  const std::string copy = PlayerReportTextCopy(world, *nord);
  EXPECT_NE(copy.find("\r\n" + looks[1] + "\r\n"), std::string::npos);
  for (const std::string_view secret : {"Geheimfeste", "Versteck"}) {
    EXPECT_EQ(copy.find(secret), std::string::npos) << secret;
  }
}

TEST_F(PlayerReport, TroopsAndPortableGoodsWithWhatTheyCarry) {
  Objekt& gross = Feld(1, 1, "Grossherzogtum", 2, 1);
  Put(gross, {"Reiter", "Truppe"}, {.Typ = 3, .Anzahl = 9, .Besitz = 2, .Name = "Fremde"});
  Objekt& burg = Put(gross, {"Burg", "Gebäude"_cp}, {.Typ = 4, .Besitz = 1});
  Put(burg, {"Krieger", "Truppe"}, {.Typ = 2, .Anzahl = 9, .Besitz = 1, .Name = "Besatzung"});
  Put(gross, {"Schiffe", "Truppe"},
      {.Typ = 4, .Anzahl = 2, .Wert = 312, .Besitz = 1, .Name = "Seeadler"});

  Objekt& sued = Feld(3, 3, "Suedland", 2, 2);
  Objekt& garde = Put(sued, {"Krieger", "Truppe"},
                      {.Typ = 2, .Anzahl = 120, .Wert = 3, .Besitz = 1, .Name = "Garde"});
  Objekt& hauptmann = Put(garde, {"Heerführ"_cp, "Person", "Truppe"},
                          {.Typ = 9, .Anzahl = 1, .Wert = 5, .Besitz = 1, .Name = "Hauptmann"});
  Put(hauptmann, {"Geld", "Tragbar"}, {.Anzahl = 300, .Wert = 300, .Besitz = 1, .Name = "Sold"});
  Objekt& fremde = Put(garde, {"Reiter", "Truppe"}, {.Typ = 3, .Besitz = 2, .Name = "Fremde"});
  Put(fremde, {"Krieger", "Truppe"}, {.Typ = 2, .Besitz = 1, .Name = "Versteckt"});
  Objekt& kiste = Put(garde, {"Wahlding"}, {.Besitz = 1, .Name = "Kiste"});
  Put(kiste, {"Krieger", "Truppe"}, {.Typ = 2, .Besitz = 1, .Name = "Versteckt"});

  const std::vector<std::string> expected = {
      "            Seeadler|Grossherzo|Anz:    2|Schiffe        |Wert: B:3 K:1 Z:2",
      "               Garde|  Suedland|Anz:  120|Krieger        |Wert: 3",
      "    +      Hauptmann|  Suedland|Anz:    1|Heerf\x81hrer     |Wert: ",
      "   ++           Sold|  Suedland|Anz:  300|Goldmuenzen    |Wert: 300",
  };
  EXPECT_EQ(Troops(), expected);
}

// As deep as a load takes, on a stack that a recursion of its levels would overflow.
TEST_F(PlayerReport, TroopsAndCardsAsDeepAsALoadTakesAreFoundWithoutRecursion) {
  Objekt* inner = &Feld(1, 1, "Nordland", 2, 1);
  for (int level = 1; level < kDeepestNesting; ++level) {
    inner = &Put(*inner, {"Krieger", "Truppe"}, {.Typ = 2, .Besitz = 1});
  }
  Put(*inner, {"Salz", "Handkart", "Tragbar"}, {.Anzahl = 4, .Besitz = 1});
  std::vector<std::string> lines;
  ASSERT_TRUE(test::OnSmallStack(128 << 10, [&] { lines = Report(); }));
  const auto cards = std::find(lines.begin(), lines.end(), kCardsHeading);
  ASSERT_NE(cards, lines.end());
  EXPECT_EQ(cards[1], "Salz (4)");
  EXPECT_EQ(cards[2], kStars);
  // A line for each troop and for the card, one "+" more a level down.
  const auto troops = std::find(lines.begin(), lines.end(), kTroopsHeading);
  ASSERT_EQ(lines.end() - troops, kDeepestNesting + 1);
  EXPECT_EQ(troops[1].rfind(std::string(11, ' ') + "unbenannt|", 0), 0u) << troops[1];
  EXPECT_EQ(troops[2].rfind("    +      unbenannt|", 0), 0u) << troops[2];
  EXPECT_EQ(lines.back().rfind(std::string(kDeepestNesting - 1, '+') + "      unbenannt|", 0), 0u)
      << lines.back().substr(kDeepestNesting - 5);
}

TEST_F(PlayerReport, TheTypeAndValueColumnsOfEachKind) {
  const struct {
    std::initializer_list<std::string_view> ids;
    std::int16_t typ, wert;
    int camouflage;  // the Typ of a camouflage inside, or -1 for none
    const char* tail;
  } cases[] = {
      {{"Schiffe", "Truppe"}, 4, 512, -1, "Schiffe        |Wert: B:5 K:1 Z:2"},
      {{"Schiffe", "Truppe"}, 4, -123, -1, "Schiffe        |Wert: B:-1 K:-2 Z:-3"},
      {{"Schiffe", "Truppe"}, 4, 7, -1, "Schiffe        |Wert: B:0 K:0 Z:7"},
      {{"Spion", "Person", "Truppe"}, 11, 99, -1, "Spion          |Wert: "},
      {{"Geld", "Tragbar"}, 0, 250, -1, "Goldmuenzen    |Wert: 250"},
      {{"Krieger", "Truppe"}, 2, -4, -1, "Krieger        |Wert: -4"},
      {{"Krieger", "Truppe"}, 2, 3, 8, "Siedler        |Wert: 3"},  // shown as its camouflage
      {{"Ocker", "Handkart", "Tragbar"}, 1, 3000, -1, "Ocker          |Wert: 3000"},
  };
  for (const auto& c : cases) {
    SetUp();
    Objekt& o =
        Put(MasterFeld(1, 1), c.ids, {.Typ = c.typ, .Anzahl = 1, .Wert = c.wert, .Besitz = 1});
    if (c.camouflage >= 0) {
      Put(o, {"Tarnung", "Hidden"}, {.Typ = static_cast<std::int16_t>(c.camouflage), .Besitz = 1});
    }
    const std::vector<std::string> troops = Troops();
    ASSERT_EQ(troops.size(), 1u) << c.tail;  // a camouflage is not listed
    EXPECT_EQ(troops[0], std::string("           unbenannt| unbenannt|Anz:    1|") + c.tail);
  }
}

TEST_F(PlayerReport, TheFieldColumnNamesTheFieldAtTheObjektsOwnPosition) {
  Feld(2, 2, "Zweifeld", 2, 0);
  Objekt& troop = Put(MasterFeld(1, 1), {"Krieger", "Truppe"}, {.Besitz = 1, .Name = "T"});
  const struct {
    std::uint8_t x, y;
    const char* column;
  } cases[] = {{2, 2, "  Zweifeld"},
               {0, 1, "          "},
               {44, 1, "          "},
               {1, 0, "          "},
               {1, 26, "          "}};
  for (const auto& c : cases) {
    troop.x = c.x;
    troop.y = c.y;
    const std::vector<std::string> troops = Troops();
    ASSERT_EQ(troops.size(), 1u);
    EXPECT_EQ(troops[0].substr(20, 12), std::string("|") + c.column + "|")
        << int(c.x) << "," << int(c.y);
  }
}

TEST_F(PlayerReport, TheFileHoldsTheLinesEachEndingInReturnAndLineFeed) {
  test::ScratchDirectory dir{"report"};
  Feld(1, 1, "Nordmark", 2, 1, 4000);
  Put(MasterFeld(1, 1), {"Krieger", "Truppe"}, {.Typ = 2, .Anzahl = 10, .Besitz = 1});
  dir.Write("Nord.TXT", std::string(5000, 'x'));
  ClearTextLog();

  const StorageResult result = WritePlayerReport(world, *nord, "Nord.TXT");
  EXPECT_TRUE(result.ok());
  std::string expected;
  for (const std::string& line : Report()) expected += line + "\r\n";
  EXPECT_EQ(dir.Read("Nord.TXT"), expected);
  EXPECT_EQ(expected.substr(0, 22), "Auswertung fuer Nord\r\n");
  EXPECT_TRUE(TextLog().empty());  // the screen is not touched

  // A realm in code page 437 names its file in UTF-8.
  Spieler& sued = test::AddPlayer("Cora",
                                  "S\x81"
                                  "d",
                                  test::Grid::None);
  EXPECT_TRUE(WritePlayerReport(world, sued,
                                "S\x81"
                                "d.TXT")
                  .ok());
  EXPECT_EQ(dir.Read("Süd.TXT").substr(0, 21),
            "Auswertung fuer S\x81"
            "d\r\n");
  EXPECT_EQ(dir.Files(), (std::vector<std::string>{"Nord.TXT", "Süd.TXT"}));
}

// The sample world of the reference files: two realms and the pirates.
//
//  (1,1)   "unbenannt", nobody's: Nordreich's settlers "Kolonisten" (100, Wert 0).
//  (3,4)   "Kronland", Tiefland, Nordreich, 6400 people:
//            capital "Residenz" (3000) of Nordreich, village "Grenzdorf" (450) of Suedbund,
//            warriors "Leibgarde" (200, Wert 3) of Nordreich carrying the leader "Hauptmann"
//            (1), the money "Kriegskasse" (500) and an Ocker card, all of Nordreich.
//  (3,5)   "Westwald", Tiefland-Wald, Nordreich, 2500 people:
//            the ship "Seeadler" (2, Wert 312), the riders "Spaeher" (30, Wert 2) under a
//            camouflage of Typ 8 (Siedler), and a Baumwolle card, all of Nordreich.
//  (10,12) "Grossherzogtum", Gebirge, Suedbund, 900 people:
//            town "Hafenstadt" (5000) of Suedbund holding Nordreich's warriors "Verbannte"
//            (10, Wert 1); Nordreich's warriors "Vorhut" (50, Wert 2); Suedbund's slaves
//            "Lager" (40) carrying 2 Seide cards of Nordreich; Nordreich's castle
//            "Wachturm" (20); Suedbund's riders "Reiterei" (80, Wert 4).
//  (10,13) "Kuestenland", Tiefland-Wüste, Suedbund, 1200 people:
//            the spy "Schatten" (1, Wert 7), the money "Schatz" (800), the mine "Silbermine"
//            (3, a Wahlding) and the ship "Wrack" (1, Wert -123), all of Suedbund.
//  (20,1)  "Schmugglerbucht", Tiefland-Sumpf, Piraten, 300 people: warriors "Freibeuter"
//            (999, Wert 5) of the pirates.
void SampleWorld() {
  test::FreshWorld();
  test::AddPlayer("Anna", "Nordreich");
  test::AddPlayer("Bert", "Suedbund");
  test::AddPlayer("Kapitaen", "Piraten");
  const std::string_view krieger = "Krieger", truppe = "Truppe", geb = "Gebäude"_cp;

  Put(MasterFeld(1, 1), {"Siedler", truppe},
      {.Typ = 8, .Anzahl = 100, .Besitz = 1, .Name = "Kolonisten"});

  Objekt& kron = Feld(3, 4, "Kronland", 2, 1, 6400);
  Put(kron, {"Hauptsta", geb}, {.Typ = 1, .Anzahl = 3000, .Besitz = 1, .Name = "Residenz"});
  Put(kron, {"Dorf", geb}, {.Typ = 3, .Anzahl = 450, .Besitz = 2, .Name = "Grenzdorf"});
  Objekt& garde = Put(kron, {krieger, truppe},
                      {.Typ = 2, .Anzahl = 200, .Wert = 3, .Besitz = 1, .Name = "Leibgarde"});
  Put(garde, {"Heerführ"_cp, "Person", truppe},
      {.Typ = 9, .Anzahl = 1, .Besitz = 1, .Name = "Hauptmann"});
  Put(garde, {"Geld", "Tragbar"}, {.Anzahl = 500, .Wert = 1, .Besitz = 1, .Name = "Kriegskasse"});
  Put(garde, {"Ocker", "Handkart", "Tragbar"},
      {.Typ = 1, .Anzahl = 1, .Wert = 3000, .Besitz = 1, .Name = "Ockerkarte"});

  Objekt& wald = Feld(3, 5, "Westwald", 3, 1, 2500);
  Put(wald, {"Schiffe", truppe},
      {.Typ = 4, .Anzahl = 2, .Wert = 312, .Besitz = 1, .Name = "Seeadler"});
  Objekt& spaeher = Put(wald, {"Reiter", truppe},
                        {.Typ = 3, .Anzahl = 30, .Wert = 2, .Besitz = 1, .Name = "Spaeher"});
  Put(spaeher, {"Tarnung", "Hidden"}, {.Typ = 8, .Besitz = 1, .Name = "Tarnkappe"});
  Put(wald, {"Baumwoll", "Handkart", "Tragbar"},
      {.Typ = 3, .Anzahl = 1, .Wert = 3000, .Besitz = 1});

  Objekt& gross = Feld(10, 12, "Grossherzogtum", 13, 2, 900);
  Objekt& hafen =
      Put(gross, {"Stadt", geb}, {.Typ = 2, .Anzahl = 5000, .Besitz = 2, .Name = "Hafenstadt"});
  Put(hafen, {krieger, truppe},
      {.Typ = 2, .Anzahl = 10, .Wert = 1, .Besitz = 1, .Name = "Verbannte"});
  Put(gross, {krieger, truppe}, {.Typ = 2, .Anzahl = 50, .Wert = 2, .Besitz = 1, .Name = "Vorhut"});
  Objekt& lager =
      Put(gross, {"Sklaven", truppe}, {.Typ = 5, .Anzahl = 40, .Besitz = 2, .Name = "Lager"});
  Put(lager, {"Seide", "Handkart", "Tragbar"}, {.Typ = 31, .Anzahl = 2, .Wert = 1500, .Besitz = 1});
  Put(gross, {"Burg", geb}, {.Typ = 4, .Anzahl = 20, .Besitz = 1, .Name = "Wachturm"});
  Put(gross, {"Reiter", truppe},
      {.Typ = 3, .Anzahl = 80, .Wert = 4, .Besitz = 2, .Name = "Reiterei"});

  Objekt& kueste = Feld(10, 13, "Kuestenland", 5, 2, 1200);
  Put(kueste, {"Spion", "Person", truppe},
      {.Typ = 11, .Anzahl = 1, .Wert = 7, .Besitz = 2, .Name = "Schatten"});
  Put(kueste, {"Geld", "Tragbar"}, {.Anzahl = 800, .Wert = 1, .Besitz = 2, .Name = "Schatz"});
  Put(kueste, {"Mine", "Wahlding"}, {.Anzahl = 3, .Besitz = 2, .Name = "Silbermine"});
  Put(kueste, {"Schiffe", truppe},
      {.Typ = 4, .Anzahl = 1, .Wert = -123, .Besitz = 2, .Name = "Wrack"});

  Objekt& bucht = Feld(20, 1, "Schmugglerbucht", 4, 3, 300);
  Put(bucht, {krieger, truppe},
      {.Typ = 2, .Anzahl = 999, .Wert = 5, .Besitz = 3, .Name = "Freibeuter"});
}

// report_Nordreich.txt, line by line:
//   1-2  the realm; the treasury is the money "Kriegskasse", 500.
//   4-5  the cards, column by column: the Ocker card in the Leibgarde, the Baumwolle card on
//        Westwald (first ID "Baumwoll"). The Seide cards lie in Suedbund's slaves: not listed.
//   10-13 Kronland (6400, 6400 div 20 = 320) with its buildings Residenz (3000, 300) and
//        Suedbund's Grenzdorf (450, 45); Westwald (2500, 125). Grossherzogtum is Suedbund's, so
//        Nordreich's Wachturm on it is not listed.
//   16   the settlers on nobody's field (1,1), "unbenannt".
//   17-20 the Leibgarde on Kronland, and what it carries one "+" further in: the leader (a
//        person: "Wert: " and nothing), the money (Goldmuenzen, its Wert 1), the Ocker card.
//   21-23 on Westwald the ship (312: B:3 K:1 Z:2), the riders labelled as their camouflage
//        "Siedler" (the camouflage itself is not a troop), the Baumwolle card.
//   24   the Vorhut on Suedbund's Grossherzogtum, the name cut to "Grossherzo"; the Verbannte
//        lie in a town and are not listed.
// report_Suedbund.txt: the treasury is "Schatz", 800; no cards of its own (the Lager carries
// Nordreich's); the fields Grossherzogtum (900, 45) with the town Hafenstadt (5000, 500) and
// Nordreich's castle Wachturm (20, 2), Kuestenland (1200, 60; the Silbermine is no building);
// the troops Lager and Reiterei on Grossherzogtum, then Schatten (a person), Schatz and the
// ship Wrack (-123: B:-1 K:-2 Z:-3) on Kuestenland, cut to "Kuestenlan".
TEST(ReportGolden, TheReportsOfTheSampleWorld) {
  SampleWorld();
  test::ScratchDirectory dir{"golden"};
  for (const Spieler* s = world.SpielerList; s != nullptr; s = s->next) {
    if (!IsRealPlayer(*s)) continue;
    const std::string file = s->Reich.str() + ".TXT";
    ASSERT_TRUE(WritePlayerReport(world, *s, file).ok());
    test::ExpectGoldenBytes("report_" + s->Reich.str() + ".txt", dir.Read(file));
  }
}

// Statisti.txt, block by block (A the Anzahl, W the Wert):
//   Nordreich: warriors 200 + 10 + 50 = 260 (the Verbannte count though the report leaves them
//     out), riders 30, ships 2, leaders 1; money 500, capitals 1 and towns 0 ("|St:" 1), cards
//     1 + 1 + 2 = 4; people 6400 + 2500 + the capital's 3000 = 11900, tax 320 + 125 + 300 =
//     745; Rüstwert settlers 2 x 100 + Leibgarde 200 x 12 + leader 1000 + ship 2 x 55 +
//     riders 30 x (7 + 2) + Verbannte 10 x 3 + Vorhut 50 x 7 = 4360; two fields; MGS W x A of
//     every troop but the ship: 0 + 600 + 0 + 60 + 10 + 100 = 770, wider than its 2 places.
//   Suedbund: riders 80, ships 1, slaves 40; money 800, villages 1, towns 1, mines 3, spies 1;
//     people 900 + 1200 + 450 + 5000 = 7550, tax 45 + 60 + 45 + 500 = 650; Rüstwert slaves 40 +
//     riders 80 x (18 + 2) + spy 200 + ship 1 x (-5) = 1835; two fields; MGS 0 + 320 + 7 = 327.
//   Piraten: warriors 999, people 300, tax 15, Rüstwert 999 x 25 = 24975, one field, MGS 4995.
//   Maximum and minimum over Nordreich and Suedbund only; "|St:" of the maximum is the largest
//   capitals (1) plus the largest towns (1), 2, though each realm holds one city.
TEST(StatisticsGolden, TheStatisticsOfTheSampleWorld) {
  SampleWorld();
  test::ScratchDirectory dir{"golden"};
  test::Keys("<Ret><Ret>");
  ShowStatistics(world);
  test::ExpectGoldenBytes("Statisti.txt", dir.Read("Statisti.txt"));
}

// The evaluation from the source of all reports is line for line (text and Objekt) the
// report of each realm alone, a realm of two owner numbers included.
TEST(PlayerReportSource, TheReportsFromOneWalkOfTheLivedInGameAreEachRealmsOwn) {
  test::FreshWorld();
  BuildLivedInWorld(world);
  GiveRealmsMaps(world);
  Spieler* third = world.SpielerList->next->next;
  const NameText reich = third->Reich;
  third->Reich = world.SpielerList->next->Reich;  // Reich02 owns the numbers 2 and 3
  const ReportSource reports = SourceOfReports(world, TallyAll(world));
  for (const Spieler* s = world.SpielerList; s != nullptr; s = s->next) {
    for (const OthersBuildings told : {OthersBuildings::AsTheyAre, OthersBuildings::AsTheyLook}) {
      const std::vector<ReportLine> alone = PlayerReportEntries(world, *s, told);
      const std::vector<ReportLine> all = PlayerReportEntries(world, *s, told, reports);
      ASSERT_EQ(all.size(), alone.size()) << s->Reich.str();
      for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].text, alone[i].text) << s->Reich.str() << " line " << i;
        EXPECT_EQ(all[i].objekt, alone[i].objekt) << s->Reich.str() << " line " << i;
      }
    }
  }
  EXPECT_GT(PlayerReportEntries(world, *third, OthersBuildings::AsTheyAre).size(), 1000u);
  third->Reich = reich;
  test::FreshWorld();
}

}  // namespace
}  // namespace sl
