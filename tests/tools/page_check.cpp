// Looks at a browser's screenshot of a realm's page: the map is found as the black rectangle
// it is drawn on (the first row of pure black on the page), and at every field of the page's
// SVG the screenshot must have that field's fill, right of its symbols; below the map the
// legend must show every terrain colour. With "tap" instead of a screenshot, it names a field
// of the page that holds something and the first line the page shows for it, read from the
// page's field table.
//
//   page_check SCREENSHOT.png PAGE.html gelaende|politisch
//   page_check tap PAGE.html
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "support/field_table.h"

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Field {
  int column = 0;
  int row = 0;
  unsigned colour = 0;
};

// The column and row of a position label: A..Z, then AA..QQ.
bool Place(const std::string& label, int& column, int& row) {
  const std::size_t digits = label.find_first_of("0123456789");
  if (digits == 0 || digits == std::string::npos) return false;
  column = digits == 1 ? label[0] - 'A' + 1 : label[0] - 'A' + 27;
  row = std::stoi(label.substr(digits));
  return true;
}

int Tap(const std::string& page) {
  for (const sl::test::FieldRow& row : sl::test::FieldTableOfPage(page)) {
    if (!row.ok) return 1;
    if (row.kinds.empty()) continue;
    const sl::test::FieldKind& kind = row.kinds.front();
    const sl::test::NamedObjekt& first = kind.named.front();
    std::cout << row.pos << "\n"
              << kind.label << " (" << first.anzahl << ") \u2013 " << first.name << ", "
              << first.besitz << "\n";
    return 0;
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "tap") return Tap(Read(argv[2]));
  if (argc != 4) {
    std::cerr << "page_check SCREENSHOT.png PAGE.html gelaende|politisch\n";
    return 2;
  }
  const std::string page = Read(argv[2]);
  const std::string layer = argv[3];
  int width = 0;
  int height = 0;
  int channels = 0;
  const std::unique_ptr<unsigned char, void (*)(void*)> pixels(
      stbi_load(argv[1], &width, &height, &channels, 3), stbi_image_free);
  if (!pixels) {
    std::cerr << argv[1] << ": kein Bild\n";
    return 1;
  }
  const auto at = [&](int x, int y) {
    const unsigned char* p = pixels.get() + (static_cast<std::size_t>(y) * width + x) * 3;
    return (unsigned{p[0]} << 16) | (unsigned{p[1]} << 8) | p[2];
  };

  std::smatch m;
  if (!std::regex_search(page, m, std::regex(R"re(viewBox="(-?\d+) (-?\d+) (\d+) (\d+)")re"))) {
    std::cerr << "kein viewBox\n";
    return 1;
  }
  const double vx = std::stod(m[1]);
  const double vy = std::stod(m[2]);
  const double vw = std::stod(m[3]);
  const double vh = std::stod(m[4]);

  // The map: the first row with pure black, and the longest black run in it.
  int top = -1;
  int left = 0;
  int run = 0;
  for (int y = 0; y < height && top < 0; ++y) {
    for (int x = 0; x < width; ++x) {
      if (at(x, y) != 0) continue;
      int end = x;
      while (end < width && at(end, y) == 0) ++end;
      if (end - x > run) {
        run = end - x;
        left = x;
        top = y;
      }
      x = end;
    }
  }
  if (top < 0 || run < 100) {
    std::cerr << "keine Karte im Bild\n";
    return 1;
  }
  const double scale = run / vw;
  const int bottom = top + static_cast<int>(vh * scale);

  const std::size_t from = page.find("<g id=\"ebene-" + layer + "\"");
  const std::string part = page.substr(from, page.find("</g>\n</g>", from) - from);
  const std::regex field(
      R"re(data-pos="([A-Z]+[0-9]+)">(?:<polygon points="[^"]*" fill="#[0-9A-F]{6}"/>)?<polygon class="fuellung" points="[^"]*" fill="#([0-9A-F]{6})")re");
  int fields = 0;
  int wrong = 0;
  for (auto it = std::sregex_iterator(part.begin(), part.end(), field);
       it != std::sregex_iterator(); ++it, ++fields) {
    int c = 0;
    int r = 0;
    if (!Place((*it)[1], c, r)) return 1;
    const unsigned colour = static_cast<unsigned>(std::stoul((*it)[2], nullptr, 16));
    const double ux = c * 14 + 12.5;
    const double uy = r * 14 + (c % 2 == 0 ? 7 : 0) + 7.5;
    const int x = left + static_cast<int>((ux - vx) * scale);
    const int y = top + static_cast<int>((uy - vy) * scale);
    if (x < 0 || y < 0 || x >= width || y >= height) {
      std::cerr << (*it)[1] << ": nicht im Bild\n";
      ++wrong;
    } else if (at(x, y) != colour) {
      std::fprintf(stderr, "%s: bei %d,%d #%06X statt #%06X\n", std::string((*it)[1]).c_str(), x, y,
                   at(x, y), colour);
      ++wrong;
    }
  }
  if (fields == 0) {
    std::cerr << "keine Felder in der Seite\n";
    return 1;
  }

  // The legend's terrain swatches below the map.
  const std::set<unsigned> terrain = {0x000000, 0x0000AA, 0x55FF55, 0x00AA00, 0xAA00AA,
                                      0xFFFF55, 0xAA5500, 0xAAAAAA, 0x555555};
  std::map<unsigned, int> seen;
  for (int y = bottom + 1; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (terrain.count(at(x, y)) != 0) ++seen[at(x, y)];
    }
  }
  for (const unsigned colour : terrain) {
    if (seen[colour] < 10) {
      std::fprintf(stderr, "Legende: keine Farbe #%06X unter der Karte\n", colour);
      ++wrong;
    }
  }
  std::cout << fields << " Felder, Karte bei " << left << "," << top << " Breite " << run
            << ", Fehler: " << wrong << "\n";
  return wrong == 0 ? 0 : 1;
}
