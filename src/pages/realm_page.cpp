// The page of a realm.
#include "pages/realm_page.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <set>
#include <string_view>
#include <vector>

#include "pages/evaluation.h"
#include "pages/svg_map.h"
#include "platform/text.h"
#include "rules/catalogues.h"
#include "screen/hexmap.h"
#include "screen/panel.h"

namespace sl::pages {

namespace {

std::string Utf8(std::string_view cp437) {
  return Utf8FromCp437(cp437);
}

// Gives plain UTF-8; Legend escapes it. The field table takes OwnerLabel directly instead, because
// AppendColumn expects code page 437.
std::string Owner(const World& world, std::uint8_t besitz) {
  return Utf8(OwnerLabel(world, static_cast<std::int16_t>(besitz)).view());
}

// A kind of Objekt on one field for the field table: its look label (code page 437), how many
// there are, the first ones as they look, and the sum of the counts of the others.
struct Kind {
  // The key by which AppendFieldTable groups the contents of a field, in the spelling of the
  // catalogues.
  std::string label;
  // Counts all of the kind, the named ones included, so the number of the others is this less the
  // named ones.
  std::size_t count = 0;
  // Borrowed pointers, valid up to the smaller of count and kNamedOfAKind. Entries after that may
  // be left from an earlier field and must not be read.
  std::array<const Objekt*, kNamedOfAKind> named{};
  long long further = 0;
};

// Appends a code page 437 text as a column of the field table, after a tab unless it opens the
// line: in UTF-8, with every character that would end a column or a line, begin markup or an
// entity, or read as an escape written as \uXXXX, so nothing in it can end the script element.
void AppendColumn(std::string& out, std::string_view cp437, bool tab = true) {
  // The opening column must have no tab before it, since the page's script takes everything before
  // the first tab as the field's key.
  if (tab) out += '\t';
  for (const char ch : cp437) {
    // Without the cast, a byte from 0x80 on could be negative where char is signed and would index
    // before the table.
    const char32_t c = kCp437Unicode[static_cast<unsigned char>(ch)];
    if (c < 0x20 || c == '<' || c == '>' || c == '&' || c == '\\') {
      constexpr std::string_view kHex = "0123456789abcdef";
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      // Two bytes of UTF-8: the upper bits go into the first and the lower six into the second.
      // For ü, U+00FC, that gives C3 BC.
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      // Three bytes, as for the shades and frame characters: U+2591 becomes E2 96 91. No fourth
      // byte is needed, as code page 437 has no character above U+FFFF.
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
}

void AppendNumber(std::string& out, long long number) {
  // The longest long long takes 20 characters with its sign, so to_chars has room enough. It
  // writes no closing null, which is why the end pointer bounds the append.
  std::array<char, 24> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr;
  out += '\t';
  out.append(digits.data(), end);
}

// SVG paints in the order written, so the frame's hexagon comes first and the fill is laid over
// it. The picture is hidden from screen readers because the words beside it in Item say the same.
std::string Swatch(int fill, int frame) {
  return "<svg viewBox=\"-2 0 19 15\" aria-hidden=\"true\"><polygon points=\"" +
         HexPoints(0, 0, 0) + "\" fill=\"" + PaletteColour(frame) +
         "\" stroke=\"#777777\" stroke-width=\"0.5\"/>" + "<polygon points=\"" +
         HexPoints(0, 0, 2) + "\" fill=\"" + PaletteColour(fill) + "\"/></svg>";
}

// The symbol is finished markup from the map's own drawing functions, so the legend shows the
// shapes as the map does. It follows the hexagon in order to lie on top of it.
std::string SymbolBox(const std::string& symbol) {
  return "<svg viewBox=\"-2 0 19 15\" aria-hidden=\"true\"><polygon points=\"" +
         HexPoints(0, 0, 0) + "\" fill=\"#55FF55\"/>" + symbol + "</svg>";
}

// Both parts go in as HTML, so the caller must have escaped the text already.
std::string Item(const std::string& picture, const std::string& textHtml) {
  return "<li>" + picture + "<span>" + textHtml + "</span></li>\n";
}

// Terrains, troops and buildings are listed in full whatever the map holds. Only the list of
// owners depends on the range, which should be the one the map is drawn with.
std::string Legend(const World& world, const Spielfeld& spielfeld, const FieldRange& range) {
  std::string html = "<section id=\"legende\">\n<h2>Legende</h2>\n";
  html += "<h3>Gelände (Füllung: Bewuchs, Rand: Höhe)</h3>\n<ul class=\"legende\">\n";
  for (std::int16_t t = 0; t <= 15; ++t) {
    html += Item(Swatch(TerrainFillColour(t), TerrainFrameColour(t)),
                 EscapedCp437(TerrainName(static_cast<std::uint8_t>(t))));
  }
  html += "</ul>\n<h3>Politisch (Füllung: Besitzer)</h3>\n<ul class=\"legende\">\n";
  html += Item(Swatch(0, 0), "Wasser und Unbekanntes");
  html += Item(Swatch(15, 15), "herrenlos");
  // The set keeps each owner once, however many fields it has, and lists them by ascending number.
  std::set<int> owners;
  for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
    for (int r = range.firstRow; r <= range.lastRow; ++r) {
      // Reads the field as it looks, as the field table does, so the legend does not name an owner
      // whom a field's appearance hides.
      const Objekt& look = Appearance(*spielfeld.at(c, r));
      // Fields of type 0 or 1 and fields with owner 0 add nothing: the two fixed lines above stand
      // for them.
      if (look.Typ > 1 && look.Besitz != 0) owners.insert(look.Besitz);
    }
  }
  for (const int owner : owners) {
    const int colour = OwnerColour(owner);
    html += Item(Swatch(colour, colour), Escaped(Owner(world, static_cast<std::uint8_t>(owner))));
  }
  html +=
      "</ul>\n<h3>Truppen (Buchstabe in der Farbe des Besitzers)</h3>\n<ul class=\"legende\">\n";
  // The letters are passed on to TroopSymbolSvg, so they must be ones it knows. The 0 in the last
  // line asks for the symbol of a troop without a letter of its own.
  const std::pair<char, std::string_view> troops[] = {
      {'H', "Herrscher und Personen (Heerführer, Zauberer, Spion, Diplomat, Archäologe)"},
      {'K', "Krieger"},
      {'R', "Reiter"},
      {'S', "Schiffe"},
      {'A', "Sklaven"},
      {'P', "Pferde"},
      {'G', "Gefangene"},
      {'E', "Siedler"},
      {0, "andere Truppe"}};
  for (const auto& [letter, name] : troops) {
    html += Item(SymbolBox(TroopSymbolSvg(letter, 0, 0, 0)), Escaped(name));
  }
  html += "</ul>\n<h3>Gebäude</h3>\n<ul class=\"legende\">\n";
  for (int typ = 1; typ <= 4; ++typ) {
    html += Item(SymbolBox(BuildingSymbolSvg(typ, 0, 0)),
                 EscapedCp437(BuildingName(static_cast<std::uint8_t>(typ))));
  }
  return html + "</ul>\n</section>\n";
}

// Shows the facts of a field on hovering or tapping it; a hash #U12 taps the field U12, a hash
// #politisch or #gelaende switches the view.
constexpr std::string_view kScript = R"((function () {
  // The field table: one line per field, its columns separated by tabs (see AppendFieldTable).
  var felder = {};
  document.getElementById('felder').textContent.split('\n').forEach(function (z) {
    if (z) felder[z.slice(0, z.indexOf('\t'))] = z;
  });
  function klar(s) {
    return s.indexOf('\\') < 0 ? s : s.replace(/\\u([0-9a-f]{4})/g, function (m, h) {
      return String.fromCharCode(parseInt(h, 16));
    });
  }
  var karte = document.getElementById('karte');
  var auskunft = document.getElementById('auskunft');
  var ansichten = ['gelaende', 'politisch'];
  var aktuell = 'gelaende';
  function neu(tag, text) {
    var e = document.createElement(tag);
    if (text !== undefined) e.textContent = text;
    return e;
  }
  function zeile(tabelle, name, wert) {
    var tr = neu('tr');
    tr.appendChild(neu('th', name));
    tr.appendChild(neu('td', wert));
    tabelle.appendChild(tr);
  }
  function zeige(pos) {
    if (!felder[pos]) return;
    var f = felder[pos].split('\t').map(klar);
    auskunft.textContent = '';
    auskunft.setAttribute('data-pos', pos);
    var tabelle = neu('table');
    zeile(tabelle, 'Feld', f[0]);
    zeile(tabelle, 'Name', f[1]);
    zeile(tabelle, 'Terrain', f[2]);
    zeile(tabelle, 'Besitz', f[3]);
    auskunft.appendChild(tabelle);
    if (f.length === 4) {
      auskunft.appendChild(neu('p', 'Inhalt: nichts'));
      return;
    }
    auskunft.appendChild(neu('p', 'Inhalt:'));
    var liste = neu('ul');
    liste.className = 'inhalt';
    // Each kind: its label, how many are named, how many more there are and the sum of their
    // counts, then the count, name and owner of each named one.
    for (var i = 4; i + 3 < f.length;) {
      var typ = f[i], genannt = +f[i + 1], weitere = +f[i + 2], zusammen = f[i + 3];
      i += 4;
      for (var j = 0; j < genannt; ++j, i += 3) {
        liste.appendChild(neu('li', typ + ' (' + f[i] + ') \u2013 ' + f[i + 1] + ', ' + f[i + 2]));
      }
      if (weitere > 0) {
        liste.appendChild(neu('li', 'und ' + weitere + ' weitere ' + typ + ' (zusammen ' + zusammen + ')'));
      }
    }
    auskunft.appendChild(liste);
  }
  function feldVon(e) {
    return e.target && e.target.closest ? e.target.closest('[data-pos]') : null;
  }
  function waehle(pos) {
    karte.querySelectorAll('.gewaehlt').forEach(function (g) { g.classList.remove('gewaehlt'); });
    karte.querySelectorAll('[data-pos="' + pos + '"]').forEach(function (g) { g.classList.add('gewaehlt'); });
    zeige(pos);
  }
  karte.addEventListener('click', function (e) {
    var g = feldVon(e);
    if (g) waehle(g.getAttribute('data-pos'));
  });
  karte.addEventListener('mouseover', function (e) {
    var g = feldVon(e);
    if (g) zeige(g.getAttribute('data-pos'));
  });
  function ansicht(name) {
    aktuell = name;
    karte.setAttribute('data-ansicht', name);
    ansichten.forEach(function (a) {
      document.getElementById('knopf-' + a).setAttribute('aria-pressed', a === name ? 'true' : 'false');
    });
  }
  ansichten.forEach(function (a) {
    document.getElementById('knopf-' + a).addEventListener('click', function () { ansicht(a); });
  });
  function vomAnker() {
    var h = decodeURIComponent(location.hash.slice(1));
    if (ansichten.indexOf(h) >= 0) { ansicht(h); return; }
    if (!/^[A-Z]{1,2}[0-9]{1,2}$/.test(h)) return;
    var g = document.querySelector('#ebene-' + aktuell + ' [data-pos="' + h + '"] polygon');
    if (g) g.dispatchEvent(new MouseEvent('click', {bubbles: true, cancelable: true, view: window}));
  }
  window.addEventListener('hashchange', vomAnker);
  vomAnker();
})();
)";

