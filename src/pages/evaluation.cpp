// The evaluation as tables.
#include "pages/evaluation.h"

#include <algorithm>
#include <initializer_list>
#include <span>
#include <vector>

#include "pages/html.h"
#include "platform/text.h"
#include "reports/player_report.h"
#include "rules/catalogues.h"
#include "screen/panel.h"

namespace sl::pages {

namespace {

// A column of a table: its header, and whether it holds numbers (right-aligned, sorted as
// numbers).
struct Column {
  std::string_view label;
  bool number = false;
};

std::string Trimmed(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

std::string Shown(std::string_view cp437) {
  return Escaped(PageSpelling(Utf8FromCp437(Trimmed(cp437))));
}

// A name as the page shows it, or what stands for it where there is none ("unbenannt" or
// empty), set apart from a name.
std::string NameOr(std::string_view nameCp437, std::string_view insteadCp437) {
  const std::string name = Trimmed(nameCp437);
  if (!name.empty() && name != "unbenannt") return Shown(name);
  return "<span class=\"ohne-name\">" + Shown(insteadCp437) + "</span>";
}

// The sort value of a position: column, then row.
std::string PositionKey(const Objekt& feld) {
  return std::to_string(feld.x * 100 + feld.y);
}

// The position of a field as a link that taps the field on the map.
std::string PositionLink(const Objekt& feld) {
  const std::string pos = PlaceOf(feld);
  return "<a href=\"#" + pos + "\">" + pos + "</a>";
}

// The columns of the sortable tables, by the table's id: its header, and the style that gives
// each cell its column's alignment and label from its place in the row (counted from the row's
// end, so that a total's row, whose label spans the first columns, gets them too). The rows
// carry nothing twice.
constexpr Column kCardColumns[] = {{"Name"}, {"Anzahl", true}};
constexpr Column kFieldColumns[] = {
    {"Feld"}, {"Name"}, {"Terrain"}, {"Einwohner", true}, {"Wert in Taler", true}};
constexpr Column kBuildingColumns[] = {
    {"Feld"}, {"Name"}, {"Art"}, {"Besitzer"}, {"Einwohner", true}, {"Wert in Taler", true}};
constexpr Column kTroopColumns[] = {{"Name"}, {"Anzahl", true}, {"Art"}, {"Wert", true}};

struct SortableTable {
  std::string_view id;
  std::span<const Column> columns;
};
constexpr SortableTable kSortableTables[] = {
    {"auswertung-karten", kCardColumns},
    {"auswertung-felder", kFieldColumns},
    {"auswertung-gebaeude", kBuildingColumns},
    {"auswertung-truppen", kTroopColumns},
};

std::string Head(std::span<const Column> columns) {
  std::string html = "<thead><tr>";
  for (const Column& column : columns) {
    html += std::string("<th scope=\"col\"") + (column.number ? " class=\"zahl\"" : "") +
            " data-art=\"" + (column.number ? "zahl" : "text") + "\"><button type=\"button\">" +
            std::string(column.label) + "</button></th>";
  }
  return html + "</tr></thead>\n";
}

// The cells of the column that stands count-th from a row's end in the table; a cell that
// spans columns (a table's "keine") belongs to none.
std::string ColumnCells(std::string_view id, std::size_t count) {
  return "#" + std::string(id) + " td:not([colspan]):nth-last-child(" + std::to_string(count) + ")";
}

// A cell and, where its text does not sort as it should, the value it sorts by.
std::string Cell(const std::string& html, const std::string& key = {}) {
  return (key.empty() ? std::string("<td>") : "<td data-wert=\"" + Escaped(key) + "\">") + html +
         "</td>";
}

std::string Number(long long n) {
  return std::to_string(n);
}

// The start of a table up to its caption; a note that explains it named by its id.
std::string TableStart(std::string_view id, std::string_view caption, bool sortable,
                       std::string_view note = {}) {
  return "<table class=\"auswertung" + std::string(sortable ? " sortierbar" : "") + "\" id=\"" +
         std::string(id) + "\"" +
         (note.empty() ? std::string() : " aria-describedby=\"" + std::string(note) + "\"") +
         ">\n<caption>" + std::string(caption) + "</caption>\n";
}

std::string EmptyRow(std::size_t columns) {
  return "<tr class=\"leer\"><td colspan=\"" + std::to_string(columns) + "\">keine</td></tr>\n";
}

std::string Treasury(const ReportFacts& facts) {
  return TableStart("auswertung-schatz", "Reichsschatz", false) +
         "<tbody><tr><th scope=\"row\">Goldmünzen</th><td class=\"zahl\">" +
         Number(facts.treasury) + "</td></tr></tbody>\n</table>\n";
}

std::string Cards(const ReportFacts& facts) {
  std::string html = TableStart("auswertung-karten", "Du besitzt folgende Handelskarten", true) +
                     Head(kCardColumns) + "<tbody>\n";
  for (const Objekt* card : facts.cards) {
    html += "<tr>" + Cell(Shown(NthId(*card, 1).view())) + Cell(Number(card->Anzahl)) + "</tr>\n";
  }
  if (facts.cards.empty()) html += EmptyRow(2);
  return html + "</tbody>\n</table>\n";
}

std::string Total(std::size_t labelColumns, const std::string& label,
                  std::initializer_list<long long> sums) {
  std::string html = "<tfoot><tr class=\"summe\"><th scope=\"row\" colspan=\"" +
                     std::to_string(labelColumns) + "\">" + label + "</th>";
  for (const long long sum : sums) html += Cell(Number(sum));
  return html + "</tr></tfoot>\n";
}

std::string Fields(const ReportFacts& facts) {
  std::string html =
      TableStart("auswertung-felder", "Dein Reich besteht aus folgenden Feldern", true) +
      Head(kFieldColumns) + "<tbody>\n";
  long long people = 0;
  long long value = 0;
  for (const ReportField& field : facts.fields) {
    const Objekt& f = *field.feld;
    const std::string_view terrain = TerrainName(CatalogueNumber(f.Typ));
    html += "<tr>" + Cell(PositionLink(f), PositionKey(f)) + Cell(NameOr(f.Name.view(), terrain)) +
            Cell(Shown(terrain)) + Cell(Number(f.Anzahl)) + Cell(Number(f.Anzahl / 20)) + "</tr>\n";
    people += f.Anzahl;
    value += f.Anzahl / 20;
  }
  if (facts.fields.empty()) html += EmptyRow(5);
  html += "</tbody>\n";
  const std::size_t n = facts.fields.size();
  return html +
         Total(3, "Zusammen: " + Number(static_cast<long long>(n)) + (n == 1 ? " Feld" : " Felder"),
               {people, value}) +
         "</table>\n";
}

std::string Buildings(const World& world, const ReportFacts& facts) {
  std::string html = TableStart("auswertung-gebaeude", "Gebäude auf deinen Feldern", true) +
                     Head(kBuildingColumns) + "<tbody>\n";
  long long people = 0;
  long long value = 0;
  std::size_t n = 0;
  for (const ReportField& field : facts.fields) {
    for (const ReportBuilding& b : field.buildings) {
      const Objekt& shown = *b.shown;
      const std::string_view kind = BuildingName(CatalogueNumber(shown.Typ));
      html += "<tr>" + Cell(PositionLink(*field.feld), PositionKey(*field.feld)) +
              Cell(NameOr(shown.Name.view(), kind)) + Cell(Shown(kind)) +
              Cell(Shown(OwnerLabel(world, shown.Besitz).view())) + Cell(Number(shown.Anzahl)) +
              Cell(Number(shown.Anzahl / 10)) + "</tr>\n";
      people += shown.Anzahl;
      value += shown.Anzahl / 10;
      ++n;
    }
  }
  if (n == 0) html += EmptyRow(6);
  html += "</tbody>\n";
  return html +
         Total(4, "Zusammen: " + Number(static_cast<long long>(n)) + " Gebäude", {people, value}) +
         "</table>\n";
}

// The heading of the troops on a field: its position and, as the report names it, the first
// 10 characters of its name; the realm's own field without a name by its terrain, another
// realm's by its position alone.
std::string FieldHeading(const ReportFacts& facts, const Objekt& feld) {
  const std::string name = Trimmed(feld.Name.view().substr(0, 10));
  const bool own = std::any_of(facts.fields.begin(), facts.fields.end(),
                               [&](const ReportField& f) { return f.feld == &feld; });
  if (own) return PositionLink(feld) + " " + NameOr(name, TerrainName(CatalogueNumber(feld.Typ)));
  if (name.empty() || name == "unbenannt") return PositionLink(feld);
  return PositionLink(feld) + " " + Shown(name);
}

// The troops and portable goods, a body of rows for each field they stand on, each troop's
// persons and goods right after it, one level further in.
std::string Troops(const ReportFacts& facts) {
  std::string html =
      TableStart("auswertung-truppen", "Du hast folgende Truppen", true, "auswertung-bkz") +
      Head(kTroopColumns);
  const Objekt* feld = nullptr;
  for (const ReportTroop& t : facts.troops) {
    if (t.feld != feld) {
      if (feld != nullptr) html += "</tbody>\n";
      feld = t.feld;
      html += "<tbody>\n<tr class=\"gruppe\"><th scope=\"rowgroup\" colspan=\"4\">" +
              FieldHeading(facts, *feld) + "</th></tr>\n";
    }
    const Objekt& c = *t.objekt;
    html += (t.level == 1 ? std::string("<tr>")
                          : "<tr data-stufe=\"" + std::to_string(t.level) + "\">") +
            Cell(NameOr(c.Name.view(), TypeLabel(c).view())) + Cell(Number(c.Anzahl)) +
            Cell(Shown(TypeLabel(c).view())) +
            Cell(Escaped(TroopValueText(c)),
                 HasId(c, "Schiffe") && !HasId(c, "Person") ? Number(c.Wert) : std::string()) +
            "</tr>\n";
  }
  html += feld != nullptr ? "</tbody>\n" : "<tbody>\n" + EmptyRow(4) + "</tbody>\n";
  return html +
         "</table>\n<p class=\"fussnote\" id=\"auswertung-bkz\">Der Wert eines Schiffs steht "
         "als seine drei Ziffern: B die Hunderter, K die Zehner, Z die Einer (B:3 K:4 Z:5 ist "
         "der Wert 345). Im Rüstwert zählt jedes Schiff 5 × (2 × B + K + Z), und 5 × (5 − B) "
         "dazu, wo B unter 5 liegt: bei B:3 K:4 Z:5 also 5 × (6 + 4 + 5 + 2) = 85. Personen "
         "haben keinen Wert.</p>\n";
}

// Sorts a table of class "sortierbar" by the column whose header button is clicked, the
// same column again the other way; numbers by their value (a cell's data-wert where it has
// one), texts in German order, cells without a value last. Each body of rows is sorted on its
// own: its group row stays on top, and the rows a level further in stay after their row.
// A link to a field of the map brings the map into view.
constexpr std::string_view kSortScript = R"((function () {
  function schluessel(zeile, spalte, zahl) {
    var zelle = zeile.cells[spalte];
    var text = !zelle ? '' : zelle.hasAttribute('data-wert') ? zelle.getAttribute('data-wert') : zelle.textContent;
    text = text.trim();
    if (!zahl) return text;
    return text === '' ? NaN : Number(text);
  }
  function vergleiche(a, b, zahl, auf) {
    if (zahl && (isNaN(a) || isNaN(b))) return isNaN(a) ? (isNaN(b) ? 0 : 1) : -1;
    var v = zahl ? a - b : a.localeCompare(b, 'de');
    return auf ? v : -v;
  }
  function sortiere(tabelle, koepfe, spalte) {
    var kopf = koepfe[spalte];
    var auf = kopf.getAttribute('aria-sort') !== 'ascending';
    var zahl = kopf.getAttribute('data-art') === 'zahl';
    koepfe.forEach(function (k) { k.removeAttribute('aria-sort'); });
    kopf.setAttribute('aria-sort', auf ? 'ascending' : 'descending');
    Array.prototype.forEach.call(tabelle.tBodies, function (rumpf) {
      var oben = [];
      var bloecke = [];
      Array.prototype.forEach.call(rumpf.rows, function (zeile) {
        var stufe = Number(zeile.getAttribute('data-stufe') || 1);
        if (zeile.classList.contains('gruppe')) {
          oben.push(zeile);
        } else if (stufe > 1 && bloecke.length > 0) {
          bloecke[bloecke.length - 1].zeilen.push(zeile);
        } else {
          bloecke.push({zeilen: [zeile], wert: schluessel(zeile, spalte, zahl), nr: bloecke.length});
        }
      });
      bloecke.sort(function (a, b) { return vergleiche(a.wert, b.wert, zahl, auf) || a.nr - b.nr; });
      oben.forEach(function (zeile) { rumpf.appendChild(zeile); });
      bloecke.forEach(function (b) { b.zeilen.forEach(function (zeile) { rumpf.appendChild(zeile); }); });
    });
  }
  document.querySelectorAll('table.sortierbar').forEach(function (tabelle) {
    var koepfe = Array.prototype.slice.call(tabelle.tHead.rows[0].cells);
    koepfe.forEach(function (kopf, spalte) {
      kopf.querySelector('button').addEventListener('click', function () { sortiere(tabelle, koepfe, spalte); });
    });
  });
  var karte = document.getElementById('kartenteil');
  document.getElementById('auswertung').addEventListener('click', function (e) {
    var a = e.target.closest ? e.target.closest('a[href^="#"]') : null;
    if (!a || !karte) return;
    karte.scrollIntoView();
    // The same link again changes no address, so the map hears of it here: it taps anew.
    if (a.getAttribute('href') === location.hash) window.dispatchEvent(new HashChangeEvent('hashchange'));
  });
})();
)";

}  // namespace

