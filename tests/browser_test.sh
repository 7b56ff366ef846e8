#!/usr/bin/env bash
# The pages of the demo game in a real browser: Debian's chromium, headless, loads each page
# from the file system. For a realm's page, a screenshot of either view is looked at (every
# field of the map in its colour, the legend below it), on a wide and on a phone's screen, and
# a field named in the address (#Q10) is tapped by the page's own script: the dumped page must
# show what the field holds. A harness page of the test's own opens every page in a frame 1200
# and 400 pixels wide and writes what it measured into its own text: the page's width against
# the frame's (no sideways scrolling), every text's font size in pixels on the screen (none
# below 12; SVG text by the map's scale), the position labels' boxes against the symbols'
# boxes, and on a realm's page the order of the evaluation's rows after clicks on column
# headers and the field a click on a field's link taps. The statistics page and the index are
# loaded and looked into, and a text copy's bytes and how the browser reads them. One turn on,
# a realm's page with what is new since: on a phone, its marks, and the field its first
# position taps.
# Skipped (77) when there is no chromium.
#   browser_test.sh TOOL REPLAY PAGE_CHECK SOURCE_DIR WORK_DIR
set -uo pipefail
tool=$1 replay=$2 check=$3 source=$4 work=$5

browser=$(command -v chromium || command -v chromium-browser) ||
  { echo "browser_test: kein chromium, übersprungen"; exit 77; }

rm -rf "$work"
mkdir -p "$work/spiel"
"$replay" --dir "$work/spiel" --keys "$source/examples/demo.keys" >/dev/null ||
  { echo "browser_test: das Demo-Spiel entstand nicht" >&2; exit 1; }
"$tool" publish --dir "$work/spiel" --date 2026-12-24 --statistics "$work/seiten" >/dev/null 2>&1 ||
  { echo "browser_test: publish schlug fehl" >&2; exit 1; }

flags=(--headless --disable-gpu --hide-scrollbars --no-first-run --no-default-browser-check
       --user-data-dir="$work/profil" --virtual-time-budget=3000)
[ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)

failures=0
fail() { echo "browser_test: $*" >&2; failures=$((failures + 1)); }

# Chromium with the flags; its own chatter on standard error goes to a log.
run_browser() { "$browser" "${flags[@]}" "$@" 2>>"$work/chromium.log"; }

dom() {  # $1: the address; the page after its script ran
  run_browser --dump-dom "$1"
}

