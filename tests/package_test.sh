#!/usr/bin/env bash
# The Debian package, made by CPack from this build as ./quickstart package makes it, and what
# cmake --install puts down: exactly the files of the programs, the demo game, the README, the
# copyright, the menu entry, the icon and the manual pages, nothing else. The package depends
# on SDL's library and has no maintainer scripts; dpkg installs it into a root of its own and
# removes it without leftovers. The installed runner plays on the installed demo game and the
# installed tool writes its reports, with the source and build trees out of sight: both give
# byte for byte what the build tree's programs give.
#   package_test.sh BUILD_DIR SOURCE_DIR VERSION [MANUAL_PAGE.1 ...]
set -uo pipefail
build=$(realpath "$1") source=$(realpath "$2") version=$3
shift 3
pages=("$@")

work=$(mktemp -d "${TMPDIR:-/tmp}/spielleiter-paket.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT

failures=0
fail() { echo "package_test: $*" >&2; failures=$((failures + 1)); }
stop() { echo "package_test: $*" >&2; exit 1; }

# What must be installed, below the prefix: the files, and the folders that hold them.
expected_files() {
  printf '%s\n' bin/spielleiter bin/spielleiter-replay bin/spielleiter-tool \
    share/applications/spielleiter.desktop \
    share/doc/spielleiter/README.md share/doc/spielleiter/copyright \
    share/icons/hicolor/48x48/apps/spielleiter.png \
    share/icons/hicolor/256x256/apps/spielleiter.png \
    share/spielleiter/demo/Nordmark.dat share/spielleiter/demo/QAMObjek.dat \
    share/spielleiter/demo/QAMSpiel.dat
  local page
  for page in "${pages[@]}"; do echo "share/man/man1/$page.gz"; done
}
expected_tree() {  # every file with its folders, one a line, folders ending in /
  expected_files | while read -r file; do
    echo "$file"
    local dir=${file%/*}
    while [ "$dir" != "$file" ] && [ -n "$dir" ]; do
      echo "$dir/"
      file=$dir
      dir=${dir%/*}
    done
  done | sort -u
}
# The tree below a folder in the same form.
tree_of() {
  (cd "$1" && find . -mindepth 1 \( -type d -printf '%P/\n' \) -o -printf '%P\n') | sort
}
same_tree() {  # $1: what is looked at, $2: its folder
  local diff
  diff=$(diff <(expected_tree) <(tree_of "$2")) ||
    fail "$1 enthält andere Dateien als erwartet (- fehlt, + zu viel):
$(echo "$diff" | grep '^[<>]' | sed 's/^</-/; s/^>/+/')"
}

# cmake --install, everything the build would install, into a prefix of its own.
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
  stop "cmake --install schlug fehl: $(cat "$work/install.log")"
same_tree "cmake --install" "$work/prefix"

# The package, as ./quickstart package makes it.
cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  stop "cpack schlug fehl: $(cat "$work/cpack.log")"
deb=$work/out/spielleiter_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || stop "kein Paket $(basename "$deb"): $(ls "$work/out")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = spielleiter ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), nicht $version"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
field Depends | tr ',' '\n' | grep -q '^ *libsdl2-2\.0-0\b' ||
  fail "Depends nennt libsdl2-2.0-0 nicht: $(field Depends)"
field Maintainer | grep -q '<.*@.*>' || fail "Maintainer ohne Adresse: $(field Maintainer)"

# No maintainer scripts: nothing is made at installing that removing would leave behind.
dpkg-deb -e "$deb" "$work/control"
scripts=$(ls "$work/control" | grep -v '^control$\|^md5sums$')
[ -z "$scripts" ] && [ -s "$work/control/md5sums" ] ||
  fail "Steuerdateien außer control und md5sums: $scripts"

# Every file root's, programs executable, the rest only readable, folders 755.
while read -r line; do
  fail "Eigentümer oder Rechte: $line"
done < <(dpkg-deb -c "$deb" | awk '{ print $1, $2, $NF }' |
         awk '$2 != "root/root" ||
              $3 ~ /\/$/ && $1 != "drwxr-xr-x" ||
              $3 ~ /\/usr\/bin\/./ && $1 != "-rwxr-xr-x" ||
              $3 !~ /\/$/ && $3 !~ /\/usr\/bin\// && $1 != "-rw-r--r--"')

# Installed by dpkg into a root of its own: the libraries it needs are this system's.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
dpkg=(dpkg --root="$root" --force-not-root --log=/dev/null)
"${dpkg[@]}" --force-depends -i "$deb" >"$work/dpkg.log" 2>&1 ||
  stop "dpkg -i schlug fehl: $(cat "$work/dpkg.log")"
same_tree "das Paket" "$root/usr"
[ "$(ls "$root")" = "$(printf 'usr\nvar')" ] || fail "das Paket legt außer usr/ an: $(ls "$root")"

desktop-file-validate "$root/usr/share/applications/spielleiter.desktop" ||
  fail "der Menüeintrag ist ungültig"
grep -qx 'Exec=spielleiter --home' "$root/usr/share/applications/spielleiter.desktop" ||
  fail "der Menüeintrag startet nicht spielleiter --home"
for page in "${pages[@]}"; do
  gzip -t "$root/usr/share/man/man1/$page.gz" || fail "$page.gz ist kein gzip"
done
for file in QAMObjek.dat QAMSpiel.dat Nordmark.dat; do
  cmp -s "$root/usr/share/spielleiter/demo/$file" "$build/share/spielleiter/demo/$file" ||
    fail "das installierte $file ist nicht das des Builds"
done

# The installed programs say the package's version.
for program in spielleiter spielleiter-replay spielleiter-tool; do
  said=$(env -i PATH=/usr/bin:/bin "$root/usr/bin/$program" --version 2>&1) || true
  [ "$said" = "$program $version" ] || fail "$program --version sagt: $said"
done

# The same work twice, by the installed programs on the installed demo game and by the build
# tree's programs on the build's: a run of the workbench (load, statistics, Anna's evaluation)
# and the tool's reports, each in a folder "spiel" of its own.
printf 'LR<Ret><Ret>?1<Ret>!<Esc>J' >"$work/keys"
cat >"$work/work.sh" <<'EOF'
set -eu
bin=$1 demo=$2 out=$3 keys=$4
mkdir -p "$out/lauf/spiel" "$out/berichte/spiel"
cp "$demo"/* "$out/lauf/spiel/"
cp "$demo"/* "$out/berichte/spiel/"
cd "$out/lauf"
"$bin/spielleiter-replay" --dir spiel --keys "$keys" --screenshot bild.png --text-log text.tsv \
  >ausgabe.txt
cd "$out/berichte/spiel"
"$bin/spielleiter-tool" reports >../ausgabe.txt
EOF
mkdir -p "$work/home" "$work/installiert" "$work/build"
installed=(env -i PATH="$root/usr/bin:/usr/bin:/bin" HOME="$work/home" LANG=C.UTF-8
           bash "$work/work.sh" "$root/usr/bin" "$root/usr/share/spielleiter/demo"
           "$work/installiert" "$work/keys")
# Out of sight: the source and build trees under empty folders, in a mount namespace of the
# installed programs' own; where none can be made (no right to), they run beside the trees.
hide=()
source_real=$(realpath "$source") build_real=$(realpath "$build")
for tree in "$source_real" "$build_real"; do
  case "$work/" in "$tree"/*) continue ;; esac  # the test's own folder stays in sight
  [ "$tree" = "$build_real" ] && case "$tree/" in "$source_real"/*) continue ;; esac
  hide+=("mount -t tmpfs none '$tree' && [ -z \"\$(ls -A '$tree')\" ] || exit 1;")
done
mkdir "$work/probe"
if unshare -m mount -t tmpfs none "$work/probe" 2>/dev/null; then
  unshare -m sh -c "${hide[*]} exec \"\$@\"" sh "${installed[@]}" ||
    fail "die installierten Programme schlugen fehl"
else
  echo "package_test: kein eigener Mount-Namensraum; die Bäume bleiben sichtbar"
  "${installed[@]}" || fail "die installierten Programme schlugen fehl"
fi
bash "$work/work.sh" "$build/app" "$build/share/spielleiter/demo" "$work/build" "$work/keys" ||
  fail "die Programme des Builds schlugen fehl"

[ -s "$work/installiert/lauf/spiel/Nordmark.TXT" ] ||
  fail "der installierte Lauf schrieb keine Auswertung"
[ "$(ls "$work/installiert/berichte/spiel" | grep -c '\.TXT$')" -eq 4 ] ||
  fail "die installierten Berichte: $(ls "$work/installiert/berichte/spiel")"
diff -r "$work/build" "$work/installiert" >"$work/diff.txt" ||
  fail "installiert anders als im Build: $(head -c 2000 "$work/diff.txt")"

# Removed, it leaves nothing but dpkg's own records.
"${dpkg[@]}" --purge spielleiter >"$work/dpkg.log" 2>&1 ||
  fail "dpkg --purge schlug fehl: $(cat "$work/dpkg.log")"
left=$(cd "$root" && find . -mindepth 1 -not -path './var' -not -path './var/lib' \
  -not -path './var/lib/dpkg' -not -path './var/lib/dpkg/*')
[ -z "$left" ] || fail "nach dem Entfernen blieb: $left"
grep -q spielleiter "$root/var/lib/dpkg/status" && fail "dpkg kennt das Paket noch"

[ "$failures" -eq 0 ] || exit 1
echo "package_test: $(basename "$deb") ist vollständig, installiert, läuft und geht spurlos"
