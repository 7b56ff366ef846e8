// The index page.
#include "pages/index_page.h"

#include <array>
#include <cstdio>

#include "platform/text.h"

namespace sl::pages {

std::string LinkTo(std::string_view utf8) {
  std::string link;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
        (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~') {
      link += c;
    } else {
      std::array<char, 4> hex{};
      std::snprintf(hex.data(), hex.size(), "%%%02X", byte);
      link += hex.data();
    }
  }
  return link;
}

std::string RealmPageFile(std::string_view reich, std::string& why) {
  std::string file = std::string(reich) + ".html";
  if (!SameButForCase(file, kIndexFile)) return file;
  why = std::string(kIndexFile) + " ist die Übersicht";
  return {};
}

std::string IndexPage(const std::vector<IndexEntry>& entries, bool statistics, const Date& date) {
  std::string html = PageHead("Die Seiten der Reiche");
  html +=
      "<header>\n<h1>Die Seiten der Reiche</h1>\n<p class=\"untertitel\">Stand: " + DateText(date) +
      "</p>\n</header>\n<p>Jedem Spieler geht nur die Seite seines Reichs zu.</p>\n"
      "<ul id=\"reiche\">\n";
  for (const IndexEntry& e : entries) {
    html += "<li>";
    if (e.file.empty()) {
      html += Escaped(e.reich) + " (" + Escaped(e.player) + "): keine Seite, " + Escaped(e.why);
    } else {
      html += "<a href=\"" + LinkTo(e.file) + "\">" + Escaped(e.reich) + "</a> (" +
              Escaped(e.player) + ")";
    }
    html += "</li>\n";
  }
  html += "</ul>\n";
  if (statistics) {
    html += "<p><a href=\"" + std::string(kStatisticsPageFile) +
            "\">Statistik aller Reiche</a> (nur für die Spielleitung)</p>\n";
  }
  return html + PageEnd();
}

}  // namespace sl::pages
