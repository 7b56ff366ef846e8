// The page of a realm.
#include "pages/realm_page.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <set>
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

std::string Owner(const World& world, std::uint8_t besitz) {
  return Utf8(OwnerLabel(world, static_cast<std::int16_t>(besitz)).view());
}

// A kind of Objekt on one field for the field table: its look label (code page 437), how many
// there are, the first ones as they look, and the sum of the counts of the others.
struct Kind {
  std::string label;
  std::size_t count = 0;
  std::array<const Objekt*, kNamedOfAKind> named{};
  long long further = 0;
};

// Appends a code page 437 text as a column of the field table, after a tab unless it opens the
// line: in UTF-8, with every character that would end a column or a line, begin markup or an
// entity, or read as an escape written as \uXXXX, so nothing in it can end the script element.
void AppendColumn(std::string& out, std::string_view cp437, bool tab = true) {
  if (tab) out += '\t';
  for (const char ch : cp437) {
    const char32_t c = kCp437Unicode[static_cast<unsigned char>(ch)];
    if (c < 0x20 || c == '<' || c == '>' || c == '&' || c == '\\') {
      constexpr std::string_view kHex = "0123456789abcdef";
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
}

void AppendNumber(std::string& out, long long number) {
  std::array<char, 24> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr;
  out += '\t';
  out.append(digits.data(), end);
}

std::string Swatch(int fill, int frame) {
  return "<svg viewBox=\"-2 0 19 15\" aria-hidden=\"true\"><polygon points=\"" +
         HexPoints(0, 0, 0) + "\" fill=\"" + PaletteColour(frame) +
         "\" stroke=\"#777777\" stroke-width=\"0.5\"/>" + "<polygon points=\"" +
         HexPoints(0, 0, 2) + "\" fill=\"" + PaletteColour(fill) + "\"/></svg>";
}

std::string SymbolBox(const std::string& symbol) {
  return "<svg viewBox=\"-2 0 19 15\" aria-hidden=\"true\"><polygon points=\"" +
         HexPoints(0, 0, 0) + "\" fill=\"#55FF55\"/>" + symbol + "</svg>";
}

std::string Item(const std::string& picture, const std::string& textHtml) {
  return "<li>" + picture + "<span>" + textHtml + "</span></li>\n";
}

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
  std::set<int> owners;
  for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
    for (int r = range.firstRow; r <= range.lastRow; ++r) {
      const Objekt& look = Appearance(*spielfeld.at(c, r));
      if (look.Typ > 1 && look.Besitz != 0) owners.insert(look.Besitz);
    }
  }
  for (const int owner : owners) {
    const int colour = OwnerColour(owner);
    html += Item(Swatch(colour, colour), Escaped(Owner(world, static_cast<std::uint8_t>(owner))));
  }
  html +=
      "</ul>\n<h3>Truppen (Buchstabe in der Farbe des Besitzers)</h3>\n<ul class=\"legende\">\n";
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

}  // namespace

