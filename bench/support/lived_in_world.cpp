// The lived-in world of the benchmarks.
#include "support/lived_in_world.h"

#include <cstdint>
#include <initializer_list>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "modes/copy_mode.h"
#include "platform/text.h"
#include "rules/ownership.h"
#include "storage/map_file.h"
#include "storage/player_file.h"
#include "world/objekt.h"

namespace sl {

namespace {

using Ids = std::vector<std::string>;

// An ID list of some kind of Objekt, and which of the kind's sorts it is (for Typ and Name).
struct Listed {
  Ids ids;
  // Index into the sorts list given to DistinctLists. WorldMaker adds it to a base for Typ and
  // uses it to look up the name in the same list, so a kind's lists and its names must come from
  // one vector.
  std::size_t sort = 0;
};

// Mixed literals, some of them code page 437 through _cp.
std::vector<std::string> Words(std::initializer_list<std::string_view> words) {
  return {words.begin(), words.end()};
}

// Numbers below ten get a leading zero, so "Heer" with 40 gives Heer01 to Heer40. A stem of up to
// six characters with a count of up to 99 keeps within the eight characters of an ID.
std::vector<std::string> Numbered(std::string_view stem, int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) {
    names.push_back(std::string(stem) + (i < 10 ? "0" : "") + std::to_string(i));
  }
  return names;
}

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// `count` distinct lists of one kind: the kind's ID, one of its sorts, then up to two more
// IDs. Every ID has at most 8 characters, so each list's text reads back to itself.
std::vector<Listed> DistinctLists(std::mt19937& random, std::string_view kind,
                                  const std::vector<std::string>& sorts,
                                  const std::vector<std::string>& more, std::size_t count) {
  // Rejected duplicates are drawn again until the count is reached, so the kind must have enough
  // combinations or the loop never ends. Money has 3 sorts and the one further ID "Sold", taken 0,
  // 1 or 2 times: 9 possible lists for the 6 asked for.
  std::set<std::string> seen;
  std::vector<Listed> lists;
  while (lists.size() < count) {
    Listed listed;
    listed.sort = random() % sorts.size();
    listed.ids = {std::string(kind), sorts[listed.sort]};
    const std::size_t extra = random() % 3;
    for (std::size_t i = 0; i < extra; ++i) listed.ids.push_back(more[random() % more.size()]);
    std::string joined;
    // The bar keeps the borders between IDs in the key, so that "ab" and "c" do not count as the
    // same list as "a" and "bc".
    for (const std::string& id : listed.ids) joined += id + "|";
    if (seen.insert(joined).second) lists.push_back(std::move(listed));
  }
  return lists;
}

// Builds the world on the Master, field by field, each field with its share of the Objekte.
class WorldMaker {
 public:
  WorldMaker() {
    const std::vector<std::string> states =
        Words({"Tarnung", "Wahlding", "Hauptsta", "Verwunde", "Erfahren", "Elite", "Müde"_cp,
               "Versorgt", "Belagert", "Befestig", "Beritten", "Schnell"});
    terrains_ =
        Words({"Ebene", "Wald", "Gebirge", "Sumpf", "Hügel"_cp, "See", "Küste"_cp, "Wüste"_cp});
    buildingSorts_ = Words({"Burg", "Turm", "Mine", "Hafen", "Tempel", "Markt", "Mühle"_cp,
                            "Kaserne", "Werft", "Lager"});
    troopSorts_ = Words(
        {"Reiter", "Bogensch", "Pikenier", "Schwertk", "Armbrust", "Kundscha", "Garde", "Miliz"});
    personSorts_ = Words({"Heerführ"_cp, "Spion", "Priester", "Kaufmann", "Gefangen", "Baumeist",
                          "Diplomat", "Magier"});
    wares_ = Words(
        {"Getreide", "Eisen", "Holz", "Pferde", "Waffen", "Gold", "Salz", "Wein", "Tuch", "Stein"});
    things_ = Words({"Schwert", "Schild", "Krone", "Ring", "Karte", "Banner", "Amulett", "Fackel"});
    firstNames_ = Words({"Ulrich", "Jörg"_cp, "Bärbel"_cp, "Günther"_cp, "Hildegard", "Konrad",
                         "Grete", "Ortwin", "Käthe"_cp, "Dietmar", "Sieglinde", "Rüdiger"_cp,
                         "Walburga", "Eberhard", "Ute", "Gerold"});
    places_ = Words({"Eichenau", "Rabenfels", "Steinbach", "Wolfsgrub", "Dornheim", "Brückental"_cp,
                     "Falkenau", "Moorwacht", "Tannhag", "Erlenried"});

    // This generator serves the lists alone; the world's content is drawn from random_. The calls
    // below share it in turn, so a changed count, sort list or order also changes each list made
    // after it.
    std::mt19937 random(4711u);
    const auto armies = Numbered("Heer", 40);
    const auto houses = Numbered("Haus", 30);
    const auto regions = Numbered("Gau", 24);
    fieldLists_ = DistinctLists(random, "Feld", terrains_, Joined(states, regions), 300);
    buildingLists_ =
        DistinctLists(random, "Gebäude"_cp, buildingSorts_, Joined(states, regions), 500);
    troopLists_ = DistinctLists(random, "Truppe", troopSorts_, Joined(states, armies), 2000);
    personLists_ = DistinctLists(random, "Person", personSorts_, Joined(states, houses), 800);
    cardLists_ = DistinctLists(random, "Handkart", wares_, regions, 200);
    wareLists_ = DistinctLists(random, "Ware", wares_, {"gut", "schlecht", "verdorbe"}, 25);
    thingLists_ = DistinctLists(random, "Tragbar", things_, states, 100);
    moneyLists_ = DistinctLists(random, "Geld", {"Gold", "Silber", "Kupfer"}, {"Sold"}, 6);
  }

