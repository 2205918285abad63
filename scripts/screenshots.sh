#!/usr/bin/env bash
# Starts the windowed program under a virtual X server (Xvfb), walks
# through 東京 → 大阪 by keys (xdotool) and saves PNG screenshots into
# docs/screenshots/: the selection dialog with candidates, the main window
# with a route entered, the options dialog, the result window with the
# report, the memory list with two slots, the memory result window of
# their 通算 and the debug window.
#   scripts/screenshots.sh [output-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
OUT="${1:-docs/screenshots}"
TAVO_BUILD_TARGETS="tavo tavo_data" ./scripts/setup.sh build >&2
mkdir -p "$OUT"

# The program runs from a scratch directory beside its data, so that the
# settings file and the station history it writes stay out of the build.
WORK="$(mktemp -d)"
for f in build/bin/TAVO_*; do ln -s "$PWD/$f" "$WORK/"; done
cp build/bin/tavo "$WORK/tavo"

DISPLAY_NUMBER=$((70 + RANDOM % 100))
Xvfb ":$DISPLAY_NUMBER" -screen 0 1024x768x24 -dpi 96 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
TAVO_PID=""
cleanup() {
  [ -n "$TAVO_PID" ] && kill "$TAVO_PID" 2>/dev/null || true
  kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
export DISPLAY=":$DISPLAY_NUMBER"
export TAVO_INSTANCE_SUFFIX="screenshots-$$"
export QT_QPA_PLATFORM=xcb
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done 2>/dev/null || sleep 1

(cd "$WORK" && exec ./tavo) &
TAVO_PID=$!

window() {  # window id by its title
  timeout 15 xdotool search --sync --onlyvisible --name "$1" | head -n 1
}
# There is no window manager on the virtual display: the window that is to
# get the keys is given the input focus explicitly.
focus() {
  local id
  id="$(window "$1")"
  [ -n "$id" ] || { echo "no window '$1'" >&2; exit 1; }
  xdotool windowfocus --sync "$id"
  sleep 0.3
}
press() {
  xdotool key --clearmodifiers --delay 80 "$@"
  sleep 0.4
}
typing() {
  xdotool type --delay 80 "$1"
  sleep 0.3
}
shot() {  # window title, file name
  local id
  id="$(window "$1")"
  [ -n "$id" ] || { echo "no window '$1'" >&2; exit 1; }
  sleep 0.3
  import -window "$id" "$OUT/$2"
  echo "saved $OUT/$2" >&2
}

MAIN_TITLE='TAVO for Windows'
focus "$MAIN_TITLE"

# Departure by romaji: the prefix search offers several stations.
typing oosaka
press Return
focus '発着駅候補'
shot '発着駅候補' selection-dialog.png
press Escape
# Back in the departure edit with the text kept: exact search for 東京.
focus "$MAIN_TITLE"
press ctrl+a BackSpace
typing toukyou
press Tab
# Arrival: 大阪 by its exact reading.
typing oosaka
press Tab
# Route: 中央線 (line 64) left at 名古屋 (connecting station 144), then
# 東海道線 (line 109), typed as codes into the route grid.
typing 64
press Return Up Right
typing 144
press Return Left
typing 109
press Return
shot "$MAIN_TITLE" main-window.png

press alt+o
focus 'オプション'
shot 'オプション' options-dialog.png
press Escape

# The calculation: the result window with the report.
press Return
shot '計算結果' result-window.png
# Stored in memories 1 and 2, then the memory list with both checked.
press ctrl+1
press Escape
press Return
press ctrl+2
press alt+m
press ctrl+1
press ctrl+2
shot 'メモリ一覧' memory-list.png
# 通算 of the two in the memory result window.
press alt+t
shot 'メモリ計算結果' memory-result.png
press Escape
press Escape
press Escape
# The debug window (Ctrl+Shift+D in the main window). Without a window
# manager the closed result window leaves no window with the input focus.
focus "$MAIN_TITLE"
press ctrl+shift+d
shot 'Debug Window' debug-window.png || echo "the debug window did not appear" >&2
sleep 0.3
kill "$TAVO_PID" 2>/dev/null || true
wait "$TAVO_PID" 2>/dev/null || true
TAVO_PID=""
