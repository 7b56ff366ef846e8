// The index of what publish wrote, for the game master: every realm with its player, its page
// with a small picture of its map and its text copy, or in words why it has no page; and the
// statistics page when there is one.
#pragma once

#include <string>
#include <vector>

#include "pages/html.h"
#include "storage/result.h"

namespace sl::pages {

// The index page's own file name; a realm of that name (ignoring case) gets no page.
inline constexpr std::string_view kIndexFile = "index.html";
// The statistics page's file name: "Statisti" is a name no realm may have.
inline constexpr std::string_view kStatisticsPageFile = "Statisti.html";

// A realm of the index (UTF-8): its page with the picture of its map, or why it has none, and
// its text copy.
struct IndexEntry {
  std::string reich;
  std::string player;
  std::string file;     // empty when the realm has no page
  std::string why;      // why not, in words
  std::string text;     // the text copy's file; empty when there is none
  std::string picture;  // the map's small picture (SvgMapPicture), beside the page
};

// Why a realm has no page, as the game master reads it (UTF-8, no error numbers): the realm's
// name cannot name a file, its map file is not there yet, is damaged or cannot be read.
std::string WhyNoPage(const StorageResult& refused);

// The file of a realm's page ("Nordmark.html", UTF-8); empty, with why not, for a realm whose
// page would be the index.
std::string RealmPageFile(std::string_view reich, std::string& why);

std::string IndexPage(const std::vector<IndexEntry>& entries, bool statistics, const Date& date);
// A file name as part of a link: every byte outside letters, digits and -._~ as %XX.
std::string LinkTo(std::string_view utf8);

}  // namespace sl::pages