// The style of the section of what is new: a list of its own scroll height, so that the map
// stays near the top on a phone however much changed; each entry wraps, its position a link
// wide enough to tap.
constexpr std::string_view kNewsStyle =
    R"(#neuigkeiten ul{list-style:none;padding:0;margin:0.3em 0;max-height:16em;overflow:auto;border:1px solid #999;background:#f4f4f4}
#neuigkeiten li{padding:0.25em 0.5em;border-top:1px solid #ddd;overflow-wrap:anywhere}
#neuigkeiten li:first-child{border-top:0}
#neuigkeiten a{display:inline-block;min-width:2.6em;font-weight:bold}
)";

// A position of the section taps its field on the map through the address, which the map's
// script follows, as a position of the evaluation does: the map is brought into view, and the
// same position again taps anew although the address stays the same.
constexpr std::string_view kNewsScript = R"((function () {
  var karte = document.getElementById('kartenteil');
  document.getElementById('neuigkeiten').addEventListener('click', function (e) {
    var a = e.target.closest ? e.target.closest('a[href^="#"]') : null;
    if (!a || !karte) return;
    karte.scrollIntoView();
    if (a.getAttribute('href') === location.hash) window.dispatchEvent(new HashChangeEvent('hashchange'));
  });
})();
)";

// The casts narrow without a check, so both numbers must be positions on the map.
std::string Position(int x, int y) {
  return PositionLabel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
}