void AppendFieldTable(std::string& out, const World& world, const Spielfeld& spielfeld,
                      const FieldRange& range) {
  // The owners' labels, each made once.
  std::array<std::string, 256> owners;
  std::array<bool, 256> labelled{};
  const auto owner = [&](std::uint8_t besitz) -> const std::string& {
    if (!labelled[besitz]) {
      owners[besitz] = OwnerLabel(world, static_cast<std::int16_t>(besitz)).str();
      labelled[besitz] = true;
    }
    return owners[besitz];
  };
  // The kinds of one field in the order they are first met, kept from field to field.
  std::vector<Kind> kinds;
  std::size_t used = 0;
  for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
    for (int r = range.firstRow; r <= range.lastRow; ++r) {
      const Objekt& feld = *spielfeld.at(c, r);
      const Objekt& look = Appearance(feld);
      used = 0;
      for (const Objekt* node = feld.Inhalt; node != nullptr; node = node->next) {
        const Objekt& child = *node;
        // A camouflage is how something looks, not a thing that stands on the field.
        if (HasKind(child, kKindTarnung)) continue;
        std::string label = LookLabel(child);
        const auto found = std::find_if(kinds.begin(), kinds.begin() + static_cast<long>(used),
                                        [&](const Kind& k) { return k.label == label; });
        Kind* kind = found != kinds.begin() + static_cast<long>(used) ? &*found : nullptr;
        if (kind == nullptr) {
          if (used == kinds.size()) kinds.emplace_back();
          kind = &kinds[used++];
          kind->label = std::move(label);
          kind->count = 0;
          kind->further = 0;
        }
        const Objekt& seen = Appearance(child);
        if (kind->count < kNamedOfAKind) {
          kind->named[kind->count] = &seen;
        } else {
          kind->further += seen.Anzahl;
        }
        ++kind->count;
      }
      AppendColumn(out, PositionLabel(static_cast<std::int16_t>(c), static_cast<std::int16_t>(r)),
                   false);
      AppendColumn(out, look.Name.view());
      AppendColumn(out, TerrainName(CatalogueNumber(look.Typ)));
      AppendColumn(out, owner(look.Besitz));
      for (std::size_t k = 0; k < used; ++k) {
        const Kind& kind = kinds[k];
        const std::size_t named = std::min(kind.count, kNamedOfAKind);
        // The labels the catalogues spell without umlauts, spelled right (they are ASCII).
        AppendColumn(out, Cp437FromUtf8(PageSpelling(kind.label)).value_or(kind.label));
        AppendNumber(out, static_cast<long long>(named));
        AppendNumber(out, static_cast<long long>(kind.count - named));
        AppendNumber(out, kind.further);
        for (std::size_t n = 0; n < named; ++n) {
          AppendNumber(out, kind.named[n]->Anzahl);
          AppendColumn(out, kind.named[n]->Name.view());
          AppendColumn(out, owner(kind.named[n]->Besitz));
        }
      }
      out += '\n';
    }
  }
}

namespace {

std::string Page(const World& world, const Spieler& spieler, const Date& date,
                 const ReportFacts& facts) {
  const Spielfeld& map = spieler.spielfeld;
  const FieldRange range = KnownFields(map, kMargin);
  const std::string reich = Utf8(spieler.Reich.view());
  std::string html = PageHead(reich + " – Karte und Auswertung");
  html += "<header>\n<h1>Reich " + Escaped(reich) +
          "</h1>\n<p class=\"untertitel\">Spieler: " + EscapedCp437(spieler.Name.view()) +
          " · Stand: " + DateText(date) + "</p>\n</header>\n";
  html +=
      "<section id=\"kartenteil\">\n<h2>Karte</h2>\n<div class=\"knoepfe\">"
      "<button type=\"button\" id=\"knopf-gelaende\" aria-pressed=\"true\">Gelände</button>"
      "<button type=\"button\" id=\"knopf-politisch\" aria-pressed=\"false\">Politisch</button>"
      "</div>\n<div class=\"karte\">\n";
  html += SvgMap(map, range);
  html +=
      "</div>\n<div id=\"auskunft\" aria-live=\"polite\">Ein Feld antippen oder mit der Maus "
      "darauf zeigen: hier steht dann, was darauf ist.</div>\n</section>\n";
  html += Legend(world, map, range);
  html += EvaluationSection(world, spieler, facts);
  html += "<script type=\"text/plain\" id=\"felder\">\n";
  AppendFieldTable(html, world, map, range);
  html += "</script>\n<script>\n";
  html += kScript;
  html += "</script>\n";
  return html + PageEnd();
}

}  // namespace

std::string RealmPage(const World& world, const Spieler& spieler, const Date& date) {
  return Page(world, spieler, date, PlayerReportFacts(world, spieler, OthersBuildings::AsTheyLook));
}

std::string RealmPage(const World& world, const Spieler& spieler, const Date& date,
                      const ReportFacts& facts) {
  return Page(world, spieler, date, facts);
}

}  // namespace sl::pages
