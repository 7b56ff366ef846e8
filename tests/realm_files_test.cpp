// Tests of what a realm may be called: every reason a realm cannot name files of its own, each
// at the edge of what is still taken.
#include "storage/realm_files.h"

#include <gtest/gtest.h>

#include "screen/messages.h"
#include "support/world_builder.h"

namespace sl {
namespace {

// Each row goes through CheckRealm on one shared world, and refused names stand beside close ones
// that pass: "COM1" and "com9" are device names while "COM0" and "COM10" are taken, and "QAMObjek"
// is refused while "QAMObjekt" passes.
TEST(CheckRealm, EveryReasonARealmCannotNameFilesAndWhatIsStillTaken) {
  World& world = test::FreshWorld();
  // Must be in the world before the rows run: "nordMARK" is refused only because this realm is
  // there, and the checks after the loop pass this player as the one who holds the name.
  const Spieler& nordmark = test::AddPlayer("Anna", "Nordmark", test::Grid::None);
  const struct {
    // Handed over as raw bytes without conversion, which works because every row is plain ASCII,
    // the same in UTF-8 and code page 437.
    std::string reich;  // code page 437
    RealmFault fault;
    // Null where only the fault is compared; each kind of refusal has at least one row with its
    // text.
    const char* said;  // the message, UTF-8, for a refusal
  } cases[] = {
      {"", RealmFault::Empty, "Ein Reich braucht einen Namen"},
      {"Nord/mark", RealmFault::BadCharacter,
       "Reich \"Nord/mark\": das Zeichen / geht in keinen Dateinamen"},
      {"Nord\\mark", RealmFault::BadCharacter, nullptr},
      {"Nord:mark", RealmFault::BadCharacter, nullptr},
      {"Nord*mark", RealmFault::BadCharacter, nullptr},
      {"Nord?mark", RealmFault::BadCharacter, nullptr},
      {"Nord\"mark", RealmFault::BadCharacter, nullptr},
      {"Nord<mark", RealmFault::BadCharacter, nullptr},
      {"Nord>mark", RealmFault::BadCharacter, nullptr},
      {"Nord|mark", RealmFault::BadCharacter, nullptr},
      {"Nord\x1fmark", RealmFault::BadCharacter, nullptr},
      {"Nord\x7fmark", RealmFault::BadCharacter, nullptr},
      {"Nord mark", RealmFault::None, nullptr},  // a blank inside is fine
      {"Ostmark.", RealmFault::BadEnd,
       "Reich \"Ostmark.\" endet mit Leerzeichen oder Punkt, das fiele im Dateinamen weg"},
      {"Ostmark ", RealmFault::BadEnd, nullptr},
      {".Ostmark", RealmFault::None, nullptr},
      {"CON", RealmFault::DeviceName, "Reich \"CON\" ist ein Gerätename, kein Dateiname"},
      {"prn", RealmFault::DeviceName, nullptr},
      {"Aux", RealmFault::DeviceName, nullptr},
      {"NUL", RealmFault::DeviceName, nullptr},
      {"COM1", RealmFault::DeviceName, nullptr},
      {"com9", RealmFault::DeviceName, nullptr},
      {"LPT1", RealmFault::DeviceName, nullptr},
      {"LPT9", RealmFault::DeviceName, nullptr},
      {"COM0", RealmFault::None, nullptr},
      {"COM10", RealmFault::None, nullptr},
      {"CONX", RealmFault::None, nullptr},
      {"LPT", RealmFault::None, nullptr},
      {"QAMObjek", RealmFault::GameFile, "Reich \"QAMObjek\" hieße wie QAMObjek.dat des Spiels"},
      {"qamspiel", RealmFault::GameFile, "Reich \"qamspiel\" hieße wie QAMSpiel.dat des Spiels"},
      {"STATISTI", RealmFault::GameFile, "Reich \"STATISTI\" hieße wie Statisti.txt des Spiels"},
      {"QAMObjekt", RealmFault::None, nullptr},
      {"nordMARK", RealmFault::OtherRealm, "Reich \"nordMARK\" hieße wie das Reich Nordmark"},
      {"Nordmark2", RealmFault::None, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reich);
    // With nullptr no player is exempt, so "nordMARK" collides with Nordmark although the case
    // differs.
    const RealmCheck check = CheckRealm(world, nullptr, c.reich);
    EXPECT_EQ(check.fault, c.fault);
    if (c.said != nullptr) {
      // RealmText answers in code page 437, so the expected text is converted first; it may use
      // only characters that page has, such as the ä in "Gerätename".
      EXPECT_EQ(RealmText(check, c.reich), *Cp437FromUtf8(c.said));
    }
  }
  // A realm's own name is no other realm's.
  EXPECT_TRUE(CheckRealm(world, &nordmark, "Nordmark").ok());
  // Changing only the case of one's own realm is allowed, though the same letters from anyone else
  // are refused.
  EXPECT_EQ(CheckRealm(world, &nordmark, "NORDMARK").fault, RealmFault::None);
}

}  // namespace
}  // namespace sl
