#!/usr/bin/env bash
# Following a place in a real window under Xvfb: an invoice whose amount due
# does not add up opens with the pages beside the form over the report; the
# form's edge is dragged until the form is about 270 px wide; a click on the
# report's chip "BT-115 Amount due for payment" must bring the field into the
# form's view, marked (the mark's colour appears in the form's column).
# Pictures of both states in the given appearance go to the given directory.
# Usage: follow_place_test.sh PROGRAM SAMPLE PICTURES light|dark
set -euo pipefail
program="$1" sample="$2" pictures="$3" appearance="$4"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../cmake/gui_test_lib.sh"
work="$(mktemp -d)"
export HOME="$work" TOVIK_APPEARANCE="$appearance"
mkdir -p "$pictures"
sed 's|<cbc:PayableAmount currencyID="EUR">250.33|<cbc:PayableAmount currencyID="EUR">999.00|' \
  "$sample" >"$work/due.xml"
grep -q '>999.00<' "$work/due.xml" || { echo "the sample's amount due was not found"; exit 1; }
launch "$program" "$work/due.xml"
xdotool windowfocus --sync "$wid"
shot() { import -window root "$pictures/$1-$appearance.png"; }
differ() { compare -metric AE "$pictures/$1-$appearance.png" "$pictures/$2-$appearance.png" null: 2>&1 | cut -d' ' -f1 || true; }
# Pixels of the active mark's colour in the form's column (x 832 to 1098).
case "$appearance" in
  light) mark="srgb(180,225,237)" ;;
  *) mark="srgb(12,33,91)" ;;
esac
marked() {
  convert "$pictures/$1-$appearance.png" -crop 266x370+832+140 +repage -fuzz 8% \
    -fill 'rgb(255,0,0)' -opaque "$mark" -fill black +opaque 'rgb(255,0,0)' \
    -fill white -opaque 'rgb(255,0,0)' -format '%[fx:round(mean*w*h)]' info:
}

# Read, checked and typeset in the background: wait until two pictures a
# second apart are equal (60 s at most on a busy machine).
sleep 6
shot follow-opened
for _ in $(seq 1 60); do
  sleep 1
  shot follow-settled
  [ "$(differ follow-opened follow-settled)" = "0" ] && break
  cp "$pictures/follow-settled-$appearance.png" "$pictures/follow-opened-$appearance.png"
done
rm -f "$pictures/follow-settled-$appearance.png"

# The edge between the pages (left) and the form (right) of the 1100 px
# window, dragged right: the form keeps about 270 px.
xdotool mousemove 679 300 mousedown 1 mousemove 750 300 mousemove 828 300 mouseup 1
sleep 2
shot follow-narrow
[ "$(marked follow-narrow)" -lt 200 ] || { echo "a field is marked before the click"; exit 1; }

# The first finding is selected; its first chip names BT-115.
xdotool mousemove 760 682 click 1
for _ in $(seq 1 30); do
  sleep 0.2
  shot follow-followed
  [ "$(marked follow-followed)" -ge 1000 ] && break
done
n="$(marked follow-followed)"
[ "$n" -ge 1000 ] || { echo "BT-115 is not in the form's view ($n marked pixels)"; exit 1; }
kill -0 "$pid" || { echo "the program ended"; cat "$work/program.log"; exit 1; }
echo "the report's chip brought BT-115 into a 270 px form ($appearance, $n marked pixels)"
