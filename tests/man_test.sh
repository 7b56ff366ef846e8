#!/usr/bin/env bash
# The manual pages: each renders without a warning, names the version the program says, and
# holds every option its program's --help lists (and for the tool every command with its
# options), so that page and program cannot drift apart.
# Usage: man_test.sh PAGES_DIR PROGRAM...   (a program that was not built is passed as "")
set -uo pipefail
pages=$1
shift
command -v man >/dev/null || { echo "man (man-db) is missing"; exit 77; }
export LC_ALL=C.UTF-8 MANWIDTH=80
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# Every option a help page lists must be in the manual page's source, whose hyphens are
# escaped (\-\-dir is --dir).
check_options() {  # $1: page, $2: what, then the help text on standard input
  local page=$1 what=$2 option source
  source=$(sed 's/\\-/-/g' "$page")
  for option in $(grep -oE -- '(^|[ ,])--?[a-z][a-z-]*' | sed 's/^[ ,]//' | sort -u); do
    grep -qF -- "$option" <<<"$source" || fail "$(basename "$page"): $option of $what is missing"
  done
}

for program in "$@"; do
  [ -n "$program" ] || continue
  name=$(basename "$program")
  page=$pages/$name.1
  [ -f "$page" ] || { fail "$page is missing"; continue; }

  warnings=$(man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$name.1 does not render cleanly: $warnings"
  text=$(man -E UTF-8 -l "$page" 2>/dev/null | col -b)
  for section in NAME ÜBERSICHT BESCHREIBUNG OPTIONEN EXIT-STATUS UMGEBUNG "SIEHE AUCH"; do
    grep -qx "$section" <<<"$text" || fail "$name.1 has no section $section"
  done

  version=$("$program" --version) || fail "$name --version failed"
  # The header names the package's version, which every program shares.
  grep -q "^\.TH .* \"spielleiter ${version##* }\" " "$page" ||
    fail "$name.1 does not name the version of \"$version\""

  help=$("$program" --help) || fail "$name --help failed"
  check_options "$page" "$name --help" <<<"$help"
  # The tool's commands: each named in the page, with the options of its own help.
  for command in $(sed -n '/^Befehle:/,$s/^  \([a-z]\+\) .*/\1/p' <<<"$help"); do
    grep -q "^\.[A-Z]* *\"\?$command\b" "$page" ||
      fail "$name.1 does not describe the command $command"
    check_options "$page" "$name $command --help" <<<"$("$program" "$command" --help)"
  done
done
exit $failed