// The address is the bare position, the form the map script's vomAnker looks for: the field U12 is
// linked as #U12.
std::string PositionLink(int x, int y) {
  const std::string pos = Position(x, y);
  return "<a href=\"#" + pos + "\">" + pos + "</a>";
}

// A value as the entry shows it: an empty one (a field without a name) as "(ohne)".
std::string ValueText(const std::string& value) {
  return value.empty() ? "(ohne)" : Escaped(value);
}

// The values as the page shows them, escaped.
std::string ValuesHtml(const std::vector<ValueChange>& values) {
  std::string text;
  // Each change reads as what, before and after, joined by commas: a name given to a nameless
  // field becomes "Name (ohne) → Nordmark".
  for (const ValueChange& v : values) {
    if (!text.empty()) text += ", ";
    text += Escaped(v.what) + " " + ValueText(v.before) + " → " + ValueText(v.after);
  }
  return text;
}

// What the entry of a field's own values says: a field shown for the first time by what it is
// now, another by what of it changed.
std::string FieldText(const std::vector<ValueChange>& values) {
  // The name of terrain 0 marks a field not known before. It is converted to UTF-8 because it is
  // compared with the values of the changes.
  const std::string unknown = Utf8(TerrainName(0));
  const auto terrain = std::find_if(values.begin(), values.end(), [&](const ValueChange& v) {
    return v.what == "Terrain" && v.before == unknown;
  });
  // Without a change from unknown terrain the field was on the map before, so old and new values
  // are both of interest.
  if (terrain == values.end()) return "Feld: " + ValuesHtml(values);
  std::string text = "neu auf der Karte: " + Escaped(terrain->after);
  std::string more;
  for (const ValueChange& v : values) {
    // Compares addresses, not contents, to leave out exactly the entry that already opened the
    // sentence.
    if (&v == &*terrain) continue;
    if (!more.empty()) more += ", ";
    more += Escaped(v.what) + " " + ValueText(v.after);
  }
  // The brackets appear only when something else is known. The values before are left out, since
  // nothing of the field was known: a new name X gives "(Name X)" after the terrain.
  return more.empty() ? text : text + " (" + more + ")";
}

