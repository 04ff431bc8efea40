#!/usr/bin/env bash
# The print-template view in the real program under Xvfb, light and dark: the
# Typeset layout (Ctrl-6) without the dock (Ctrl-J) shows the template tiles;
# once their previews are drawn, a click chooses Merchant, another Ribbon, and
# a colour typed into Ribbon's band colour reaches its preview after the
# 1.2 s quiet time (typed with the column scrolled to its end, looked at back
# at its top). Pictures of each state go to OUT.
# Usage: printtemplate_gui.sh PROGRAM SAMPLE OUT
set -euo pipefail
program="$1" sample="$2" out="$3"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../../cmake/gui_test_lib.sh"
mkdir -p "$out"

# Where things stand in the 1100 x 760 window with the navigation open: two
# tiles of 128 x 181 pixels per row in the left column, scrolled to the top;
# the fields follow the last row, and the band colour is where it stands once
# the column is scrolled to its end.
merchant="464 177"   # first row, right
ribbon="328 384"     # second row, left
ribbon_preview="124x177+266+296"
band_colour="408 601"
column="400 400"

# The thumbnails of the first two rows.
thumbnails=("120x170+268+92" "120x170+404+92" "120x170+268+298" "120x170+404+298")

same() { ! differs "$1" "$2"; }
crop() { convert "$1" -crop "$2" +repage "$3"; }
# A thumbnail shows a page, not the plain fill of a pending tile.
drawn() { [ "$(convert "$1" -crop "$2" +repage -format %k info:)" -gt 20 ]; }

for mode in light dark; do
  work="$(mktemp -d)"
  export HOME="$work" TOVIK_APPEARANCE="$mode"
  cp "$sample" "$work/invoice.xml"
  launch "$program" "$work/invoice.xml"
  sleep 2
  xdotool windowfocus --sync "$wid"
  shot() { import -window "$wid" "$1"; }
  # Takes a picture every second until two in a row are the same (the
  # pending tiles breathe until their previews arrive); keeps it as NAME.
  settle() {
    local name="$out/$1-$mode.png" last="$work/last.png"
    shot "$last"
    for _ in $(seq 1 90); do
      sleep 1
      shot "$name"
      if same "$last" "$name"; then return 0; fi
      cp "$name" "$last"
    done
    echo "the window did not settle for $1"; return 1
  }

  xdotool key --clearmodifiers ctrl+6
  sleep 0.5
  xdotool key --clearmodifiers ctrl+j
  # The pending tiles breathe through the same shades twice a period, so the
  # pictures are compared only once the first previews are drawn.
  for _ in $(seq 1 60); do
    sleep 0.5
    shot "$work/first.png"
    all=yes
    for t in "${thumbnails[@]}"; do drawn "$work/first.png" "$t" || all=""; done
    [ -n "$all" ] && break
  done
  [ -n "$all" ] || { echo "the previews were not drawn"; exit 1; }
  settle templates
  xdotool mousemove $merchant click 1
  sleep 0.5
  settle merchant
  same "$out/templates-$mode.png" "$out/merchant-$mode.png" && { echo "Merchant was not chosen"; exit 1; }
  xdotool mousemove $ribbon click 1
  sleep 0.5
  settle ribbon
  same "$out/merchant-$mode.png" "$out/ribbon-$mode.png" && { echo "Ribbon was not chosen"; exit 1; }

  crop "$out/ribbon-$mode.png" "$ribbon_preview" "$work/before.png"
  # The settings below the tiles: the wheel over the column to its end, and
  # back to the top once the colour is typed.
  xdotool mousemove $column click --repeat 100 --delay 5 5
  sleep 0.5
  xdotool mousemove $band_colour click 1
  xdotool type --delay 30 "#c0392b"
  xdotool mousemove $column click --repeat 100 --delay 2 4
  sleep 0.2
  # Within the quiet time the preview still shows the default colour.
  shot "$work/typed.png"
  crop "$work/typed.png" "$ribbon_preview" "$work/typed-preview.png"
  same "$work/before.png" "$work/typed-preview.png" || { echo "the preview changed before 1.2 s"; exit 1; }
  followed=""
  for _ in $(seq 1 60); do
    sleep 0.5
    shot "$work/now.png"
    crop "$work/now.png" "$ribbon_preview" "$work/now-preview.png"
    if ! same "$work/before.png" "$work/now-preview.png"; then followed=yes; break; fi
  done
  [ -n "$followed" ] || { echo "the preview did not follow the colour"; exit 1; }
  settle accent
  kill "$pid"; wait "$pid" 2>/dev/null || true
  trap - EXIT
  rm -rf "$work"
  echo "$mode: previews drawn, two templates chosen, the accent colour reached the preview"
done
