#!/usr/bin/env bash
# How long headless chromium takes to open the page of the realm that knows every field of the
# lived-in game (Reich01.html, written by publish_bench), against an empty page, so that the
# browser's own start-up is taken out: each is opened RUNS times (--dump-dom, which returns once
# the page is loaded and its script has run), and the medians are compared. The page should
# open within 0.5 s more than the empty page.
#   page_open_time.sh PUBLISH_BENCH [RUNS]
# Not a test of ctest: a measurement, like the benchmarks.
set -euo pipefail
bench=${1:?"page_open_time.sh PUBLISH_BENCH [RUNS]"}
runs=${2:-5}

browser=$(command -v chromium || command -v chromium-browser) || { echo "kein chromium" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

SPIELLEITER_BENCH_PAGES="$work/seiten" "$bench" --benchmark_filter='^BM_PublishAgainstLoad$' \
  --benchmark_min_time=0.01 >"$work/bench.txt" 2>&1
page="$work/seiten/Reich01.html"
[ -s "$page" ] || { echo "keine Seite von Reich01" >&2; exit 1; }
printf '<!DOCTYPE html>\n<html lang="de"><head><meta charset="utf-8"><title>leer</title></head><body></body></html>\n' \
  >"$work/leer.html"

flags=(--headless --disable-gpu --hide-scrollbars --no-first-run --no-default-browser-check
       --user-data-dir="$work/profil")
[ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)

# The median of RUNS openings of the file, in seconds.
median() {
  local times=()
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s.%N)
    "$browser" "${flags[@]}" --dump-dom "file://$1" >"$work/dom.html" 2>>"$work/chromium.log"
    end=$(date +%s.%N)
    times+=("$(echo "$end - $start" | bc)")
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p"
}

"$browser" "${flags[@]}" --dump-dom "file://$work/leer.html" >/dev/null 2>>"$work/chromium.log"  # warm
empty=$(median "$work/leer.html")
full=$(median "$page")
grep -q 'id="karte"' "$work/dom.html" || { echo "die Seite kam nicht an" >&2; exit 1; }
extra=$(echo "$full - $empty" | bc)
echo "Seite: $(($(stat -c %s "$page") / 1024)) kB"
echo "leere Seite: ${empty} s, Seite von Reich01: ${full} s, Unterschied: ${extra} s (Ziel: höchstens 0.5 s)"