  void Build(World& world) {
    world_ = &world;
    ResetWorld(world);
    // With 1075 fields, 198,925 Objekte remain to be placed: 185 for each field and 50 over, so
    // the first 50 cells get 186. Field uses up its share exactly, which makes the total come out
    // at kObjekteInAll.
    const std::size_t below = kObjekteInAll - kFields;
    for (std::size_t cell = 0; cell < kFields; ++cell) {
      left_ = below / kFields + (cell < below % kFields ? 1 : 0);
      Field(*world.Master.cells[cell]);
    }
  }

 private:
  // Gives 0 to n - 1; n must not be 0. Each call moves random_ on, so a draw added or removed
  // anywhere shifts what is built after it.
  std::uint32_t Draw(std::uint32_t n) { return static_cast<std::uint32_t>(random_() % n); }

  // Common lists are met often, most of the others now and then, as in a real world.
  const Listed& Pick(const std::vector<Listed>& lists) {
    // Squaring u favours the front of the list: of 2000 lists, u = 0.5 picks index 500, so half
    // the picks fall on the first quarter. As u stays below 1, the index stays below the size; the
    // list must not be empty.
    const double u = std::uniform_real_distribution<double>(0.0, 1.0)(random_);
    return lists[static_cast<std::size_t>(u * u * static_cast<double>(lists.size()))];
  }

  std::uint8_t Owner() { return static_cast<std::uint8_t>(Draw(13)); }

  // Narrows without a check, so callers must stay within 32767; the largest value passed here is
  // the 30000 of Money.
  static std::int16_t Small(std::uint32_t n) { return static_cast<std::int16_t>(n); }

  // A new Objekt at the end of the container's Inhalt, or none once the field's share is used.
  Objekt* Put(Objekt& container, const Ids& ids, std::int16_t typ, std::int16_t anzahl,
              std::int16_t wert, std::uint8_t besitz, std::string_view name) {
    // Callers that fill the new Objekt must test for null; those that put nothing into it can
    // ignore the result.
    if (left_ == 0) return nullptr;
    --left_;
    Objekt* o = AllocateObjekt();
    InitObjekt(*o);
    for (const std::string& id : ids) AddId(world_->pool, *o, id);
    o->Typ = typ;
    o->Anzahl = anzahl;
    o->Wert = wert;
    o->Besitz = besitz;
    o->Name = name;
    // The position is handed down from the container, so things at any depth carry the coordinates
    // of their field.
    o->x = container.x;
    o->y = container.y;
    o->parent = &container;
    AddChild(container, *o);
    return o;
  }

