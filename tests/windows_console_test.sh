#!/usr/bin/env bash
# The programs' texts under Wine, in a console and through a pipe. A console without a display:
# Wine run in a pseudo terminal (script) shows its console's text there, as UTF-8 in a UTF-8
# locale. Through a pipe the bytes are the UTF-8 the programs write; in the console the umlauts
# come out right (text written through the C runtime comes out there as "fÃ¼r"), also where a
# write cuts a character. The window program is tried as the command prompt starts it (through
# cmd, and with no standard streams and no console of its own, as Windows starts it) and as
# Explorer starts it (no console at all).
# Skipped (77) without Wine.
set -euo pipefail
tool=$1
window=$2
replay=$3
launcher=$4
writes=$5
source_dir=$6
work=$7

wine=${WINE:-/usr/lib/wine/wine64}
[ -x "$wine" ] || { echo "no Wine at $wine"; exit 77; }
export LANG=C.UTF-8 LC_ALL=C.UTF-8

rm -rf "$work" && mkdir -p "$work"
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

# What a console shows of a command run in a pseudo terminal, as text: Wine's console draws on
# the terminal with control sequences (a gap is "erase, then move on"), ends its lines with
# CR LF and draws a line again from its start after a CR. The terminal is wide and high enough
# for every text here not to scroll. The command's status goes into the file status.
in_console() {  # $1: where the output goes, then the command
  local out=$1
  shift
  local command
  command=$(printf '%q ' "$@")
  script -qec "stty cols 1000 rows 500; $command; echo \$? >$(printf %q "$work/status")" \
    /dev/null </dev/null >"$out.raw"
  perl -CSD -0777 -ne 's/\e\[\?25[lh]//g; s/\e\[K\e\[(\d*)C/" " x ($1 || 1)/ge;
    s/\e\[[0-9;?]*[A-Za-z]//g; s/\e\][^\a]*\a//g; s/\r+\n/\n/g;
    my @lines;
    for my $line (split /\n/, $_, -1) {
      my @row;
      for my $drawn (split /\r/, $line, -1) {
        my @c = split //, $drawn;
        @row[0 .. $#c] = @c if @c;
      }
      push @lines, join("", map { $_ // " " } @row);
    }
    print join("\n", @lines);' <"$out.raw" >"$out"
}
status() { cat "$work/status"; }
# A path as Windows programs under Wine name it (cmd takes no Unix path).
windows_path() {
  local path
  path=$(realpath "$1")
  echo "Z:${path//\//\\}"
}

# shows FILE TEXT WHAT: the text stands in the file, and no umlaut of it is garbled.
shows() {
  if ! grep -qF -- "$2" "$1"; then
    fail "$3: \"$2\" not shown; got:"
    head -c 2000 "$1"
    echo
  elif grep -qF 'Ã' "$1"; then
    fail "$3: garbled umlauts: $(grep -F 'Ã' "$1" | head -3)"
  fi
}

# Texts cut where the console's writer keeps a character until its rest comes, through a pipe
# byte for byte, and in the console every character once and in its place.
perl -e 'my $u = "\xC3\xBC";
  print "zwei: f${u}r alle\neins: \xC3\xA4\xC3\xB6${u}\xC3\x9F\nvier: \xF0\x9F\x98\x80.\n",
    "langes ", $u x 3000, "\nlang: ", $u x 9000, "\nerst S${u}dmark, dann Fehler\n",
    "dann wieder aus\nohne Ende $u"' >"$work/writes.expected"
"$wine" "$writes" 2>&1 | tr -d '\r' >"$work/writes.pipe"
cmp -s "$work/writes.expected" "$work/writes.pipe" ||
  fail "cut texts through a pipe: $(diff "$work/writes.expected" "$work/writes.pipe" | head -c 600)"
in_console "$work/writes.console" "$wine" "$writes"
for line in "zwei: für alle" "eins: äöüß" "erst Südmark, dann Fehler" "dann wieder aus" \
  "ohne Ende ü"; do
  grep -qxF "$line" "$work/writes.console" || fail "cut texts in a console: no line \"$line\""
done
# The long lines wrap at the console's width. Wine's console shows a character outside the
# first plane as two replacement characters: "vier" is checked through the pipe alone.
[ "$(grep -o ü "$work/writes.console" | wc -l)" = 12004 ] ||
  fail "cut texts in a console: $(grep -o ü "$work/writes.console" | wc -l) ü, not 12004"
shows "$work/writes.console" "zwei: für alle" "cut texts in a console"
[ "$(tail -c 12 "$work/writes.console")" = "ohne Ende ü" ] ||
  fail "cut texts in a console: the last line is not \"ohne Ende ü\" without a line end"
# Reached as the parent's console (as the window program reaches it), the text ends with a line
# end that the program did not write.
in_console "$work/writes.attached" "$wine" "$launcher" console "$writes"
grep -qxF "zwei: für alle" "$work/writes.attached" ||
  fail "cut texts in the parent's console: no line \"zwei: für alle\""
printf 'ohne Ende ü\n' | cmp -s - <(tail -c 13 "$work/writes.attached") ||
  fail "cut texts in the parent's console: the text does not end with a line end"

# The batch tool's help and the reports of the demo game, through a pipe and in a console.
"$wine" "$tool" --help | tr -d '\r' >"$work/help.pipe"
shows "$work/help.pipe" "schreibt für jeden Spieler <Reich>.TXT" "tool --help through a pipe"
in_console "$work/help.console" "$wine" "$tool" --help
shows "$work/help.console" "schreibt für jeden Spieler" "tool --help in a console"
[ "$(status)" = 0 ] || fail "tool --help in a console ends with $(status)"

mkdir -p "$work/spiel"
"$wine" "$replay" --dir "$work/spiel" --keys "$source_dir/examples/demo.keys" >/dev/null
(cd "$work/spiel" && "$wine" "$tool" reports) | tr -d '\r' >"$work/reports.pipe"
grep -qxF "geschrieben: Südmark.TXT" "$work/reports.pipe" ||
  fail "reports through a pipe: $(cat "$work/reports.pipe")"
(cd "$work/spiel" && in_console "$work/reports.console" "$wine" "$tool" reports)
shows "$work/reports.console" "geschrieben: Südmark.TXT" "tool reports in a console"

# The window program from the command prompt: its version, help and a refusal (on standard
# error) in the console the prompt runs in; redirected, where it was sent.
"$wine" "$window" --version | tr -d '\r' >"$work/version.pipe"
version=$(cat "$work/version.pipe")
[[ "$version" =~ ^spielleiter\ [0-9]+\.[0-9]+\.[0-9]+$ ]] ||
  fail "window --version through a pipe: $version"
in_console "$work/version.cmd" "$wine" cmd /c "$(windows_path "$window")" --version
shows "$work/version.cmd" "$version" "window --version through cmd"
in_console "$work/refused.cmd" "$wine" cmd /c "$(windows_path "$window")" --dir Gärten
shows "$work/refused.cmd" "spielleiter: Ordner nicht gefunden: Gärten" "window refusal through cmd"

# Started as Windows starts it from the prompt: no standard streams, not in the console; it
# reaches its parent's console, and its text ends with a line end.
in_console "$work/version.attached" "$wine" "$launcher" console "$window" --version
shows "$work/version.attached" "$version" "window --version attached to the parent's console"
[ "$(status)" = 0 ] || fail "window --version attached ends with $(status)"
[ "$(tail -c 1 "$work/version.attached" | od -An -c | tr -d ' ')" = '\n' ] ||
  fail "window --version attached: the text does not end with a line end"
in_console "$work/help.attached" "$wine" "$launcher" console "$window" --help
shows "$work/help.attached" "--version                   zeigt die Version und endet" \
  "window --help attached to the parent's console"
in_console "$work/refused.attached" "$wine" "$launcher" console "$window" --dir Gärten
shows "$work/refused.attached" "spielleiter: Ordner nicht gefunden: Gärten" \
  "window refusal attached to the parent's console"
[ "$(status)" = 2 ] || fail "window refusal attached ends with $(status), not 2"

# Started as Explorer starts it: no console to reach, none is made, the text goes nowhere.
in_console "$work/version.explorer" "$wine" "$launcher" none "$window" --version
[ "$(status)" = 0 ] || fail "window --version without a console ends with $(status)"
if grep -qF "$version" "$work/version.explorer"; then
  fail "window --version without a console printed into the terminal"
fi

exit "$failed"
