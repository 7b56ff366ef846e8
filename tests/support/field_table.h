// The field table of a realm's page read back, as the page's script reads it: the tests' and
// the browser check's view of what a tap on a field shows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sl::test {

// One Objekt the table names: its count, name and owner.
struct NamedObjekt {
  std::string anzahl;
  std::string name;
  std::string besitz;
  bool operator==(const NamedObjekt&) const = default;
};

// A kind of Objekt on a field: its label, the named ones, how many more, their counts summed.
struct FieldKind {
  std::string label;
  std::vector<NamedObjekt> named;
  std::string further;
  std::string furtherSum;
  bool operator==(const FieldKind&) const = default;
};

struct FieldRow {
  std::string pos;
  std::string name;
  std::string terrain;
  std::string besitz;
  std::vector<FieldKind> kinds;
  bool ok = true;  // false when the columns do not make up the row's shape
};

// A text of the table with its \uXXXX escapes undone, in UTF-8.
inline std::string TableText(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 5 < text.size() && text[i + 1] == 'u') {
      const unsigned c =
          static_cast<unsigned>(std::stoul(std::string(text.substr(i + 2, 4)), nullptr, 16));
      if (c < 0x80) {
        out += static_cast<char>(c);
      } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
      } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
      }
      i += 5;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The rows of a table (the text between the script element's tags), in its order.
inline std::vector<FieldRow> ReadFieldTable(std::string_view table) {
  std::vector<FieldRow> rows;
  std::size_t from = 0;
  while (from < table.size()) {
    std::size_t end = table.find('\n', from);
    if (end == std::string_view::npos) end = table.size();
    const std::string_view line = table.substr(from, end - from);
    from = end + 1;
    if (line.empty()) continue;
    std::vector<std::string> columns;
    for (std::size_t at = 0;;) {
      const std::size_t tab = line.find('\t', at);
      columns.push_back(TableText(line.substr(at, tab == std::string_view::npos ? tab : tab - at)));
      if (tab == std::string_view::npos) break;
      at = tab + 1;
    }
    FieldRow row;
    if (columns.size() < 4) {
      row.ok = false;
      rows.push_back(row);
      continue;
    }
    row.pos = columns[0];
    row.name = columns[1];
    row.terrain = columns[2];
    row.besitz = columns[3];
    std::size_t i = 4;
    while (row.ok && i < columns.size()) {
      if (i + 4 > columns.size()) {
        row.ok = false;
        break;
      }
      FieldKind kind;
      kind.label = columns[i];
      const std::size_t named = std::stoul(columns[i + 1]);
      kind.further = columns[i + 2];
      kind.furtherSum = columns[i + 3];
      i += 4;
      if (i + 3 * named > columns.size()) {
        row.ok = false;
        break;
      }
      for (std::size_t n = 0; n < named; ++n, i += 3) {
        kind.named.push_back({columns[i], columns[i + 1], columns[i + 2]});
      }
      row.kinds.push_back(kind);
    }
    rows.push_back(row);
  }
  return rows;
}

// The table of a whole page; empty when the page has none.
inline std::vector<FieldRow> FieldTableOfPage(std::string_view page) {
  constexpr std::string_view kOpen = "<script type=\"text/plain\" id=\"felder\">\n";
  const std::size_t from = page.find(kOpen);
  if (from == std::string_view::npos) return {};
  const std::size_t start = from + kOpen.size();
  return ReadFieldTable(page.substr(start, page.find("</script>", start) - start));
}

}  // namespace sl::test
