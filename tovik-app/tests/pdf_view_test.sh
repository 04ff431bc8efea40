#!/usr/bin/env bash
# The PDF view in a real window under Xvfb: a hybrid invoice (made by the
# project's printing) opens on its first page; the page strip turns to the
# next page, Ctrl-F opens the find bar and a typed word is marked, Ctrl-= zooms
# in twice. Each step must change the picture of the screen; the pictures are
# kept in the given directory.
# Usage: pdf_view_test.sh PROGRAM MAKE_HYBRID SAMPLE PICTURES
set -euo pipefail
program="$1" make_hybrid="$2" sample="$3" pictures="$4"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../cmake/gui_test_lib.sh"
work="$(mktemp -d)"
export HOME="$work"
mkdir -p "$pictures"
"$make_hybrid" "$work/invoice.pdf" "$sample"
pages="$(pdfinfo "$work/invoice.pdf" 2>/dev/null | sed -n 's/^Pages: *//p')"
[ "${pages:-0}" -ge 2 ] || { echo "the hybrid fixture has fewer than two pages"; exit 1; }
launch "$program" "$work/invoice.pdf"
xdotool windowfocus --sync "$wid"
shot() { sleep 1.5; import -window root "$pictures/$1.png"; }
# The number of pixels that differ between two pictures.
differ() { compare -metric AE "$pictures/$1.png" "$pictures/$2.png" null: 2>&1 | cut -d' ' -f1 || true; }
changed() {
  local n
  n="$(differ "$1" "$2")"
  [ "${n%.*}" -gt 500 ] || { echo "$2 looks like $1 ($n pixels differ)"; exit 1; }
}

shot 1-first-page
# The page strip's next-page button, at the right of the PDF column's status bar.
xdotool mousemove 616 500 click 1
shot 2-next-page
changed 1-first-page 2-next-page
xdotool mousemove 516 500 click 1
shot 3-back
xdotool key --clearmodifiers ctrl+f
sleep 0.5
xdotool type --delay 30 "Laptop"
shot 4-find
changed 3-back 4-find
xdotool key --clearmodifiers Escape
xdotool key --clearmodifiers ctrl+equal
shot 5-zoom-in
changed 4-find 5-zoom-in
xdotool key --clearmodifiers ctrl+equal
shot 6-zoom-in-twice
changed 5-zoom-in 6-zoom-in-twice
kill -0 "$pid" || { echo "the program ended"; cat "$work/program.log"; exit 1; }
echo "the PDF view paged, found and zoomed in the real window"