// The path is escaped once here for all cases. The two kinds of move link to the other field, so
// the reader can follow the Objekt; the values are read for Changed alone, which leaves the switch
// for the last line.
std::string ObjektText(const ObjektChange& o) {
  const std::string path = Escaped(o.path);
  switch (o.kind) {
    case ObjektChangeKind::Added:
      return "neu: " + path;
    case ObjektChangeKind::Removed:
      return "weg: " + path;
    case ObjektChangeKind::MovedAway:
      return path + " nach " + PositionLink(o.otherX, o.otherY);
    case ObjektChangeKind::MovedHere:
      return path + " von " + PositionLink(o.otherX, o.otherY);
    case ObjektChangeKind::Changed:
      break;
  }
  return path + ": " + ValuesHtml(o.values);
}

}  // namespace

// Returns an empty text when there is no earlier turn to compare with, and Page takes that as the
// sign to leave out the section's style and script as well. Otherwise there is always a section: a
// notice that the old map is unreadable, a heading that nothing is new, or the list.
std::string NewsSection(const NewsOfTurn& news) {
  if (news.since <= 0) return {};
  const std::string since = std::to_string(news.since);
  std::string html = "<section id=\"neuigkeiten\">\n";
  // Must come before the test for no changes: an unreadable map with an empty list would otherwise
  // be reported as nothing new.
  if (!news.unreadable.empty()) {
    return html + "<h2>Neu seit Zug " + since + "</h2>\n<p>Was seit Zug " + since +
           " neu ist, fehlt hier: die Karte des Reichs aus Zug " + since + " ist nicht lesbar (" +
           Escaped(news.unreadable) + ").</p>\n</section>\n";
  }
  if (news.changes.fields.empty()) {
    return html + "<h2>Nichts Neues seit Zug " + since + "</h2>\n</section>\n";
  }
  html += "<h2>Neu seit Zug " + since + "</h2>\n<ul>\n";
  for (const FieldChanges& field : news.changes.fields) {
    // Each change is an entry of its own with the link repeated. A field with changed values of
    // its own and two changed Objekte gives three entries, the field's first.
    const std::string at = "<li>" + PositionLink(field.x, field.y) + " ";
    if (!field.field.empty()) html += at + FieldText(field.field) + "</li>\n";
    for (const ObjektChange& o : field.objekte) html += at + ObjektText(o) + "</li>\n";
  }
  return html + "</ul>\n</section>\n";
}

