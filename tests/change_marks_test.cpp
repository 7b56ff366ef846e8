// Tests of line 7's word of the changes on the field under the cursor: each kind of change
// told, the field's own values first, the rest counted, the texts in code page 437, and a text
// too long for the line shortened at its path, else cut, never beyond 78 characters.
#include "modes/change_marks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.h"

namespace sl {
namespace {

constexpr int kX = 17;  // Q10
constexpr int kY = 10;

Changes On(FieldChanges field) {
  field.x = kX;
  field.y = kY;
  Changes changes;
  changes.since = 3;
  changes.fields.push_back(std::move(field));
  return changes;
}

ObjektChange Of(ObjektChangeKind kind, std::string path, std::vector<ValueChange> values = {},
                int otherX = 0, int otherY = 0) {
  return {kind, std::move(path), otherX, otherY, std::move(values)};
}

TEST(ChangesHereText, TellsTheFirstChangeOfTheFieldAndCountsTheOthers) {
  using enum ObjektChangeKind;
  const ValueChange terrain{"Terrain", "Tiefland", "Hochland"};
  const struct {
    const char* what;
    FieldChanges field;
    std::string said;
  } cases[] = {
      {"a field value", {0, 0, {terrain}, {}}, "Seit Zug 3: Terrain Tiefland -> Hochland"},
      {"the field's own values first, the Objekte counted",
       {0, 0, {terrain}, {Of(Added, "Krieger"), Of(Removed, "Spion")}},
       "Seit Zug 3: Terrain Tiefland -> Hochland, und 2 weitere"},
      {"each value of the field counts",
       {0, 0, {terrain, {"Einwohner", "100", "120"}}, {}},
       "Seit Zug 3: Terrain Tiefland -> Hochland, und 1 weitere"},
      {"an Objekt changed, all its values",
       {0,
        0,
        {},
        {Of(Changed, "Nordburg > Krieger", {{"Anzahl", "1200", "1450"}, {"Name", "A", "B"}})}},
       "Seit Zug 3: Nordburg > Krieger Anzahl 1200 -> 1450, Name A -> B"},
      {"added", {0, 0, {}, {Of(Added, "Krieger")}}, "Seit Zug 3: neu: Krieger"},
      {"removed", {0, 0, {}, {Of(Removed, "Spion")}}, "Seit Zug 3: weg: Spion"},
      {"moved away",
       {0, 0, {}, {Of(MovedAway, "Reiter", {}, 18, 10)}},
       "Seit Zug 3: Reiter nach R10"},
      {"moved here",
       {0, 0, {}, {Of(MovedHere, "Reiter", {}, 16, 10)}},
       "Seit Zug 3: Reiter von P10"},
      {"UTF-8 names in code page 437",
       {0, 0, {{"Besitzer", "Nordmark", "Südmark"}}, {}},
       std::string("Seit Zug 3: Besitzer Nordmark -> Südmark"_cp)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChangesHereText(On(c.field), kX, kY), c.said) << c.what;
  }
  // Nothing on this field, though on the one beside it.
  EXPECT_EQ(ChangesHereText(On({0, 0, {terrain}, {}}), kX, kY + 1),
            std::string("Seit Zug 3 hier nichts geändert"_cp));
}

TEST(ChangesHereText, ATextTooLongForLine7IsShortenedAtItsPathElseCut) {
  using enum ObjektChangeKind;
  const std::string prefix = "Seit Zug 3: neu: ";  // 17 characters
  // The longest name that fits whole, and one more.
  const std::string fits(78 - prefix.size(), 'x');
  EXPECT_EQ(ChangesHereText(On({0, 0, {}, {Of(Added, fits)}}), kX, kY), prefix + fits);
  const std::string cut = ChangesHereText(On({0, 0, {}, {Of(Added, fits + "y")}}), kX, kY);
  EXPECT_EQ(cut.size(), 78u);
  EXPECT_NE(cut.find("..."), std::string::npos) << cut;

  // A deep path keeps its first step and the Objekt itself; the count stays.
  const std::string deep = "Nordburg > Bergfried > Keller > Schatzkammer > Truhe > Beutel > Gold";
  const std::string shortened =
      ChangesHereText(On({0, 0, {}, {Of(Added, deep), Of(Removed, "Spion")}}), kX, kY);
  EXPECT_EQ(shortened, "Seit Zug 3: neu: Nordburg > ... > Gold, und 1 weitere");
  // Still too long with the path shortened: cut, the count kept.
  const std::string longName(80, 'z');
  const std::string both = ChangesHereText(
      On({0, 0, {}, {Of(Added, "Burg > Turm > " + longName), Of(Removed, "Spion")}}), kX, kY);
  EXPECT_LE(both.size(), 78u);
  EXPECT_TRUE(both.ends_with(", und 1 weitere")) << both;
}

}  // namespace
}  // namespace sl
