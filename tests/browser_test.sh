#!/usr/bin/env bash
# The pages of the demo game in a real browser: Debian's chromium, headless, loads each page
# from the file system. For a realm's page, a screenshot of either view is looked at (every
# field of the map in its colour, the legend below it), on a wide and on a phone's screen, and
# a field named in the address (#Q10) is tapped by the page's own script: the dumped page must
# show what the field holds. The statistics page and the index are loaded and looked into, and
# a text copy's bytes and how the browser reads them.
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
      ;;
    Statisti)
      out=$(dom "$url")
      [ "$(grep -o '<tr><th scope="row">' <<<"$out" | wc -l)" -eq 6 ] || fail "Statistik: nicht sechs Zeilen"
      grep -q '<dt>Kr</dt><dd>Krieger</dd>' <<<"$out" || fail "Statistik: keine Legende"
      run_browser --window-size=900,900 --screenshot="$work/$name.png" "$url" >/dev/null
      [ -s "$work/$name.png" ] || fail "Statistik: kein Bild"
      ;;
    *)
      realms=$((realms + 1))
      for size in 900,2600 400,2600; do
        for view in gelaende politisch; do
          shot="$work/$name-$view-${size/,/x}.png"
          run_browser --window-size="$size" --screenshot="$shot" "$url#$view" >/dev/null
          "$check" "$shot" "$page" "$view" || fail "$name ($view, $size): die Karte stimmt nicht"
        done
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
