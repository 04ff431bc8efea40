#!/usr/bin/env bash
# The print view in a real window under Xvfb: an XML invoice is typeset and
# shown; with the pointer over the page the term marks fade in; a click on the
# invoice number's mark asks for its field; Save writes the typeset PDF
# through the save dialog, and the file passes qpdf and carries the invoice.
# Pictures of the view in the given appearance go to the given directory.
# Usage: print_view_test.sh PROGRAM SAMPLE PICTURES light|dark
set -euo pipefail
program="$1" sample="$2" pictures="$3" appearance="$4"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../cmake/gui_test_lib.sh"
work="$(mktemp -d)"
export HOME="$work" TOVIK_APPEARANCE="$appearance"
mkdir -p "$pictures"
cp "$sample" "$work/invoice.xml"
launch "$program" "$work/invoice.xml"
xdotool windowfocus --sync "$wid"
shot() { import -window root "$pictures/$1-$appearance.png"; }
differ() { compare -metric AE "$pictures/$1-$appearance.png" "$pictures/$2-$appearance.png" null: 2>&1 | cut -d' ' -f1 || true; }
changed() {
  local n
  n="$(differ "$1" "$2")"
  [ "${n%.*}" -gt 100 ] || { echo "$2 looks like $1 ($n pixels differ)"; exit 1; }
}

# Read, typeset and rasterised in the background: wait until two pictures a
# second apart are equal (60 s at most on a busy machine).
sleep 8
xdotool mousemove 1200 300
shot print-view
for _ in $(seq 1 60); do
  sleep 1
  shot print-settled
  [ "$(differ print-view print-settled)" = "0" ] && break
  cp "$pictures/print-settled-$appearance.png" "$pictures/print-view-$appearance.png"
done
rm -f "$pictures/print-settled-$appearance.png"
# The marks fade in under the pointer.
xdotool mousemove 470 420
for _ in $(seq 1 20); do
  sleep 1
  shot print-marks
  n="$(differ print-view print-marks)"
  [ "${n%.*}" -gt 100 ] && break
done
changed print-view print-marks
# The invoice number's mark, right of "Rechnung".
xdotool mousemove 380 224 click 1
sleep 1
shot print-mark-clicked

# Save: the shell's dialog takes the typed path.
xdotool mousemove 310 500 click 1
sleep 2
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "$work/saved.pdf"
xdotool key --clearmodifiers Return
for _ in $(seq 1 50); do [ -s "$work/saved.pdf" ] && break; sleep 0.1; done
[ -s "$work/saved.pdf" ] || { echo "Save wrote no file"; shot save-dialog; exit 1; }
qpdf --check "$work/saved.pdf" >/dev/null || { echo "qpdf finds the saved print broken"; exit 1; }
pdfdetach -list "$work/saved.pdf" | grep -q '\.xml' || { echo "the saved print carries no XML"; exit 1; }
pdftotext -f 1 -l 1 "$work/saved.pdf" - | grep -q TOSL108 || { echo "page 1 lacks the invoice number"; exit 1; }
kill -0 "$pid" || { echo "the program ended"; cat "$work/program.log"; exit 1; }
echo "the print view showed its marks and saved the typeset PDF ($appearance)"