std::string EvaluationStyle() {
  std::string numbers;
  std::string stacked;
  for (const SortableTable& table : kSortableTables) {
    const std::size_t n = table.columns.size();
    for (std::size_t i = 0; i < n; ++i) {
      const Column& column = table.columns[i];
      const std::string cells = ColumnCells(table.id, n - i);
      stacked += cells + "::before{content:\"" + std::string(column.label) + ": \"}\n";
      if (!column.number) continue;
      numbers += (numbers.empty() ? "" : ",") + cells;
      stacked += cells + "{text-align:left}\n";
    }
  }
  return numbers + "{text-align:right}\n@media (max-width:40em){\n" + stacked + "}\n";
}

std::string PageSpelling(std::string_view utf8) {
  if (utf8 == "Goldmuenzen") return "Goldmünzen";
  if (utf8 == "Archeologe") return "Archäologe";
  return std::string(utf8);
}

std::string EvaluationSection(const World& world, const Spieler& spieler,
                              const ReportFacts& facts) {
  return "<section id=\"auswertung\">\n<h2>Auswertung für " + Shown(spieler.Reich.view()) +
         "</h2>\n" + Treasury(facts) + Cards(facts) + Fields(facts) + Buildings(world, facts) +
         Troops(facts) + "</section>\n<script>\n" + std::string(kSortScript) + "</script>\n";
}

}  // namespace sl::pages
