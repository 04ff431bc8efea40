#!/usr/bin/env bash
# The code editor in a real window under Xvfb: keys typed through the X server
# reach it, and the screenshot shows the XML in the theme's tag and string
# colours. The screenshot is kept in OUT_DIR.
# Usage: code_editor_window.sh PROGRAM SAMPLE OUT_DIR
set -euo pipefail
program="$1" sample="$2" out="$3"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../../cmake/gui_test_lib.sh"
title='^Tovik code editor$'
work="$(mktemp -d)"
mkdir -p "$out"
launch "$program" "$sample"
xdotool windowfocus --sync "$wid"
sleep 1
import -window root "$work/before.png"
# A comment typed at the start of the second line.
xdotool key --clearmodifiers Down Home
xdotool type --delay 20 '<!-- Tovik -->'
xdotool key --clearmodifiers Return
for _ in $(seq 1 50); do
  grep -q '^changed 3:1 ' "$work/program.log" && break
  sleep 0.1
done
cat "$work/program.log"
grep -q '^changed 3:1 ' "$work/program.log" || { echo "the typed keys did not reach the editor"; exit 1; }
sleep 0.5
import -window root "$out/code-editor.png"
# The window drew the typing.
changed="$(compare -metric AE "$work/before.png" "$out/code-editor.png" null: 2>&1 || true)"
echo "pixels changed by the typing: $changed"
[ "${changed%%.*}" -gt 500 ] 2>/dev/null || { echo "the window did not draw the typed text"; exit 1; }

# Pixels of a colour (within a small distance, for the edges of glyphs).
count() {
  convert "$out/code-editor.png" -alpha off -fuzz 6% -fill black +opaque "$1" -fill white -opaque "$1" \
    -format '%[fx:int(mean*w*h+0.5)]' info:
}
for capture in tag string; do
  colour="$(sed -n "s/^colour $capture //p" "$work/program.log")"
  n="$(count "$colour")"
  echo "$capture $colour: $n pixels"
  [ "$n" -gt 200 ] || { echo "no $capture colour on screen"; exit 1; }
done
echo "screenshot: $out/code-editor.png"
