#!/usr/bin/env bash
# The archive for Windows users, made as ./quickstart windows makes it, then unpacked: it holds
# the three programs, the two READMEs and the starter with CR LF line ends, and the demo game;
# the programs need no DLL beyond the system's own and, stripped, still carry their resources
# (the version, the icon, the manifest); under Wine the workbench's --home copies the demo game
# from Spiel, the batch tool finds the demo game whole and writes its evaluations, and the
# runner loads it.
set -euo pipefail
work=$1
script=$2
shift 2  # the rest: the command that runs the script, up to its -P
wine=${WINE:-/usr/lib/wine/wine64}
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
resources=${RESOURCES:?the program that checks the resources is not given}  # resources_win32.exe

rm -rf "$work" && mkdir -p "$work/unpacked"
"$@" -DWORK="$work/stage" -DZIP="$work/spielleiter-windows.zip" -P "$script" >"$work/made.log"
cd "$work/unpacked"
cmake -E tar xf ../spielleiter-windows.zip

failed=0
fail() { echo "$*"; failed=1; }

expected='./spielleiter/LIESMICH.txt
./spielleiter/README.txt
./spielleiter/Spiel starten.cmd
./spielleiter/Spiel/Nordmark.dat
./spielleiter/Spiel/QAMObjek.dat
./spielleiter/Spiel/QAMSpiel.dat
./spielleiter/spielleiter-replay.exe
./spielleiter/spielleiter-tool.exe
./spielleiter/spielleiter.exe'
actual=$(find . -type f | LC_ALL=C sort)
[ "$actual" = "$(echo "$expected" | LC_ALL=C sort)" ] ||
  fail "the archive holds other files: $(diff <(echo "$expected" | LC_ALL=C sort) <(echo "$actual"))"

cd spielleiter
for program in *.exe; do
  dlls=$("$objdump" -p "$program" | sed -n 's/^\s*DLL Name: //p' | tr 'a-z' 'A-Z' | sort -u)
  for dll in $dlls; do
    case "$dll" in
      KERNEL32.DLL | USER32.DLL | GDI32.DLL | SHELL32.DLL | MSVCRT.DLL | ADVAPI32.DLL) ;;
      *) fail "$program needs $dll, which Windows does not bring" ;;
    esac
  done
done

"$wine" "$resources" spielleiter.exe spielleiter-replay.exe spielleiter-tool.exe \
  >"$work/resources.out" 2>&1 ||
  fail "the stripped programs lost resources: $(cat "$work/resources.out")"

for text in LIESMICH.txt README.txt "Spiel starten.cmd"; do
  # Every line ends with CR LF: no LF without its CR.
  if tr -d '\r' <"$text" | cmp -s - "$text" || [ "$(grep -c $'[^\r]$' "$text" || true)" != 0 ]; then
    fail "$text does not end its lines with CR LF"
  fi
done
for text in LIESMICH.txt README.txt; do
  [ "$(head -c 3 "$text" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "$text lacks the UTF-8 mark"
done

# The window program's --home in the archive's layout: the game master's own folder in the
# user's folder (Wine sets USERPROFILE to the prefix's user folder for every process it starts),
# made afresh with a copy of the demo game from Spiel. Without a display the window cannot open
# (status 1), but the folder is made before the window is tried.
profile=$("$wine" cmd /c 'echo %USERPROFILE%' | tr -d '\r')
home=$("$wine" winepath -u "$profile" 2>/dev/null)/spielleiter
if [ -z "$profile" ] || [ "$home" = /spielleiter ]; then
  fail "Wine names no USERPROFILE"
else
  rm -rf "$home"
  env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$wine" spielleiter.exe --home >"$work/home.out" 2>&1 &&
    status=0 || status=$?
  [ "$status" = 1 ] || fail "--home without a display: status $status: $(cat "$work/home.out")"
  if grep -q "Demospiel" "$work/home.out"; then fail "--home: $(cat "$work/home.out")"; fi
  copied=$(cd "$home" 2>/dev/null && find . -type f | LC_ALL=C sort)
  [ -n "$copied" ] && [ "$copied" = "$(cd Spiel && find . -type f | LC_ALL=C sort)" ] ||
    fail "--home did not copy Spiel's files into $home: $(ls -A "$home" 2>&1)"
  for file in Spiel/*; do
    cmp -s "$file" "$home/${file#Spiel/}" || fail "--home: ${file#Spiel/} is no copy of Spiel's"
  done
  rm -rf "$home"
fi

cd Spiel
"$wine" ../spielleiter-tool.exe check >"$work/check.out" 2>&1 ||
  fail "the tool finds the demo game damaged: $(cat "$work/check.out")"
"$wine" ../spielleiter-tool.exe reports >"$work/reports.out" 2>&1 ||
  fail "the tool writes no evaluations: $(cat "$work/reports.out")"
[ -s Nordmark.TXT ] && [ -s Statisti.txt ] || fail "no Nordmark.TXT or Statisti.txt"
printf 'L' >"$work/load.keys"
"$wine" ../spielleiter-replay.exe --keys "$work/load.keys" --text-log "$work/load.tsv" \
  >"$work/load.out" 2>&1 || fail "the runner does not load the demo game: $(cat "$work/load.out")"
for said in "Objekte geladen" "Spieler geladen"; do
  grep -q "$said" "$work/load.tsv" || fail "the runner did not say \"$said\" on L"
done
exit "$failed"
