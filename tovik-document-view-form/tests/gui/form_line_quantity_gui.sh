#!/usr/bin/env bash
# A line's quantity typed into the form in the real program under Xvfb: the
# first line of the sample goes from 2 to 3 pieces at 9.95, and the file
# saved with Ctrl-S carries the line net amount worked out again (29.85)
# and totals that follow it, not the stale 19.90. Pictures of the lines'
# table before, while typing and after the save go to OUT.
# Usage: form_line_quantity_gui.sh PROGRAM SAMPLE OUT
set -euo pipefail
program="$1" sample="$2" out="$3"
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$out"

source "$here/../../../cmake/gui_test_lib.sh"

mode=light
work="$(mktemp -d)"
export HOME="$work" TOVIK_APPEARANCE="$mode"
cp "$sample" "$work/invoice.xml"
chmod u+w "$work/invoice.xml"
launch "$program" "$work/invoice.xml"
sleep 3  # the file is read and checked in the background
xdotool windowfocus --sync "$wid"

# The default layout has the form in a column at the window's right; its
# navigator steps through the sections to the lines' table, whose first row
# shows the quantity input of line 1.
for _ in $(seq 1 10); do
  xdotool mousemove 1074 107 click 1
  sleep 0.4
done
xdotool mousemove 850 172
shot quantity-before 0.8

xdotool mousemove 918 265 click 1
sleep 0.3
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 40 "3"
shot quantity-typed 1  # the commit follows 200 ms after the last key
differs "$out/quantity-before-$mode.png" "$out/quantity-typed-$mode.png" ||
  { echo "the quantity input took no text"; exit 1; }
xdotool key --clearmodifiers ctrl+s

# The element $2 of the section that starts with $1, in the saved file.
first() {
  awk -v start="$1" -v name="$2" 'index($0, start) { inside = 1 }
                                  inside && index($0, "<cbc:" name) { print; exit }' \
    "$work/invoice.xml"
}
for _ in $(seq 1 100); do
  grep -q '>3</cbc:InvoicedQuantity>' <<<"$(first '<cac:InvoiceLine>' InvoicedQuantity)" && break
  sleep 0.1
done
shot quantity-saved 0.5
expect() {  # section, element, value
  grep -q ">$3</cbc:$2>" <<<"$(first "$1" "$2")" ||
    { echo "$2 in $1 is not $3: $(first "$1" "$2")"; exit 1; }
}
expect '<cac:InvoiceLine>' InvoicedQuantity 3
# 3 × 9.95, where the file said 19.90 for 2 pieces.
expect '<cac:InvoiceLine>' LineExtensionAmount 29.85
# The lines sum to 229.60 + 9.95; the 6 % breakdown takes the 9.95 and its tax.
expect '<cac:LegalMonetaryTotal>' LineExtensionAmount 239.55
expect '<cac:LegalMonetaryTotal>' TaxExclusiveAmount 239.55
expect '<cac:TaxSubtotal>' TaxableAmount 193.18
expect '<cac:TaxSubtotal>' TaxAmount 11.59
expect '<cac:LegalMonetaryTotal>' TaxInclusiveAmount 260.88
expect '<cac:LegalMonetaryTotal>' PayableAmount 260.88

kill "$pid"; wait "$pid" 2>/dev/null || true
trap - EXIT
rm -rf "$work"
echo "the typed quantity was saved with its line net amount and the totals"
