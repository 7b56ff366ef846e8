// The statistics page.
#include "pages/statistics_page.h"

#include <array>
#include <map>

#include "platform/text.h"
#include "reports/statistics.h"

namespace sl::pages {

namespace {

// What each tally of the statistics counts, for the legend.
std::string_view Meaning(TallyKey key) {
  // A key without a case keeps its column, but with an empty tooltip and an empty explanation in
  // the legend; a new tally in StatEntries therefore needs a case here.
  switch (key) {
    case kKrieger:
      return "Krieger";
    case kReiter:
      return "Reiter";
    case kSchiffe:
      return "Schiffe";
    case kGefangen:
      return "Gefangene";
    case kSklaven:
      return "Sklaven";
    case kHeerfuehrer:
      return "Heerführer";
    case kGeld:
      return "Taler: das Geld des Reichs";
    case kDorf:
      return "Dörfer";
    case kStadt:
      return "Städte, die Hauptstadt mitgezählt";
    case kHandkart:
      return "Handelskarten";
    case kMine:
      return "Minen";
    case kZauberer:
      return "Zauberer";
    case kSpion:
      return "Spione";
    case kFeld:
      return "Bevölkerung: die Einwohner der Felder des Reichs";
    case kSteuer:
      return "Einnahmen: die Steuer der Felder und Siedlungen";
    case kRuestwert:
      return "Rüstwert: der militärische Wert";
    case kKleinfel:
      return "Felder des Reichs";
    case kMGS:
      return "Gesamtstärke der Truppen außer Schiffen (Wert mal Anzahl)";
    default:
      return "";
  }
}

// "|Kr:" as "Kr", in UTF-8.
std::string Abbreviation(std::string_view label) {
  // Each mark is taken off only where it stands, so a label without them passes unchanged.
  if (label.starts_with('|')) label.remove_prefix(1);
  if (label.ends_with(':')) label.remove_suffix(1);
  return Utf8FromCp437(label);
}

// The title goes in as HTML, so the caller escapes it.
std::string Row(const std::string& titleHtml, const TallyRow& row) {
  std::string html = "<tr><th scope=\"row\">" + titleHtml + "</th>";
  for (const auto& line : StatEntries()) {
    for (const StatEntry& entry : line) {
      // The heading in StatisticsPage walks the same entries and skips the same empty labels. If
      // only one of the two skipped them, the values would stand under the wrong abbreviations.
      if (entry.label.empty()) continue;
      html += "<td>" + std::to_string(StatValue(row, entry.key)) + "</td>";
    }
  }
  return html + "</tr>\n";
}

}  // namespace

std::string StatisticsPage(const TallyTable& table, const Date& date) {
  std::string html = PageHead("Statistik");
  html += "<header>\n<h1>Statistik aller Reiche</h1>\n<p class=\"untertitel\">Stand: " +
          DateText(date) +
          "</p>\n</header>\n<div class=\"tabelle\">\n<table class=\"statistik\" "
          "id=\"statistik\">\n<thead><tr><th scope=\"col\">Reich (Spieler)</th>";
  // Filled in the same pass as the column heads, so that both have the same order, and written
  // below the table.
  std::string legend;
  for (const auto& line : StatEntries()) {
    for (const StatEntry& entry : line) {
      if (entry.label.empty()) continue;
      const std::string abbreviation = Escaped(Abbreviation(entry.label));
      html += "<th scope=\"col\"><abbr title=\"" + Escaped(Meaning(entry.key)) + "\">" +
              abbreviation + "</abbr></th>";
      legend += "<dt>" + abbreviation + "</dt><dd>" + Escaped(Meaning(entry.key)) + "</dd>\n";
    }
  }
  html += "</tr></thead>\n<tbody>\n";
  // Players and rows run in parallel: rows[i] holds the tallies of players[i], so there must be a
  // row for each player and no null pointer among the players.
  for (std::size_t i = 0; i < table.players.size(); ++i) {
    const Spieler& s = *table.players[i];
    std::string title = EscapedCp437(s.Reich.view()) + " (" + EscapedCp437(s.Name.view()) + ")";
    // The star is explained in the note below the table. The row itself is shown like the others.
    if (!IsRealPlayer(s)) title += "*";
    html += Row(title, table.rows[i]);
  }
  // Both results are rows of tallies themselves, so Row puts them under the same columns as the
  // realms.
  html += "</tbody>\n<tfoot>\n" + Row("Maximum", MaximumRow(table)) +
          Row("Minimum", MinimumRow(table)) + "</tfoot>\n</table>\n</div>\n";
  html +=
      "<p>* zählt nicht für Maximum und Minimum (Piraten, Non-Player-Char).</p>\n"
      "<section id=\"legende\">\n<h2>Legende</h2>\n<dl class=\"abkuerzungen\">\n" +
      legend + "</dl>\n</section>\n";
  return html + PageEnd();
}

}  // namespace sl::pages