  void Field(Objekt& feld) {
    const Listed& listed = Pick(fieldLists_);
    // Drops the list the field came with, so that it carries the drawn IDs alone.
    feld.Ids = nullptr;
    for (const std::string& id : listed.ids) AddId(world_->pool, feld, id);
    // Typ and Name follow the same sort: sort 1 gives Typ 2 and "Wald".
    feld.Typ = Small(static_cast<std::uint32_t>(listed.sort) + 1);
    feld.Besitz = Owner();
    feld.Name = terrains_[listed.sort];
    // Ends because each branch calls Put at least once while something is left. Of ten draws,
    // three on average make a building, three a troop, two money, one a card and one a ware; the
    // last thing may stay without contents when the share runs out inside it.
    while (left_ > 0) {
      const std::uint32_t what = Draw(10);
      if (what < 3) {
        Building(feld);
      } else if (what < 6) {
        Troop(feld, feld.Besitz);
      } else if (what < 8) {
        Money(feld, feld.Besitz);
      } else if (what < 9) {
        Card(feld, feld.Besitz);
      } else {
        Ware(feld);
      }
    }
  }

  void Building(Objekt& feld) {
    const Listed& listed = Pick(buildingLists_);
    const std::string name = buildingSorts_[listed.sort] + " " +
                             places_[Draw(static_cast<std::uint32_t>(places_.size()))];
    // Each kind has its own range of Typ: fields 1 to 8, buildings 10 to 19, troops 30 to 37,
    // persons 50 to 57, things 70 to 77, wares 80 to 89, money 90, cards 95. A longer sort list
    // must not run into the next range.
    Objekt* building = Put(feld, listed.ids, Small(10 + static_cast<std::uint32_t>(listed.sort)),
                           Small(1 + Draw(5)), Small(Draw(2000)), feld.Besitz, name);
    if (building == nullptr) return;
    // The number is drawn once, as the loop starts. If the share is used up midway, the remaining
    // rounds add nothing, as Put then returns null.
    for (std::uint32_t n = Draw(5); n > 0; --n) Troop(*building, building->Besitz);
    for (std::uint32_t n = Draw(3); n > 0; --n) Ware(*building);
    if (Draw(2) == 0) Money(*building, building->Besitz);
    for (std::uint32_t n = Draw(3); n > 0; --n) Card(*building, building->Besitz);
  }

  // The owner comes as a parameter, since the container may be a field or a building. One troop in
  // four draws its owner afresh from 13 numbers and may meet the same one again, so about 23 in
  // 100 end up with another owner.
  void Troop(Objekt& container, std::uint8_t besitz) {
    const Listed& listed = Pick(troopLists_);
    // Most troops belong to the owner of where they stand; some are visitors or invaders.
    const std::uint8_t owner = Draw(4) == 0 ? Owner() : besitz;
    const std::string name = troopSorts_[listed.sort] + " " + std::to_string(1 + Draw(300));
    Objekt* troop = Put(container, listed.ids, Small(30 + static_cast<std::uint32_t>(listed.sort)),
                        Small(10 + Draw(2000)), Small(Draw(100)), owner, name);
    if (troop == nullptr) return;
    for (std::uint32_t n = 1 + Draw(3); n > 0; --n) Person(*troop);
    if (Draw(3) == 0) Ware(*troop);
  }

  void Person(Objekt& troop) {
    const Listed& listed = Pick(personLists_);
    const std::string name = firstNames_[Draw(static_cast<std::uint32_t>(firstNames_.size()))] +
                             " " + std::to_string(1 + Draw(99));
    Objekt* person = Put(troop, listed.ids, Small(50 + static_cast<std::uint32_t>(listed.sort)), 1,
                         Small(Draw(500)), troop.Besitz, name);
    if (person == nullptr) return;
    // Carried things are the deepest level: field, building, troop, person, thing.
    for (std::uint32_t n = Draw(3); n > 0; --n) {
      const Listed& thing = Pick(thingLists_);
      Put(*person, thing.ids, Small(70 + static_cast<std::uint32_t>(thing.sort)), 1,
          Small(Draw(300)), person->Besitz, things_[thing.sort]);
    }
  }

