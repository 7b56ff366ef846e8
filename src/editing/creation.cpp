// The creation menu and new players.
#include "editing/creation.h"

#include <initializer_list>
#include <string_view>

#include "rules/catalogues.h"
#include "screen/messages.h"
#include "screen/shell.h"
#include "storage/realm_files.h"
#include "world/spielfeld.h"

namespace sl {

namespace {

constexpr int kMenuInputX = 10;  // the number after ">" on line 7
constexpr std::string_view kNobodyAdded = "Kein Spieler hinzugefügt"_cp;
constexpr std::size_t kLargestOwner = 255;  // an owner number is a byte

// Builds the Objekt in three steps: InitObjekt sets it up before any field is filled, then the IDs
// go in through the world's pool one by one. It is linked into no map here, so the caller has to
// place it or give it back.
Objekt* Make(World& world, std::int16_t typ, std::initializer_list<std::string_view> ids,
             std::int16_t wert, std::int16_t anzahl) {
  Objekt* o = AllocateObjekt();
  InitObjekt(*o);
  o->Typ = typ;
  for (const std::string_view id : ids) AddId(world.pool, *o, id);
  o->Wert = wert;
  o->Anzahl = anzahl;
  return o;
}

int Ask(std::initializer_list<std::string_view> lines) {
  ClearStatusLines();
  std::int16_t line = 1;
  for (const std::string_view text : lines) StatusLine(line++, text);
  StatusLine(7, ">");
  return ReadNumber(kMenuInputX, StatusLineTop(7));
}

// By the numbers of the army menu: 1 and 9 to 13 are persons, 2 to 8 are not, so 7 (Gefangene) and
// 8 (Siedler) count as plain troops.
bool IsPerson(int troop) {
  return troop == 1 || troop >= 9;
}

}  // namespace

// Nothing is allocated until the last number has passed its range, so a null result leaves nothing
// to give back. The Objekt returned is in no map and no step yet.
Objekt* CreateObjekt(World& world) {
  const int m =
      Ask({"Was soll hinzugefügt werden?"_cp,
           "1-Aufbauten  2-Armee  3-Geld  4-Handelskarte 5-Tarnung", "6-Benutzer definiertes"});
  switch (m) {
    case 1: {
      const int n =
          Ask({"Was soll hinzugefügt werden?"_cp,
               "1-Haupstadt  2-Stadt  3-Dorf  4-Burg  5-Dipi-Schule  6-Forschungsinstitut"});
      // Tested before the cast to a byte: 257 would otherwise wrap to 1 and take the name of the
      // first building while keeping Typ 257.
      if (n < 1 || n > 6) return nullptr;
      return Make(world, static_cast<std::int16_t>(n),
                  {BuildingName(static_cast<std::uint8_t>(n)), "Gebäude"_cp}, 0, 0);
    }
    case 2: {
      const int n =
          Ask({"Was soll hinzugefügt werden?"_cp,
               "1-Herrscher 2-Krieger  3-Reiter  4-Schiffe  5-Sklaven  6-Pferde  7-Gefangene",
               "8-Siedler 9-Heerführer  10-Zauberer  11-Spion  12-Diplomat  13-Archeologe"_cp});
      if (n < 1 || n > 13) return nullptr;
      const std::string_view name = TroopName(static_cast<std::uint8_t>(n));
      const auto typ = static_cast<std::int16_t>(n);
      return IsPerson(n) ? Make(world, typ, {name, "Person", "Truppe"}, 0, 0)
                         : Make(world, typ, {name, "Truppe"}, 0, 0);
    }
    case 3:
      // Wert comes before Anzahl in these arguments: money starts with Wert 1 and Anzahl 0, a
      // trade card with its good's value and Anzahl 1.
      return Make(world, 0, {"Geld", "Tragbar"}, 1, 0);
    case 4: {
      ClearStatusLines();
      StatusLine(1, "Handelskarte Typ-Nr?");
      StatusLine(3, ">");
      const int n = ReadNumber(14, StatusLineTop(3));
      if (n < 1 || n > 36) return nullptr;
      const auto good = static_cast<std::uint8_t>(n);
      return Make(world, static_cast<std::int16_t>(n), {GoodName(good), "Handkarte", "Tragbar"},
                  TradeCardValue(good), 1);
    }
    case 5:
      return Make(world, 0, {"Tarnung", "Hidden"}, 0, 0);
    case 6:
      return Make(world, 0, {"Wahlding"}, 0, 0);
    default:
      return nullptr;
  }
}

void AddSpieler(World& world, History& history) {
  ClearStatusLines();
  StatusLine(1, "Neuen Spieler hinzufügen"_cp);
  StatusLine(2, "Name>");
  // Esc and an empty entry both end as an empty name, which adds nobody.
  const NameText name = ReadText(45, StatusLineTop(2)).value_or(NameText{});
  if (name.empty()) {
    StatusLine(7, std::string(kNobodyAdded));
    return;
  }
  // A realm names the player's files: one that would name the game's files or another
  // player's, or none, is refused with the reason and asked for again; Esc adds nobody.
  NameText reich;
  for (;;) {
    StatusLine(3, "Reich>");
    std::string dropped;
    // Declared anew on every round, so what one try dropped is not held against the next.
    const std::optional<NameText> typed = ReadText(55, StatusLineTop(3), &dropped);
    if (!typed) {
      StatusLine(7, std::string(kNobodyAdded));
      return;
    }
    RealmCheck check = CheckRealm(world, nullptr, typed->view());
    // A fault CheckRealm finds goes first; dropped characters refuse only a realm that is
    // otherwise good, and the first of them is named.
    if (check.ok() && !dropped.empty()) {
      check.fault = RealmFault::Dropped;
      check.character = dropped.front();
    }
    if (check.ok()) {
      reich = *typed;
      break;
    }
    StatusLine(7, RealmText(check, typed->view()));
  }
  // Allocated only after both answers are accepted, so the returns above have no player to
  // release.
  Spieler* spieler = AllocateSpieler();
  spieler->Name = name;
  spieler->Reich = reich;
  // The map is filled before the step is recorded; left as made here, it is one WriteSpielfeld can
  // write as a single byte.
  NewSpielfeld(world, spieler->spielfeld);
  Record(world, history, "Neuer Spieler " + reich.str(), MapRef{}, {AddPlayer{spieler, false}});
  // The number "?" chooses the player by, and the owner number of the realm's Objekte.
  std::size_t number = 0;
  for (const Spieler* s = world.SpielerList; s != nullptr; s = s->next) ++number;
  // Player 255 still gets an owner number; player 256 is added all the same, but shown without
  // one.
  const std::string owner = number <= kLargestOwner ? "Besitzer " + std::to_string(number)
                                                    : std::string("ohne Besitzernummer");
  StatusLine(7, "Spieler " + std::to_string(number) + ": " + reich.str() + " (" + owner + ")");
}

}  // namespace sl
