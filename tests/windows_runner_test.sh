#!/usr/bin/env bash
# The Windows runner against the Linux one: the demo game's script, then every key script of
# tests/e2e on a copy of the demo game, run by both; the exit status, what they printed, the
# text log, the last screen and every file of the game folder must be the same byte for byte.
# The dated copies in Sicherung/ are named by the time of the save: they are compared in the
# order of their names, without the time; what the runners print, without the CR of the line
# ends on Windows. Skipped (77) without a Linux runner or Wine.
set -euo pipefail
linux_runner=$1
windows_runner=$2
source_dir=$3
work=$4

if [ ! -x "$linux_runner" ]; then
  echo "no Linux runner at $linux_runner (build the ci preset first)"
  exit 77
fi
wine=${WINE:-/usr/lib/wine/wine64}
[ -x "$wine" ] || { echo "no Wine at $wine"; exit 77; }

rm -rf "$work" && mkdir -p "$work"

# The state a run leaves, as lines: status, printed bytes, log, screen and files by checksum.
state() {  # $1: the run's folder
  local run=$1
  (
    cd "$run"
    cat status
    # What they print ends its lines as the system does: CR LF on Windows.
    tr -d '\r' <out | sha256sum
    sha256sum log.tsv screen.png
    cd spiel
    find . -type f ! -path './Sicherung/*' ! -path './Journal/*' -print0 | sort -z |
      xargs -0r sha256sum
    # A session file is named and stamped with its process and its time: its length tells.
    if [ -d Journal ]; then
      find Journal -type f -printf '%s journal\n' | sort
    fi
    if [ -d Sicherung ]; then
      find Sicherung -type f -print0 | sort -z | xargs -0r sha256sum |
        sed -E 's/-[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6}(-[0-9]+)?\././'
    fi
  )
}

run() {  # $1: linux or windows, $2: the run's name, $3: the key script, then NAME=value ...
  local side=$1 name=$2 keys=$3
  shift 3
  local dir="$work/$side/$name"
  mkdir -p "$dir"
  if [ "$name" != demo ]; then
    cp -r "$work/$side/demo/spiel" "$dir/spiel"
  else
    mkdir -p "$dir/spiel"
  fi
  local status=0
  (
    cd "$dir"
    if [ "$side" = linux ]; then
      env "$@" "$linux_runner" --dir spiel --keys "$keys" --screenshot screen.png \
        --text-log log.tsv >out 2>&1
    else
      env "$@" "$wine" "$windows_runner" --dir spiel --keys "$keys" --screenshot screen.png \
        --text-log log.tsv >out 2>&1
    fi
  ) || status=$?
  echo "$status" >"$dir/status"
}

compare() {  # $1: the run's name
  if ! diff <(state "$work/linux/$1") <(state "$work/windows/$1") >"$work/$1.diff"; then
    echo "$1: the Windows runner differs from the Linux one:"
    cat "$work/$1.diff"
    failed=1
  fi
}

failed=0
for side in linux windows; do run "$side" demo "$source_dir/examples/demo.keys"; done
compare demo
for script in "$source_dir"/tests/e2e/*.keys; do
  name=$(basename "$script" .keys)
  environment=()
  case "$name" in
    store_full) environment=(SPIELLEITER_STORE_MIB=4) ;;
    store_full_edits) environment=(SPIELLEITER_STORE_MIB=1) ;;
  esac
  for side in linux windows; do run "$side" "$name" "$script" "${environment[@]}"; done
  compare "$name"
done
exit "$failed"
