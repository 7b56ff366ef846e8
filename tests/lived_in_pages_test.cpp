// The pages of the lived-in game (the benchmarks' world of 200,000 Objekte with 50 realms and
// their maps): no page shows a name that its realm neither sees on its own map nor owns, and
// the evaluation that publish draws from one walk for all realms is each realm's own report.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "pages/realm_page.h"
#include "reports/player_report.h"
#include "reports/tallies.h"
#include "rules/ownership.h"
#include "support/lived_in_world.h"
#include "support/world_builder.h"

namespace sl {
namespace {

// Names the Objekt and all below it "Nm" and the next six digits of the count.
void Rename(Objekt& objekt, int& n) {
  std::array<char, 16> name{};
  std::snprintf(name.data(), name.size(), "Nm%06d", n++);
  objekt.Name = std::string(name.data());
  for (ChildNode* node = objekt.Inhalt; node != nullptr; node = node->next) Rename(*node->obj, n);
}

// The game, built once: every Objekt of the Master renamed "Nm" and six digits, each its own,
// so that a name on a page tells exactly which Objekt it is.
class LivedInGame : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    World& world = test::FreshWorld();
    BuildLivedInWorld(world);
    int n = 0;
    for (Objekt* feld : world.Master.cells) Rename(*feld, n);
    GiveRealmsMaps(world);
  }
  static void TearDownTestSuite() { test::FreshWorld(); }

  static World& TheWorld() { return test::TestWorld(); }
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
std::set<std::string> MayRead(const World& world, const Spieler& spieler) {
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
  const World& world = TheWorld();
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
    const std::set<std::string> allowed = MayRead(world, *s);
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

// The evaluation from the source of all reports is line for line (text and Objekt) the
// report of each realm alone, a realm of two owner numbers included.
TEST_F(LivedInGame, TheReportsFromOneWalkAreEachRealmsOwn) {
  World& world = TheWorld();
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
}

}  // namespace
}  // namespace sl