# The harness: pruefe.html#WIDTH#PAGE opens the page in a frame of that width.
cat >"$work/pruefe.html" <<'HTML'
<!DOCTYPE html>
<html><head><meta charset="utf-8"><style>body{margin:0}iframe{border:0;height:2400px;display:block}</style></head>
<body><pre id="ergebnis"></pre><iframe id="seite"></iframe>
<script>
var zeilen = [];
function sag(t) { zeilen.push(t); document.getElementById('ergebnis').textContent = zeilen.join('\n'); }
var rahmen = document.getElementById('seite');
rahmen.addEventListener('load', function () {
  var w = rahmen.contentWindow, d = rahmen.contentDocument;
  sag('breite ' + d.documentElement.scrollWidth + ' ' + w.innerWidth);
  var klein = 0;
  d.querySelectorAll('body *').forEach(function (e) {
    var text = Array.prototype.some.call(e.childNodes, function (n) { return n.nodeType === 3 && n.textContent.trim() !== ''; });
    if (!text || e.getClientRects().length === 0 || e.closest('script')) return;
    var groesse = parseFloat(w.getComputedStyle(e).fontSize);
    if (e instanceof w.SVGElement) groesse *= e.getScreenCTM().a;
    if (groesse < 12 && ++klein <= 5) sag('klein ' + e.tagName + ' ' + groesse.toFixed(1) + ' ' + e.textContent.trim().slice(0, 30));
  });
  sag('schrift ' + klein + ' unter 12');
  var symbole = Array.prototype.map.call(d.querySelectorAll('#symbole rect, #symbole circle'), function (s) { return s.getBBox(); });
  var bedeckt = 0;
  d.querySelectorAll('#karte .namen text').forEach(function (t) {
    var b = t.getBBox();
    symbole.forEach(function (s) {
      if (b.x < s.x + s.width && s.x < b.x + b.width && b.y < s.y + s.height && s.y < b.y + b.height && ++bedeckt <= 5) sag('bedeckt ' + t.textContent);
    });
  });
  sag('bedeckt ' + bedeckt);
  // A position in the section of what is new taps its field, before the evaluation's links.
  var neu = d.querySelector('#neuigkeiten a[href^="#"]');
  if (!neu) { auswertung(); return; }
  sag('marken ' + d.querySelectorAll('#marken polygon').length + ' ' + d.querySelectorAll('#karte .feld.neu').length);
  neu.click();
  setTimeout(function () {
    var ring = d.querySelector('#marken .gewaehlt > .marke + .marke');
    sag('neu ' + neu.getAttribute('href') + ' tippt #' + d.getElementById('auskunft').getAttribute('data-pos') +
        ' ring ' + (ring ? w.getComputedStyle(ring).stroke.replace(/ /g, '') : 'keiner'));
    auswertung();
  }, 200);
  function auswertung() {
  if (!d.getElementById('auswertung-felder')) return;
  var zelle = d.querySelector('#auswertung-felder tbody td:nth-child(4)');
  sag('etikett ' + w.getComputedStyle(zelle, '::before').content + ' ' + w.getComputedStyle(zelle).textAlign);
  function spalte(id, n) {
    return Array.prototype.map.call(d.querySelectorAll('#' + id + ' tbody tr:not(.gruppe)'), function (z) { return z.cells[n].textContent; }).join(',');
  }
  function klick(id, n) {
    var kopf = d.querySelectorAll('#' + id + ' thead th')[n];
    kopf.querySelector('button').click();
    return id + ' ' + n + ' ' + kopf.getAttribute('aria-sort') + ' ';
  }
  sag(klick('auswertung-felder', 3) + spalte('auswertung-felder', 3));
  sag(klick('auswertung-felder', 3) + spalte('auswertung-felder', 3));
  sag(klick('auswertung-felder', 0) + spalte('auswertung-felder', 0));
  sag(klick('auswertung-truppen', 1) + spalte('auswertung-truppen', 2));
  var verweis = d.querySelector('#auswertung-felder a[href^="#"]');
  verweis.click();
  setTimeout(function () {
    sag('verweis ' + verweis.getAttribute('href') + ' tippt #' + d.getElementById('auskunft').getAttribute('data-pos'));
    // Another field tapped on the map, then the same link again: it taps its field anew.
    var anderes = d.querySelector('#karte [data-pos]:not([data-pos="' + verweis.getAttribute('href').slice(1) + '"]) polygon');
    anderes.dispatchEvent(new w.MouseEvent('click', {bubbles: true, cancelable: true, view: w}));
    var dazwischen = d.getElementById('auskunft').getAttribute('data-pos');
    verweis.click();
    setTimeout(function () {
      sag('wieder ' + verweis.getAttribute('href') + ' nach #' + dazwischen + ' tippt #' + d.getElementById('auskunft').getAttribute('data-pos'));
    }, 200);
  }, 200);
  }
});
var teile = location.hash.slice(1).split('#');
rahmen.style.width = teile[0] + 'px';
rahmen.src = decodeURIComponent(teile[1]);
</script></body></html>
HTML

measure() {  # $1: the frame's width, $2: the page's file name; what the harness measured
  run_browser --allow-file-access-from-files --window-size=1300,2600 \
    --dump-dom "file://$work/pruefe.html#$1#seiten/$2" |
    sed -n '/<pre id="ergebnis">/,/<\/pre>/p' | sed 's/.*<pre id="ergebnis">//; s/<\/pre>.*//'
}

# Whether a comma-separated list is in numeric order (-r: descending).
numeric_order() {  # $1: the list, $2: sort's options
  [ "$(tr ',' '\n' <<<"$1")" = "$(tr ',' '\n' <<<"$1" | sort $2)" ]
}

