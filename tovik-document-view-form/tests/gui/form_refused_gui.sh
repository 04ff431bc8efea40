#!/usr/bin/env bash
# A value the tab refuses, typed into the form in the real program under
# Xvfb: the invoice total with VAT (BT-112), which the invoice works out by
# itself. While the input keeps the keyboard the refusal stands in the form's
# head row and the input keeps the typed text; once the input is left it shows
# the stored value again, the document is not changed (Save stays disabled)
# and the file after Ctrl-S is the one opened. Pictures go to OUT.
# Usage: form_refused_gui.sh PROGRAM SAMPLE OUT
set -euo pipefail
program="$1" sample="$2" out="$3"
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$out"
source "$here/../../../cmake/gui_test_lib.sh"

# A part of a picture, WxH+X+Y, as a picture of its own.
# Usage: part PICTURE GEOMETRY NAME
part() { convert "$out/$1-$mode.png" -crop "$2" +repage "$out/part-$3.png"; }
same() { ! differs "$out/part-$1.png" "$out/part-$2.png"; }

mode=light
work="$(mktemp -d)"
export HOME="$work" TOVIK_APPEARANCE="$mode"
cp "$sample" "$work/invoice.xml"
chmod u+w "$work/invoice.xml"
cp "$sample" "$work/opened.xml"
launch "$program" "$work/invoice.xml"
sleep 4  # the file is read and checked in the background
xdotool windowfocus --sync "$wid"

# The default layout shows the form in a column at the window's right, here
# with the dock put away so that the column has room below BT-112; its
# section steps (at 1074, 107) lead to the totals in seven steps. There the
# input of BT-112 stands at (975, 453). The mouse is parked over the empty
# foot of the sidebar, where it lights nothing up.
xdotool key --clearmodifiers ctrl+j
sleep 0.5
for _ in $(seq 1 7); do
  xdotool mousemove 1074 107 click 1
  sleep 0.4
done
xdotool mousemove 128 700
shot totals 1

xdotool mousemove 975 453 click 1
sleep 0.3
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 40 "999.00"
xdotool mousemove 128 700
# The commit follows 200 ms after the last key; the tab answers with the
# refusal at once.
shot refused 1.5
shot still-refused 1.5

# The refusal's line under the head row, blank before, moves the sections
# down by its height (17 or 18 px).
part totals 300x16+694+125 notice-before
part still-refused 300x16+694+125 notice
differs "$out/part-notice-before.png" "$out/part-notice.png" ||
  { echo "no refusal is shown"; exit 1; }
# The typed text, left of the caret, stays while the input has the keyboard.
typed=44x18+930+462
part refused "$typed" typed
part still-refused "$typed" typed-later
same typed typed-later || { echo "the typed text did not stay while the input had the keyboard"; exit 1; }

# Tab moves the keyboard on; the input shows the stored value again, as it
# did before the typing.
xdotool key --clearmodifiers Tab
shot left 1
part left "$typed" left
differs "$out/part-typed.png" "$out/part-left.png" ||
  { echo "the refused text stayed in the input after it was left"; exit 1; }
# The sections may stand a fraction of a pixel lower than before, which
# changes the edges of the glyphs: alike means a normalised cross-correlation
# near 1 (the typed text scores about 0.7 here).
alike() {
  python3 -c "import sys; sys.exit(0 if float('$(compare -metric NCC "$out/part-$1.png" \
    "$out/part-$2.png" null: 2>&1)') > 0.95 else 1)"
}
part totals 60x18+930+444 stored
restored=0
for shift in 16 17 18 19; do
  part left "60x18+930+$((444 + shift))" left-at
  if alike stored left-at; then restored=1; break; fi
done
[ "$restored" = 1 ] || { echo "the input did not show the stored value again"; exit 1; }

# Nothing reached the document: Save stays disabled, and the file saved with
# Ctrl-S is the one opened.
part totals 60x24+1002+4 save-before
part left 60x24+1002+4 save-after
same save-before save-after || { echo "the refused value changed the document"; exit 1; }
xdotool key --clearmodifiers ctrl+s
sleep 1.5
cmp -s "$work/opened.xml" "$work/invoice.xml" ||
  { echo "the saved file differs from the one opened:"; diff "$work/opened.xml" "$work/invoice.xml" || true; exit 1; }
rm -f "$out"/part-*.png
echo "the refused total was shown as refused while typed, then the stored one; the file is unchanged"
