#!/usr/bin/env bash
# The real window on Windows, under Wine: starts spielleiter.exe under Xvfb with a German
# keyboard, types keys into its window with xdotool, captures the window and compares it,
# scaled down, with the headless runner's screenshot of the same keys; the window carries the
# program's icon. Then: the title says
# what is unsaved, resizing keeps whole-factor scaling, the close button asks first when work
# is unsaved, F1 shows the help and the next key puts the map back, the end of the session
# leaves the step in the journal, a click, a double click and the wheel do what the runner's
# do, Ctrl+Minus and Ctrl+Plus zoom the window and the factor is kept in %APPDATA% for the next
# start, F11 and Alt+Return show the picture over the whole screen, a second workbench on the
# folder says in its title that it only reads and opens beside the first, and without a
# display the program ends with one line on standard error and status 1.
set -euo pipefail
window_exe=$1
replay_bin=$2  # the headless runner: a Windows one (.exe) runs under Wine too
work=$3
close_exe=$4   # asks the window to close as its close button does
prefix=$5      # Wine's prefix, kept between runs: making one takes seconds
wine=${WINE:-/usr/lib/wine/wine64}
wineserver=${WINESERVER:-/usr/lib/wine/wineserver}
rm -rf "$work" && mkdir -p "$work" && cd "$work"

for tool in "$wine" "$wineserver" Xvfb xdotool xprop setxkbmap import convert compare; do
  command -v "$tool" >/dev/null || { echo "window test: $tool is missing" >&2; exit 1; }
done
export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

Xvfb -displayfd 3 -screen 0 2100x1100x24 -nolisten tcp 3>display.txt 2>xvfb.log &
xvfb=$!
app=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  # The prefix's server and its services end with the display they were started on.
  "$wineserver" -k 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
# Xvfb writes its display's number once it is ready; a loaded machine may take a while.
for _ in $(seq 600); do [ -s display.txt ] && break; sleep 0.05; done
[ -s display.txt ] || { echo "window test: Xvfb did not start" >&2; cat xvfb.log >&2; exit 1; }
export DISPLAY=":$(cat display.txt)"
# And until it takes clients: a program started before gets no display.
for _ in $(seq 200); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done
setxkbmap -layout de

