#!/usr/bin/env bash
# Pictures of the commands view in the bottom dock, light and dark, as a new
# user meets it in a 1100 x 760 window: the console opened from the first
# layout (History in the dock at its first height), a command with many fields
# picked; after a command ran, the same under the Commands layout and with the
# dock laid over everything; then with the first state watched (the note of
# an earlier state) under the Commands layout, zoomed and at the first height. Run under Xvfb (1280 x 800); pictures go to OUT.
# Usage: dock_shots.sh PROGRAM SAMPLE OUT
set -euo pipefail
program="$1" sample="$2" out="$3"
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$out"

source "$here/../../../cmake/gui_test_lib.sh"

# Picks the command whose search answers QUERY first.
pick() {
  xdotool key --clearmodifiers ctrl+shift+k
  sleep 0.8
  xdotool type --delay 30 "$1"
  sleep 0.5
  xdotool key Return
  sleep 1.5
}

for mode in light dark; do
  work="$(mktemp -d)"
  export HOME="$work" TOVIK_APPEARANCE="$mode"
  cp "$sample" "$work/invoice.xml"
  launch "$program" "$work/invoice.xml"
  sleep 3
  xdotool windowfocus --sync "$wid"
  xdotool windowsize --sync "$wid" 1100 760
  sleep 1

  # The first layout: the console opens History in the dock at its first height.
  pick "delivery"
  shot first-layout-composer
  xdotool key --clearmodifiers Escape Escape
  sleep 0.5

  # One command run, then the state as it arrived watched.
  pick "invoice number"
  xdotool type --delay 30 "D-1"
  sleep 1.5
  xdotool key Return
  sleep 1.5
  # The Commands layout with the composer, then the dock laid over everything.
  xdotool key --clearmodifiers ctrl+5
  sleep 1
  pick "delivery"
  shot commands-layout-composer
  xdotool key --clearmodifiers ctrl+alt+j
  shot zoomed-composer 1
  xdotool key --clearmodifiers ctrl+alt+j
  sleep 0.5
  xdotool key --clearmodifiers Escape Escape
  sleep 0.5
  # The log scrolled to its top and the first state watched through its
  # watch button (top right of the first entry).
  xdotool mousemove 680 450
  for _ in 1 2 3 4 5 6; do xdotool click 4; sleep 0.1; done
  sleep 0.5
  xdotool mousemove 1060 407 click 1
  sleep 1
  pick "delivery"
  shot commands-note-composer
  xdotool key --clearmodifiers ctrl+alt+j
  shot zoomed-note-composer 1
  xdotool key --clearmodifiers ctrl+alt+j
  # Back to the first layout's dock, the console over the note.
  xdotool key --clearmodifiers ctrl+2
  sleep 1
  pick "delivery"
  shot first-height-note-composer
  kill "$pid"; wait "$pid" 2>/dev/null || true
  trap - EXIT
  rm -rf "$work"
done