# Looks at what the harness measured of a page; a realm's page also sorted and tapped.
look_at() {  # $1: the page's name, $2: the width, $3: "reich" for a realm's page
  local got
  got=$(measure "$2" "$1.html")
  local width
  width=$(sed -n 's/^breite //p' <<<"$got")
  [ -n "$width" ] && [ "${width% *}" -le "${width#* }" ] ||
    fail "$1 bei $2: die Seite ist breiter als der Schirm ($width)"
  grep -qx 'schrift 0 unter 12' <<<"$got" || fail "$1 bei $2: Text unter 12 Pixeln: $(grep '^klein' <<<"$got" | tr '\n' ';')"
  grep -qx 'bedeckt 0' <<<"$got" || fail "$1 bei $2: Symbole über Feldnamen: $(grep '^bedeckt' <<<"$got" | tr '\n' ';')"
  [ "${3:-}" = reich ] || return 0
  local up down fields
  up=$(sed -n 's/^auswertung-felder 3 ascending //p' <<<"$got" | head -n 1)
  down=$(sed -n 's/^auswertung-felder 3 descending //p' <<<"$got")
  [ -n "$up" ] && numeric_order "$up" -n || fail "$1 bei $2: Einwohner nicht aufsteigend sortiert ($up)"
  [ -n "$down" ] && numeric_order "$down" -nr || fail "$1 bei $2: Einwohner nicht absteigend sortiert ($down)"
  # Stacked on a phone, each cell after its column's label; in columns on a wide screen.
  local label='etikett none right'
  [ "$2" -le 400 ] && label='etikett "Einwohner: " left'
  grep -qxF "$label" <<<"$got" || fail "$1 bei $2: statt „$label“ $(grep '^etikett' <<<"$got")"
  fields=$(sed -n 's/^auswertung-felder 0 ascending //p' <<<"$got")
  [ -n "$fields" ] || fail "$1 bei $2: nicht nach dem Feld sortiert"
  grep -q '^verweis #\([A-Z0-9]*\) tippt #\1$' <<<"$got" ||
    fail "$1 bei $2: der Verweis tippt nicht sein Feld ($(grep '^verweis' <<<"$got"))"
  grep -q '^wieder #\([A-Z0-9]*\) nach #[A-Z0-9]* tippt #\1$' <<<"$got" && ! grep -q '^wieder #\([A-Z0-9]*\) nach #\1 ' <<<"$got" ||
    fail "$1 bei $2: derselbe Verweis tippt nicht wieder ($(grep '^wieder' <<<"$got"))"
  echo "$got"
}