# The prefix's server starts on this display, so that Wine sees its size.
"$wineserver" -k 2>/dev/null || true
"$wine" wineboot -i >wineboot.log 2>&1
# The window's factor is kept in the user's settings of the prefix, which outlives the test:
# each run starts without it.
settings_folder=$(echo "$prefix"/drive_c/users/*/AppData/Roaming)/spielleiter
rm -rf "$settings_folder"

replay() {
  case $replay_bin in
    *.exe) "$wine" "$replay_bin" "$@" ;;
    *) "$replay_bin" "$@" ;;
  esac
}

close_window() {
  "$wine" "$close_exe"
}

# The same keys for both: two steps right, terrain cycled twice and once taken back with
# Ctrl+Z, one down, F5 (the scan code of "?") opens the active-player prompt with two digits and
# Return, and the search prompt gets umlauts and ß from the German keyboard.
xdotool_keys=(Right Right asterisk asterisk ctrl+z Down F5 1 2 Return slash
  shift+adiaeresis odiaeresis ssharp)
printf '<Right><Right>**<Undo><Down><F5>12<Ret>/Äöß' > keys.txt
replay --keys keys.txt --screenshot expected.png

# Starts the window program; sets app and win.
start_window() {
  "$wine" "$window_exe" 2>app.err &
  app=$!
  win=""
  local seen=""
  for _ in $(seq 200); do
    win=$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | tail -n 1 || true)
    [ -n "$win" ] && [ "$win" = "$seen" ] && break
    seen=$win
    win=""
    sleep 0.05
  done
  [ -n "$win" ] || { echo "window test: no window appeared" >&2; cat app.err >&2; exit 1; }
  # Keys go where the keyboard's focus is, as real key presses (Shift held for "Ä"), which
  # Wine takes the way a real keyboard's are.
  xdotool windowfocus --sync "$win" 2>/dev/null
}

type_keys() {
  xdotool key --delay 20 "$@" 2>/dev/null
}

# Waits for the program to end; its status must be the one given.
expect_end() {  # $1 status, $2 what ended it
  local status=0
  wait "$app" || status=$?
  app=""
  [ "$status" -eq "$1" ] || { echo "window test: $2 gave status $status" >&2; exit 1; }
}

# Waits until the captured window, cropped and scaled down, equals the expected picture.
matches() {  # $1 geometry of the frame inside the window, $2 scale in percent, $3 the picture
  local diff=""
  for _ in $(seq 60); do
    import -window "$win" window.png
    convert window.png -crop "$1" +repage -sample "$2%" window-scaled.png
    diff=$(compare -metric AE window-scaled.png "${3:-expected.png}" null: 2>&1 || true)
    [ "$diff" = "0" ] && return 0
    sleep 0.1
  done
  echo "window test: $diff pixels differ from the headless screenshot ($1)" >&2
  return 1
}

start_window
size=$(xdotool getwindowgeometry "$win" | awk '/Geometry/ {print $2}')
[ "$size" = "1280x960" ] || { echo "window test: window is $size, not 1280x960" >&2; exit 1; }
# The window carries the program's icon, the small one and the big one, which Wine gives the
# display as the window's icons (each its width, height and pixels): the first pixel of the 16
# is the Wasser of the drawing's middle, that of the 32 the black beside it.
icons=$(xprop -id "$win" -notype -f _NET_WM_ICON 32c _NET_WM_ICON | cut -d= -f2 | tr -d ' ' |
  awk 'BEGIN { RS = "," } { v[NR] = $1 + 0 }
       END { for (i = 1; i < NR; i += 2 + v[i] * v[i + 1])
               printf "%dx%d:%.0f\n", v[i], v[i + 1], v[i + 2] }' |
  sort | tr '\n' ' ')
[ "$icons" = "16x16:4278190250 32x32:4278190080 " ] ||
  { echo "window test: the window's icons are \"$icons\", not the program's" >&2; exit 1; }
type_keys "${xdotool_keys[@]}"
matches 1280x960+0+0 50

# A wider window keeps the aspect: the frame stays at scale 2, centred between black bars.
xdotool windowsize "$win" 2000 1000
matches 1280x960+360+20 50

# The title says the world is unsaved: "*" changed it.
title="spielleiter – $(basename "$work") – Karte: Welt – nicht gespeichert: Welt"
name=$(xdotool getwindowname "$win")
[ "$name" = "$title" ] || { echo "window test: the title is \"$name\", not \"$title\"" >&2; exit 1; }

# The close button, with work unsaved: the question on line 7, as the runner shows it.
printf '<Right><Right>**<Undo><Down><F5>12<Ret>/Äöß<Close>' > keys-close.txt
replay --keys keys-close.txt --screenshot expected-close.png
close_window
matches 1280x960+360+20 50 expected-close.png
# Any other key goes on; the close button again, and "J" ends.
type_keys x
sleep 0.3
close_window
sleep 0.3
type_keys J
expect_end 0 "the close button and J"

# F1 shows the help over the map as the runner shows it, and the next key puts the map back.
printf '<F1>' > keys-help.txt
replay --keys keys-help.txt --screenshot expected-help.png
printf '<F1>x' > keys-help-closed.txt
replay --keys keys-help-closed.txt --screenshot expected-help-closed.png
start_window
type_keys F1
matches 1280x960+0+0 50 expected-help.png
type_keys x
matches 1280x960+0+0 50 expected-help-closed.png
type_keys Escape J
expect_end 0 "Esc and J after the help"

# The session ends (log off, shut down) with work unsaved: the program cannot ask, the journal
# keeps it, and the program ends.
start_window
type_keys asterisk
for _ in $(seq 50); do
  [ "$(xdotool getwindowname "$win")" = "$title" ] && break
  sleep 0.1
done
"$wine" wineboot --end-session >/dev/null 2>&1 || true
expect_end 0 "the end of the session"
# The step is in the journal, to be offered at the next start; no recovery copy is needed.
compgen -G 'Journal/*.journal' >/dev/null ||
  { echo "window test: no journal after the end" >&2; exit 1; }
[ ! -e Rettung ] || { echo "window test: a recovery copy although the journal holds the step" >&2; exit 1; }

# The mouse, as the runner's key script has it: a click on E3 (the middle of the field at
# 77,49 of the picture) and "*" up to Gebirge, a click on E4 and Tiefland, the wheel two rows
# down, with Shift a column to the left, and a row up; then in the copy mode a double click on
# E3 copies it and shows what it sees, and the player's own map shows that. In a game folder
# of its own, and the runner each time in a fresh one: no journal of before is offered.
mkdir maus && cd maus
expect_screen() {  # $1 the keys, $2 the picture the runner shows after them
  rm -rf runner && mkdir runner
  printf '%s' "$1" > keys-runner.txt
  replay --dir runner --keys keys-runner.txt --screenshot "$2"
}
mouse_keys='<Click 77,49>*************<Click 77,63>**<Wheel 2><ShiftWheel -1><Wheel -1>'
mouse_keys+='$Anna<Ret>Nordmark<Ret>?1<Ret>c<DoubleClick 77,49>ts'
expect_screen "$mouse_keys" expected-mouse.png
expect_screen "$mouse_keys<Click 91,84>" expected-mouse-f5.png
expect_screen "" expected-start.png

# The pointer over a pixel of the picture, shown at a factor from a place of the window.
point_at() {  # $1 $2 the pixel, $3 the factor, $4 $5 where the picture starts (0 0)
  local f=$3
  xdotool mousemove --window "$win" $((${4:-0} + $1 * f + f / 2)) $((${5:-0} + $2 * f + f / 2))
}
expect_size() {  # $1 the window's size
  for _ in $(seq 50); do
    [ "$(xdotool getwindowgeometry "$win" | awk '/Geometry/ {print $2}')" = "$1" ] && return 0
    sleep 0.1
  done
  echo "window test: window is $(xdotool getwindowgeometry "$win" | awk '/Geometry/ {print $2}'), not $1" >&2
  return 1
}
expect_settings() {  # $1 what the settings file holds
  for _ in $(seq 50); do
    [ "$(cat "$settings_folder/fenster.ini" 2>/dev/null)" = "$1" ] && return 0
    sleep 0.1
  done
  echo "window test: the settings hold \"$(cat "$settings_folder/fenster.ini" 2>/dev/null)\", not \"$1\"" >&2
  return 1
}

start_window
point_at 77 49 2 && xdotool click 1
type_keys asterisk asterisk asterisk asterisk asterisk asterisk asterisk asterisk asterisk \
  asterisk asterisk asterisk asterisk
point_at 77 63 2 && xdotool click 1
type_keys asterisk asterisk
xdotool click 5 click 5                 # the wheel turned towards the hand: down
xdotool keydown shift click 4 keyup shift  # with Shift: a column to the left
xdotool click 4
type_keys dollar A n n a Return N o r d m a r k Return question 1 Return c
point_at 77 49 2 && xdotool click --repeat 2 --delay 80 1
type_keys t s
matches 1280x960+0+0 50 expected-mouse.png

# Ctrl+Minus: the window at factor 1, kept in the settings; a click there is where it says.
type_keys ctrl+minus
expect_size 640x480
expect_settings "scale=1"
matches 640x480+0+0 100 expected-mouse.png
point_at 91 84 1 && xdotool click 1
matches 640x480+0+0 100 expected-mouse-f5.png
type_keys Escape J J
expect_end 0 "Esc and J after the zoom"

# The next start takes the factor kept; Ctrl+Plus zooms in again and keeps that. F11 shows the
# picture over the whole screen at the largest whole factor, centred, and gives back the
# window as it was; Alt+Return does the same.
start_window
expect_size 640x480
type_keys ctrl+plus
expect_size 1280x960
expect_settings "scale=2"
matches 1280x960+0+0 50 expected-start.png
type_keys F11
expect_size 2100x1100
matches 1280x960+410+70 50 expected-start.png
type_keys F11
expect_size 1280x960
type_keys alt+Return
expect_size 2100x1100
type_keys alt+Return
expect_size 1280x960
type_keys Escape J
expect_end 0 "Esc and J after zooming in"
# A settings file that holds no factor is as none: the default factor.
printf 'scale=40\r\n' > "$settings_folder/fenster.ini"
start_window
expect_size 1280x960
type_keys Escape J
expect_end 0 "Esc and J after the broken settings"
cd ..

# Two workbenches on one folder: the second one's title says it only reads, the first one's
# stays as it is, and the second window opens down and right of the first by the same step
# across and down, a title bar's height, not over it.
mkdir zwei && cd zwei
position() {  # the top left corner of a window's picture on the screen: "X Y"
  xdotool getwindowgeometry "$1" | awk '/Position/ {split($2, p, ","); print p[1], p[2]}'
}
expect_title() {  # $1 the window, $2 a pattern its whole title matches
  for _ in $(seq 50); do
    [[ "$(xdotool getwindowname "$1")" =~ $2 ]] && return 0
    sleep 0.1
  done
  echo "window test: the title is \"$(xdotool getwindowname "$1")\", not like \"$2\"" >&2
  return 1
}
start_window
first=$app first_win=$win
expect_title "$first_win" '^spielleiter – zwei – Karte: Welt$'
read -r x1 y1 <<<"$(position "$first_win")"
start_window
second=$app second_win=$win
expect_title "$second_win" '^spielleiter – zwei – Karte: Welt – nur lesen: Ordner benutzt von Prozess [1-9][0-9]*$'
expect_title "$first_win" '^spielleiter – zwei – Karte: Welt$'
read -r x2 y2 <<<"$(position "$second_win")"
dx=$((x2 - x1)) dy=$((y2 - y1))
[ "$dx" = "$dy" ] && [ "$dx" -ge 10 ] && [ "$dx" -le 60 ] ||
  { echo "window test: the second window stands at $x2,$y2, the first at $x1,$y1" >&2; exit 1; }
type_keys Escape J
expect_end 0 "Esc and J in the second window"
app=$first win=$first_win
xdotool windowfocus --sync "$win" 2>/dev/null
type_keys Escape J
expect_end 0 "Esc and J in the first window"
cd ..

# No display: one line on standard error, status 1 (not a window nobody sees).
status=0
env -u DISPLAY timeout 20 "$wine" "$window_exe" 2>nodisplay.err </dev/null || status=$?
[ "$status" -eq 1 ] || { echo "window test: without a display the status is $status" >&2; exit 1; }
lines=$(wc -l < nodisplay.err)
[ "$lines" -eq 1 ] || { echo "window test: $lines lines on standard error" >&2; cat nodisplay.err >&2; exit 1; }
echo "window test: window, keys, title, scaling, the close question, the session's end, the endings, the mouse, zoom, the kept factor, full screen and a second workbench as expected"
