// Going to a position, and finding Objekte.
#include "modes/finding.h"

#include <algorithm>
#include <charconv>

#include "platform/text.h"
#include "rules/catalogues.h"
#include "screen/panel.h"

namespace sl {

namespace {

// Compares byte by byte and folds just the text, so folded must already have gone through
// FoldForSearch, as FindMatches does. An empty search text matches nothing, rather than
// everything.
bool Contains(std::string_view text, const std::string& folded) {
  if (folded.empty() || text.size() < folded.size()) return false;
  for (std::size_t at = 0; at + folded.size() <= text.size(); ++at) {
    bool same = true;
    for (std::size_t i = 0; same && i < folded.size(); ++i) {
      same = FoldForSearch(static_cast<std::uint8_t>(text[at + i])) ==
             static_cast<std::uint8_t>(folded[i]);
    }
    if (same) return true;
  }
  return false;
}

// An Objekt still called "unbenannt" can be found through the texts of its Ids.
bool Matches(const Objekt& o, const std::string& folded) {
  // "unbenannt" is what an Objekt is called that was never named: no name to be found by.
  if (!(o.Name == "unbenannt") && Contains(o.Name.view(), folded)) return true;
  for (const IdNode* node = o.Ids; node != nullptr; node = node->next) {
    if (Contains(node->text.view(), folded)) return true;
  }
  return false;
}

// How an Objekt is named on the way to a match: its name, or its type label where it has none.
std::string Called(const Objekt& o) {
  if (!(o.Name == "unbenannt") && !o.Name.empty()) return o.Name.str();
  std::string label = TypeLabel(o).str();
  // For a label of nothing but blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the
  // whole label is erased and the name is used after all.
  label.erase(label.find_last_not_of(' ') + 1);
  return label.empty() ? o.Name.str() : label;
}

std::string_view Trimmed(std::string_view text) {
  const std::size_t from = text.find_first_not_of(' ');
  if (from == std::string_view::npos) return {};
  return text.substr(from, text.find_last_not_of(' ') - from + 1);
}

std::optional<int> Number(std::string_view digits) {
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The digits must be used up to the last character: "12a" and a number too large for int both
  // give none. A minus sign does pass, so the caller has to check the range.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

// Takes "21,12" or "U12", both column 21, row 12: 'u' - 'a' is 20, plus 1. Blanks are allowed at
// the ends and around the comma, but not between letter and row, since from_chars skips none.
std::optional<MapPosition> ParsePosition(std::string_view typed) {
  const std::string_view text = Trimmed(typed);
  MapPosition p;
  if (const std::size_t comma = text.find(','); comma != std::string_view::npos) {
    const auto x = Number(Trimmed(text.substr(0, comma)));
    const auto y = Number(Trimmed(text.substr(comma + 1)));
    if (!x || !y) return std::nullopt;
    p = {*x, *y};
  } else {
    std::size_t letters = 0;
    while (letters < text.size() &&
           FoldForSearch(static_cast<std::uint8_t>(text[letters])) >= 'a' &&
           FoldForSearch(static_cast<std::uint8_t>(text[letters])) <= 'z') {
      ++letters;
    }
    const auto row = Number(text.substr(letters));
    if (letters == 0 || letters > 2 || !row) return std::nullopt;
    const int first = FoldForSearch(static_cast<std::uint8_t>(text[0])) - 'a';
    // Two letters must be the same one, in either case: "AB3" is no position.
    if (letters == 2 && FoldForSearch(static_cast<std::uint8_t>(text[1])) != 'a' + first) {
      return std::nullopt;
    }
    // One letter names columns 1 to 26; the same letter twice 27 (AA) to 43 (QQ).
    p = {letters == 1 ? first + 1 : first + 27, *row};
  }
  // Turns away what parsed but lies off the map, such as row 0 or "U-3".
  if (p.x < 1 || p.x > kColumns || p.y < 1 || p.y > kRows) return std::nullopt;
  return p;
}

// Matches come in cell order, column by column, and on one cell the field before its contents,
// each container before what it holds. FirstMatchAfter relies on this order.
std::vector<Match> FindMatches(const World& world, MapRef map, std::string_view text) {
  std::string folded;
  for (const char c : text)
    folded.push_back(static_cast<char>(FoldForSearch(static_cast<std::uint8_t>(c))));
  std::vector<Match> matches;
  const Spielfeld& spielfeld = MapOf(world, map);
  for (int x = 1; x <= kColumns; ++x) {
    for (int y = 1; y <= kRows; ++y) {
      const Objekt& feld = *spielfeld.at(x, y);
      if (Matches(feld, folded)) matches.push_back({{x, y}, Called(feld)});
      // The tree below the field; the way down is named only to a match.
      std::vector<const Objekt*> open{feld.Inhalt};
      std::vector<const Objekt*> way;  // the Objekt of each open level but the field's
      while (!open.empty()) {
        const Objekt* node = open.back();
        // A level is used up: the Objekt that opened it leaves the way too. The field's own level
        // has none, hence the check.
        if (node == nullptr) {
          open.pop_back();
          if (!way.empty()) way.pop_back();
          continue;
        }
        // Moved on before descending, so that the walk resumes at the sibling once the subtree is
        // done.
        open.back() = node->next;
        if (Matches(*node, folded)) {
          std::string named;
          for (const Objekt* o : way) named += Called(*o) + " > ";
          matches.push_back({{x, y}, named + Called(*node)});
        }
        // Pushed even when the Inhalt is null; the next pass pops both entries again, which keeps
        // way one shorter than open.
        open.push_back(node->Inhalt);
        way.push_back(node);
      }
    }
  }
  return matches;
}

// Strictly greater, so further matches on the same cell are passed over. Past the last match it
// wraps round to 0, which is also the result for an empty list.
std::size_t FirstMatchAfter(const std::vector<Match>& matches, MapPosition after) {
  const auto order = [](MapPosition p) { return CellIndex(p.x, p.y); };
  for (std::size_t i = 0; i < matches.size(); ++i) {
    if (order(matches[i].at) > order(after)) return i;
  }
  return 0;
}

}  // namespace sl
