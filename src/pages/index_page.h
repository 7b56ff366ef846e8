// The index of the pages that publish wrote: one link per realm with its player, the realms
// left out and why, and the statistics page when there is one.
#pragma once

#include <string>
#include <vector>

#include "pages/html.h"

namespace sl::pages {

// The index page's own file name; a realm of that name (ignoring case) gets no page.
inline constexpr std::string_view kIndexFile = "index.html";
// The statistics page's file name: "Statisti" is a name no realm may have.
inline constexpr std::string_view kStatisticsPageFile = "Statisti.html";

// A realm of the index (UTF-8): its page, or why it has none.
struct IndexEntry {
  std::string reich;
  std::string player;
  std::string file;  // empty when the realm has no page
  std::string why;   // why not
};

// The file of a realm's page ("Nordmark.html", UTF-8); empty, with why not, for a realm whose
// page would be the index.
std::string RealmPageFile(std::string_view reich, std::string& why);

std::string IndexPage(const std::vector<IndexEntry>& entries, bool statistics, const Date& date);
// A file name as part of a link: every byte outside letters, digits and -._~ as %XX.
std::string LinkTo(std::string_view utf8);

}  // namespace sl::pages
