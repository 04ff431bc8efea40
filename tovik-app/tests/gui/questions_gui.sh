#!/usr/bin/env bash
# The window's questions answered by keys in the real program under Xvfb.
# The form's "Deleting takes values with it" (asked by the invoicing period's
# Remove button) opens with the ring on Cancel; Tab moves the ring to
# "Delete anyway" and a second Tab back; Escape cancels and leaves the form
# and the file as they were; asked again, Enter keeps them too; asked a third
# time, Tab and Enter delete. The tab is then unsaved, and
# its close button asks "… has unsaved changes." with the ring on Cancel: Tab
# and Escape the same way, Enter keeps the tab, then Tab and Enter discard and
# the start screen shows. Pictures go to OUT.
# Usage: questions_gui.sh PROGRAM SAMPLE OUT
# SAMPLE holds an invoicing period with a tax point date code.
set -euo pipefail
program="$1" sample="$2" out="$3"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../../cmake/gui_test_lib.sh"
mkdir -p "$out"
mode=light
work="$(mktemp -d)"
export HOME="$work" TOVIK_APPEARANCE="$mode"
cp "$sample" "$work/invoice.xml"
cp "$sample" "$work/opened.xml"

# A part of a picture, WxH+X+Y, as a picture of its own.
part() { convert "$out/$1-$mode.png" -crop "$2" +repage "$out/part-$1-$3.png"; }
# Whether two pictures agree in the part GEOMETRY (named NAME).
# Usage: alike A B GEOMETRY NAME
alike() {
  part "$1" "$3" "$4"
  part "$2" "$3" "$4"
  ! differs "$out/part-$1-$4.png" "$out/part-$2-$4.png"
}
key() { xdotool key --clearmodifiers "$1"; }
fail() { echo "$1"; exit 1; }

# The default layout with the navigation shown: the form's section steps at
# (1074, 107) reach the delivery in four steps, where the invoicing period's
# Remove button stands at (1060, 363); the question comes above the sections,
# its buttons along (880..1090, 145..180). The file's close button in the
# navigation is at (234, 107); the close question is centred in the window.
# The mouse is parked over the report, where it lights nothing up.
launch "$program" "$work/invoice.xml"
sleep 4  # the file is read and checked in the background
xdotool windowfocus --sync "$wid"
for _ in $(seq 1 4); do
  xdotool mousemove 1074 107 click 1
  sleep 0.4
done
xdotool mousemove 800 650
shot delivery 1
BUTTONS=230x50+870+138 FORM=410x450+690+60 SAVE=60x24+1002+4
ask_delete() {
  xdotool mousemove 1060 363 click 1
  xdotool mousemove 800 650
  shot "$1" 1
  ! alike delivery "$1" "$BUTTONS" buttons || fail "the removal did not ask"
}

ask_delete delete-asked
key Tab
changed delete-asked delete-tab || fail "Tab did not move the ring in the form's question"
key Tab
shot delete-tab-tab 0.8
alike delete-asked delete-tab-tab "$BUTTONS" ring ||
  fail "a second Tab did not bring the ring back to Cancel"
key Escape
shot delete-escaped 1
alike delivery delete-escaped "$FORM" form || fail "Escape did not leave the form as it was"
alike delivery delete-escaped "$SAVE" save || fail "Escape changed the document"

ask_delete delete-asked-again
key Return
shot delete-entered 1
alike delivery delete-entered "$FORM" form || fail "Enter alone did not keep the values"
alike delivery delete-entered "$SAVE" save || fail "Enter alone changed the document"

ask_delete delete-asked-third
key Tab
key Return
shot deleted 1.5
! alike delivery deleted "$SAVE" save || fail "Tab and Enter did not delete"
echo "the form's question went by Tab, Escape, Enter, and Tab and Enter"

# The part of the question left of the form, whose focused input (where
# the keys went after the deletion) loses its ring to the click.
QUESTION=340x180+330+290
xdotool mousemove 234 107 click 1
xdotool mousemove 800 650
shot close-asked 1
! alike deleted close-asked "$QUESTION" question || fail "closing the unsaved tab did not ask"
key Tab
changed close-asked close-tab || fail "Tab did not move the ring in the close question"
key Tab
shot close-tab-tab 0.8
alike close-asked close-tab-tab "$QUESTION" ring ||
  fail "a second Tab did not bring the ring back to Cancel"
key Escape
shot close-escaped 1
alike deleted close-escaped "$QUESTION" question || fail "Escape did not take the question away"
xdotool mousemove 234 107 click 1
xdotool mousemove 800 650
shot close-asked-again 1
key Return
shot close-kept 1
alike deleted close-kept "$QUESTION" question || fail "Enter did not keep the tab"
alike deleted close-kept 200x30+256+0 title || fail "Enter closed the tab"
xdotool mousemove 234 107 click 1
xdotool mousemove 800 650
shot close-asked-third 1
key Tab
key Return
shot closed 1.5
! alike deleted closed 200x30+256+0 title || fail "Tab and Enter did not close the tab"
cmp -s "$work/opened.xml" "$work/invoice.xml" || fail "the file was written"
rm -f "$out"/part-*.png
echo "the close question went by Tab, Escape, Enter (kept) and Tab-Enter (discarded); the file stayed as it was"