  void Money(Objekt& container, std::uint8_t besitz) {
    Put(container, Pick(moneyLists_).ids, 90, Small(1 + Draw(30000)), 1, besitz, "Geld");
  }

  void Card(Objekt& container, std::uint8_t besitz) {
    // The card lists were drawn with wares_ as their sorts, so the sort names the ware on the
    // card, as in "Karte Eisen".
    const Listed& listed = Pick(cardLists_);
    Put(container, listed.ids, 95, Small(1 + Draw(50)), Small(Draw(1000)), besitz,
        "Karte " + wares_[listed.sort]);
  }

  void Ware(Objekt& container) {
    const Listed& listed = Pick(wareLists_);
    Put(container, listed.ids, Small(80 + static_cast<std::uint32_t>(listed.sort)),
        Small(1 + Draw(500)), Small(Draw(50)), 0, wares_[listed.sort]);
  }

  World* world_ = nullptr;
  std::mt19937 random_{20240607u};
  // Objekte the current field may still get; set by Build for each field and counted down by Put
  // alone, however deep the nesting.
  std::size_t left_ = 0;
  std::vector<std::string> terrains_, buildingSorts_, troopSorts_, personSorts_, wares_, things_,
      firstNames_, places_;
  std::vector<Listed> fieldLists_, buildingLists_, troopLists_, personLists_, cardLists_,
      wareLists_, thingLists_, moneyLists_;
};

}  // namespace

void BuildLivedInWorld(World& world) {
  WorldMaker().Build(world);
}

// Needs the Master already built, since the maps are copied from it, and an empty player list,
// since the second loop tells the realms apart by their place in the list.
void GiveRealmsMaps(World& world) {
  for (int n = 1; n <= kRealms; ++n) {
    Spieler* spieler = AllocateSpieler();
    spieler->Name = "Spieler " + std::to_string(n);
    spieler->Reich = std::string(n < 10 ? "Reich0" : "Reich") + std::to_string(n);
    AppendSpieler(world, *spieler);
  }
  int n = 0;
  for (Spieler* s = world.SpielerList; s != nullptr; s = s->next, ++n) {
    NewSpielfeld(world, s->spielfeld);
    const Ownership own = OwnershipOf(world, s->Reich.view());
    // The blocks of the realms after the first, row by row across the world.
    const int across = kColumns / kBlock;
    const int left = 1 + ((n - 1) % across) * kBlock;
    // The division gives the row of blocks, and the remainder wraps it so that top + kBlock - 1
    // never passes kRows. For n = 1 both left and top are 1; n = across is the last block of the
    // first row and ends at column across * kBlock.
    const int top = 1 + ((n - 1) / across * kBlock) % (kRows - kBlock + 1);
    for (int c = 1; c <= kColumns; ++c) {
      for (int r = 1; r <= kRows; ++r) {
        if (n > 0 && (c < left || c >= left + kBlock || r < top || r >= top + kBlock)) continue;
        const Objekt& feld = *world.Master.at(c, r);
        Objekt& known = *s->spielfeld.at(c, r);
        // The owner of the field itself decides; a realm's troop standing on foreign ground does
        // not bring the full copy. CopySeen is given the same test.
        if (own(feld)) {
          CopyFull(feld, known, nullptr);
        } else {
          CopySeen(feld, known, nullptr, 2, own);
        }
      }
    }
  }
}

// Works on a world of its own, so the caller's is untouched. The data directory must be set before
// the call. The first failed save stops the rest, and files written until then are not removed
// here.
bool SaveLivedInGame() {
  World game;
  BuildLivedInWorld(game);
  GiveRealmsMaps(game);
  StorageResult saved = SaveMap(game, kMasterBase, game.Master);
  if (saved.ok()) saved = SavePlayers(game);
  for (const Spieler* s = game.SpielerList; s != nullptr && saved.ok(); s = s->next) {
    // The realm's name serves as the base name of its map, so the names must differ from one
    // another.
    saved = SaveMap(game, s->Reich.view(), s->spielfeld);
  }
  return saved.ok();
}

}  // namespace sl