// An empty vector means that nothing is marked, and it is returned in the same cases in which
// NewsSection has no list of changes to offer. Otherwise there is one flag for each field of the
// whole map, not just of the range drawn.
std::vector<bool> ChangedFields(const NewsOfTurn& news) {
  std::vector<bool> marked;
  if (news.since <= 0 || !news.unreadable.empty()) return marked;
  marked.resize(static_cast<std::size_t>(kColumns) * kRows);
  // The index is not checked, so the positions must lie within kColumns and kRows.
  for (const FieldChanges& field : news.changes.fields) marked[CellIndex(field.x, field.y)] = true;
  return marked;
}

// Writes what the script's zeige reads, so the two must change together. A line has position,
// name, terrain and owner; then for each kind its label, the number named, the number of others
// and the sum of their counts; then count, name and owner of each named one. A single troop of 50
// therefore adds seven columns to the four: label, 1, 0, 0, 50, name, owner.
void AppendFieldTable(std::string& out, const World& world, const Spielfeld& spielfeld,
                      const FieldRange& range) {
  // The owners' labels, each made once.
  std::array<std::string, 256> owners;
  // Flags of their own, so that a label that happens to be empty also counts as made.
  std::array<bool, 256> labelled{};
  // A std::uint8_t cannot go beyond the 256 entries. The reference points into the array and stays
  // good until the function returns.
  const auto owner = [&](std::uint8_t besitz) -> const std::string& {
    if (!labelled[besitz]) {
      owners[besitz] = OwnerLabel(world, static_cast<std::int16_t>(besitz)).str();
      labelled[besitz] = true;
    }
    return owners[besitz];
  };
  // The kinds of one field in the order they are first met, kept from field to field.
  std::vector<Kind> kinds;
  // Only the first this many entries of kinds belong to the current field. The vector does not
  // shrink, so the entries after them are old ones, kept for reuse with their memory.
  std::size_t used = 0;
  for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
    for (int r = range.firstRow; r <= range.lastRow; ++r) {
      // Not tested for null, so the range must hold only fields that the map can give.
      const Objekt& feld = *spielfeld.at(c, r);
      const Objekt& look = Appearance(feld);
      used = 0;
      // The contents come from the field itself, while its name, terrain and owner below come from
      // its appearance.
      for (const Objekt* node = feld.Inhalt; node != nullptr; node = node->next) {
        const Objekt& child = *node;
        // A camouflage is how something looks, not a thing that stands on the field.
        if (HasKind(child, kKindTarnung)) continue;
        std::string label = LookLabel(child);
        // The search stops after the used entries. Going on to the end of the vector could find a
        // label left from an earlier field and count into an entry that is not written.
        const auto found = std::find_if(kinds.begin(), kinds.begin() + static_cast<long>(used),
                                        [&](const Kind& k) { return k.label == label; });
        Kind* kind = found != kinds.begin() + static_cast<long>(used) ? &*found : nullptr;
        if (kind == nullptr) {
          // Grows only when every entry is in use. Growing may move the entries, so the pointer is
          // taken afterwards, on the next line.
          if (used == kinds.size()) kinds.emplace_back();
          kind = &kinds[used++];
          // A reused entry must be given its label and have both numbers set back. The named
          // pointers can stay, because count bounds which of them are read.
          kind->label = std::move(label);
          kind->count = 0;
          kind->further = 0;
        }
        const Objekt& seen = Appearance(child);
        // Until it is raised below, count is also the index of the next free place. Once the
        // places are full, an Objekt adds just its Anzahl to the sum of the others.
        if (kind->count < kNamedOfAKind) {
          kind->named[kind->count] = &seen;
        } else {
          kind->further += seen.Anzahl;
        }
        ++kind->count;
      }
      // The position opens the line and is the key under which the script finds it, so it must be
      // spelled like the data-pos of the map.
      AppendColumn(out, PositionLabel(static_cast<std::int16_t>(c), static_cast<std::int16_t>(r)),
                   false);
      AppendColumn(out, look.Name.view());
      AppendColumn(out, TerrainName(CatalogueNumber(look.Typ)));
      AppendColumn(out, owner(look.Besitz));
      for (std::size_t k = 0; k < used; ++k) {
        const Kind& kind = kinds[k];
        // The loop below may read no more pointers than were stored, and the script steps over
        // exactly this many groups of three.
        const std::size_t named = std::min(kind.count, kNamedOfAKind);
        // The labels the catalogues spell without umlauts, spelled right (they are ASCII).
        AppendColumn(out, Cp437FromUtf8(PageSpelling(kind.label)).value_or(kind.label));
        // The three numbers follow in the order the script expects: how many are named, how many
        // are not, and the sum of the latter. With none left over the last two are 0, and the
        // script writes no line for the rest.
        AppendNumber(out, static_cast<long long>(named));
        AppendNumber(out, static_cast<long long>(kind.count - named));
        AppendNumber(out, kind.further);
        for (std::size_t n = 0; n < named; ++n) {
          AppendNumber(out, kind.named[n]->Anzahl);
          AppendColumn(out, kind.named[n]->Name.view());
          AppendColumn(out, owner(kind.named[n]->Besitz));
        }
      }
      // Written for empty fields too: their line has just the four columns, by which the script
      // knows to say that nothing is there.
      out += '\n';
    }
  }
}

