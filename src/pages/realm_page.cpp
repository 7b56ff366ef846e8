// The page of a realm.
#include "pages/realm_page.h"

#include <set>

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

// The JSON of the page inside a script element: no "<", ">" or "&" that HTML could read.
std::string ScriptSafe(const std::string& json) {
  std::string out;
  out.reserve(json.size());
  for (const char c : json) {
    if (c == '<') {
      out += "\\u003c";
    } else if (c == '>') {
      out += "\\u003e";
    } else if (c == '&') {
      out += "\\u0026";
    } else {
      out += c;
    }
  }
  return out;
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
  var felder = JSON.parse(document.getElementById('felder').textContent);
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
    var f = felder[pos];
    if (!f) return;
    auskunft.textContent = '';
    auskunft.setAttribute('data-pos', pos);
    var tabelle = neu('table');
    zeile(tabelle, 'Feld', f.pos);
    zeile(tabelle, 'Name', f.name);
    zeile(tabelle, 'Terrain', f.terrain);
    zeile(tabelle, 'Besitz', f.besitz);
    auskunft.appendChild(tabelle);
    if (f.inhalt.length === 0) {
      auskunft.appendChild(neu('p', 'Inhalt: nichts'));
      return;
    }
    auskunft.appendChild(neu('p', 'Inhalt:'));
    var liste = neu('ul');
    liste.className = 'inhalt';
    f.inhalt.forEach(function (o) {
      liste.appendChild(neu('li', o.typ + ' (' + o.anzahl + ') \u2013 ' + o.name + ', ' + o.besitz));
    });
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

nlohmann::ordered_json FieldFacts(const World& world, const Spielfeld& spielfeld,
                                  const FieldRange& range) {
  nlohmann::ordered_json facts = nlohmann::ordered_json::object();
  for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
    for (int r = range.firstRow; r <= range.lastRow; ++r) {
      const Objekt& feld = *spielfeld.at(c, r);
      const Objekt& look = Appearance(feld);
      const std::string pos =
          PositionLabel(static_cast<std::int16_t>(c), static_cast<std::int16_t>(r));
      nlohmann::ordered_json contents = nlohmann::ordered_json::array();
      for (const ChildNode* node = feld.Inhalt; node != nullptr; node = node->next) {
        const Objekt& child = *node->obj;
        // A camouflage is how something looks, not a thing that stands on the field.
        if (HasKind(child, kKindTarnung)) continue;
        const Objekt& seen = Appearance(child);
        contents.push_back({{"typ", Utf8(LookLabel(child))},
                            {"anzahl", seen.Anzahl},
                            {"name", Utf8(seen.Name.view())},
                            {"besitz", Owner(world, seen.Besitz)}});
      }
      facts[pos] = {{"pos", pos},
                    {"name", Utf8(look.Name.view())},
                    {"terrain", Utf8(TerrainName(CatalogueNumber(look.Typ)))},
                    {"besitz", Owner(world, look.Besitz)},
                    {"inhalt", contents}};
    }
  }
  return facts;
}

std::string RealmPage(const World& world, const Spieler& spieler, const Date& date) {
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
  html += EvaluationSection(world, spieler);
  html += "<script type=\"application/json\" id=\"felder\">" +
          ScriptSafe(FieldFacts(world, map, range).dump()) + "</script>\n<script>\n" +
          std::string(kScript) + "</script>\n";
  return html + PageEnd();
}

}  // namespace sl::pages