realms=0
for page in "$work"/seiten/*.html; do
  name=$(basename "$page" .html)
  url="file://$page"
  case "$name" in
    index)
      out=$(dom "$url")
      grep -q '<a href="Nordmark.html">Nordmark</a>' <<<"$out" || fail "index: kein Verweis auf Nordmark"
      grep -qF '<a href="Nordmark.txt">Nordmark.txt</a>' <<<"$out" || fail "index: keine Textfassung von Nordmark"
      grep -q '<svg class="kartenbild"' <<<"$out" || fail "index: kein Bild der Karte"
      grep -qF '<a href="S%C3%BCdmark.txt">Südmark.txt</a></p>' <<<"$out" &&
        grep -qF '<p>Keine Seite – noch keine Karte: im Kopiermodus aufdecken</p>' <<<"$out" ||
        fail "index: Südmark ohne Textfassung oder ohne Grund"
      look_at "$name" 400
      ;;
    Statisti)
      out=$(dom "$url")
      [ "$(grep -o '<tr><th scope="row">' <<<"$out" | wc -l)" -eq 6 ] || fail "Statistik: nicht sechs Zeilen"
      grep -q '<dt>Kr</dt><dd>Krieger</dd>' <<<"$out" || fail "Statistik: keine Legende"
      run_browser --window-size=1200,900 --screenshot="$work/$name.png" "$url" >/dev/null
      [ -s "$work/$name.png" ] || fail "Statistik: kein Bild"
      look_at "$name" 400
      ;;
    *)
      realms=$((realms + 1))
      for size in 1200,2600 400,2600; do
        for view in gelaende politisch; do
          shot="$work/$name-$view-${size/,/x}.png"
          run_browser --window-size="$size" --screenshot="$shot" "$url#$view" >/dev/null
          "$check" "$shot" "$page" "$view" || fail "$name ($view, $size): die Karte stimmt nicht"
        done
      done
      for width in 1200 400; do
        look_at "$name" "$width" reich >"$work/$name-$width.txt"
      done
      tap=$("$check" tap "$page") || { fail "$name: kein Feld mit Inhalt"; continue; }
      pos=$(sed -n 1p <<<"$tap")
      shown=$(sed -n 2p <<<"$tap")
      out=$(dom "$url#$pos")
      grep -q "<div id=\"auskunft\" aria-live=\"polite\" data-pos=\"$pos\">" <<<"$out" ||
        fail "$name: das Tippen auf $pos zeigt nichts"
      grep -qF "<li>$shown</li>" <<<"$out" || fail "$name: $pos zeigt nicht „$shown“"
      ;;
  esac
done
[ "$realms" -ge 1 ] || fail "keine Seite eines Reichs"

# The demo's capital field, whose contents are known.
out=$(dom "file://$work/seiten/Nordmark.html#Q10")
grep -qF '<li>Hauptstadt (8000) – Nordburg, Nordmark</li>' <<<"$out" ||
  fail "Nordmark: Q10 zeigt nicht die Hauptstadt"
grep -qF '<th>Feld</th><td>Q10</td>' <<<"$out" || fail "Nordmark: Q10 zeigt nicht seine Position"
# Its troops sorted by their count: the leader stays after the warriors that hold him.
grep -qx 'auswertung-truppen 1 ascending Herrscher,Körbe,Krieger,Heerführer,Goldmünzen' \
  "$work/Nordmark-400.txt" || fail "Nordmark: die Truppen nicht nach der Anzahl sortiert"
grep -qx 'auswertung-felder 0 ascending P7,P8,P9,P10,P11,P12,P13,P14,P15,P16,P17,Q7,.*,S17' \
  "$work/Nordmark-1200.txt" || fail "Nordmark: die Felder nicht nach der Position sortiert"

# One turn on: the demo's world and player file kept as turn 1 by hand, Nordmark had been shown
# nothing then, so all its map shows is new. The page is as wide as a phone, no text below 12
# pixels, the changed fields marked, and the section's first position taps its field, whose
# ring turns the colour of a tapped field.
mkdir -p "$work/spiel/Züge/1"
cp "$work/spiel/QAMObjek.dat" "$work/spiel/QAMSpiel.dat" "$work/spiel/Züge/1/"
"$tool" publish --dir "$work/spiel" --date 2026-12-31 "$work/seiten-neu" >/dev/null 2>&1 ||
  fail "publish nach einem Zug schlug fehl"
got=$(measure 400 "../seiten-neu/Nordmark.html")
printf "%s\n" "$got" >"$work/Nordmark-neu-400.txt"
width=$(sed -n 's/^breite //p' <<<"$got")
[ -n "$width" ] && [ "${width% *}" -le "${width#* }" ] ||
  fail "Nordmark nach einem Zug: die Seite ist breiter als der Schirm ($width)"
grep -qx 'schrift 0 unter 12' <<<"$got" ||
  fail "Nordmark nach einem Zug: Text unter 12 Pixeln: $(grep '^klein' <<<"$got" | tr '\n' ';')"
grep -qx 'marken \([1-9][0-9]*\) \1' <<<"$got" ||
  fail "Nordmark nach einem Zug: die Felder nicht markiert ($(grep '^marken' <<<"$got"))"
grep -q '^neu #\([A-Z0-9]*\) tippt #\1 ring rgb(255,85,255)$' <<<"$got" ||
  fail "Nordmark nach einem Zug: die Position tippt nicht ihr Feld ($(grep '^neu' <<<"$got"))"

# The text copy: UTF-8 after a byte order mark, every line ended by CR LF, read by the browser
# with its umlauts right.
copy="$work/seiten/Nordmark.txt"
[ "$(head -c 3 "$copy" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "Nordmark.txt: keine Byte Order Mark"
[ "$(grep -c $'\r$' "$copy")" -eq "$(wc -l <"$copy")" ] || fail "Nordmark.txt: nicht jede Zeile mit CR LF"
out=$(dom "file://$copy")
grep -qF 'Auswertung fuer Nordmark' <<<"$out" && grep -qF 'Körbe' <<<"$out" ||
  fail "Nordmark.txt: der Browser liest „Körbe“ nicht"

[ "$failures" -eq 0 ] || exit 1
echo "browser_test: alles gesehen"