namespace {

// Builds the page from top to bottom. The scripts come last because they look up their elements as
// soon as they run, and the field table must stand before the script that reads it.
std::string Page(const World& world, const Spieler& spieler, const Date& date,
                 const ReportFacts& facts, const NewsOfTurn& news) {
  const Spielfeld& map = spieler.spielfeld;
  // The map, the legend and the field table share this one range, so every field drawn has its
  // line in the table and its owner in the legend.
  const FieldRange range = KnownFields(map, kMargin);
  const std::string reich = Utf8(spieler.Reich.view());
  const std::string newsSection = NewsSection(news);
  // One flag decides on both the style and the script of the news. That script looks up the
  // section by its id and would fail on a page without it.
  const bool told = !newsSection.empty();
  std::string html =
      PageHead(reich + " – Karte und Auswertung",
               EvaluationStyle() +
                   (told ? std::string(kNewsStyle) + std::string(kMarkStyle) : std::string()));
  html += "<header>\n<h1>Reich " + Escaped(reich) +
          "</h1>\n<p class=\"untertitel\">Spieler: " + EscapedCp437(spieler.Name.view()) +
          " · Stand: " + DateText(date) + "</p>\n</header>\n";
  html += newsSection;
  html +=
      "<section id=\"kartenteil\">\n<h2>Karte</h2>\n<div class=\"knoepfe\">"
      "<button type=\"button\" id=\"knopf-gelaende\" aria-pressed=\"true\">Gelände</button>"
      "<button type=\"button\" id=\"knopf-politisch\" aria-pressed=\"false\">Politisch</button>"
      "</div>\n<div class=\"karte\">\n";
  // With no news to mark, ChangedFields gives an empty vector, so the call is the same either way.
  html += SvgMap(map, range, ChangedFields(news));
  html +=
      "</div>\n<div id=\"auskunft\" aria-live=\"polite\">Ein Feld antippen oder mit der Maus "
      "darauf zeigen: hier steht dann, was darauf ist.</div>\n</section>\n";
  html += Legend(world, map, range);
  html += EvaluationSection(world, spieler, facts);
  // The type text/plain keeps the browser from running the table. The line break after the tag
  // leaves an empty first line, which the script skips.
  html += "<script type=\"text/plain\" id=\"felder\">\n";
  AppendFieldTable(html, world, map, range);
  html += "</script>\n<script>\n";
  html += kScript;
  html += "</script>\n";
  // Comes after the map's script, which listens for the hashchange event that this one sends.
  if (told) {
    html += "<script>\n";
    html += kNewsScript;
    html += "</script>\n";
  }
  return html + PageEnd();
}

}  // namespace

// Works out the report's records itself and tells of no news. A caller that has the records
// already can pass them to the next overload and save that work.
std::string RealmPage(const World& world, const Spieler& spieler, const Date& date) {
  return Page(world, spieler, date, PlayerReportFacts(world, spieler, OthersBuildings::AsTheyLook),
              {});
}

// The facts must belong to the same world and Spieler, and be made with
// OthersBuildings::AsTheyLook as above; otherwise the evaluation would not match what the map
// shows.
std::string RealmPage(const World& world, const Spieler& spieler, const Date& date,
                      const ReportFacts& facts) {
  return Page(world, spieler, date, facts, {});
}

std::string RealmPage(const World& world, const Spieler& spieler, const Date& date,
                      const ReportFacts& facts, const NewsOfTurn& news) {
  return Page(world, spieler, date, facts, news);
}

}  // namespace sl::pages
