#!/usr/bin/env bash
# The panes by keys alone in the real program under Xvfb. F6 brings the keys
# into the form, Tab to its section arrow and Enter steps to the delivery;
# Tab from there enters the delivery's own stops (its "Field" button wears
# the ring) and the form does not scroll back. In the commands layout Tab
# from the console line reaches the log's eye; in pages and XML, F6 goes
# round to the XML view's editor, which takes the keys: a typed character
# shows in it.
# Pictures go to OUT.
# Usage: panes_gui.sh PROGRAM SAMPLE OUT
set -euo pipefail
program="$1" sample="$2" out="$3"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../../cmake/gui_test_lib.sh"
mkdir -p "$out"
mode=dark
work="$(mktemp -d)"
export HOME="$work" TOVIK_APPEARANCE="$mode"
cp "$sample" "$work/invoice.xml"
chmod u+w "$work/invoice.xml"

part() { convert "$out/$1-$mode.png" -crop "$2" +repage "$out/part-$1-$3.png"; }
alike() {
  part "$1" "$3" "$4"
  part "$2" "$3" "$4"
  ! differs "$out/part-$1-$4.png" "$out/part-$2-$4.png"
}
key() { xdotool key --clearmodifiers "$1"; sleep 0.4; }
fail() { echo "$1"; exit 1; }

launch "$program" "$work/invoice.xml"
sleep 4  # the file is read and checked in the background
xdotool windowfocus --sync "$wid"
xdotool mousemove 5 790
eval "$(xdotool getwindowgeometry --shell "$wid")"

# The default layout (pages, form, the dock below): the panes in reading
# order are the navigation, the pages and the form; the form's first stop is
# "All fields" (800..900, 92..124), its section arrow right of it (1060..1090).
ALL_FIELDS=110x40+795+88 NEXT=40x40+1054+88 TITLE=300x40+690+145 FIELD=90x44+1006+143
rested start || fail "the window did not come to rest"
key F6
key F6
key F6
changed start form "$ALL_FIELDS" || fail "F6 did not bring the keys into the form"
key Tab
changed form arrow "$NEXT" || fail "Tab did not reach the section arrow"
for _ in $(seq 1 4); do key Return; done
changed arrow delivery "$TITLE" || fail "Enter on the arrow did not step the sections"
rested delivery || fail "the form did not come to rest on the delivery"
key Tab
changed delivery section "$FIELD" || fail "Tab did not enter the section shown"
alike delivery section "$TITLE" stays || fail "Tab scrolled the form away from the section shown"
echo "Tab went from the section arrow into the section shown"

# The commands layout: the log above, the console line at the bottom; the
# origin's eye at (1045..1075, 392..422).
EYE=36x36+1042+389
key ctrl+5
changed section commands && rested commands || fail "Ctrl-5 did not show the commands layout"
# A click on the line opens its list; Escape closes it and leaves the keys
# on the line.
xdotool mousemove --sync "$((X + 600))" "$((Y + 700))" click 1
xdotool mousemove 5 790
changed commands list || fail "a click on the console line did not open its list"
key Escape
changed list console && rested console || fail "Escape did not close the console's list"
key Tab
changed console log "$EYE" || fail "Tab from the console line did not reach the log"
echo "Tab went from the console line into the log"

# Pages and XML: the log's eye went with the commands layout; from the dock,
# where the keys went, or from nowhere, F6 goes round the navigation and the
# pages to the XML column, whose editor takes the keys: a character typed
# shows on its first line.
LINE=400x18+690+58
key ctrl+1
changed log xml && rested xml "$LINE" || fail "Ctrl-1 did not show the pages and XML"
key F6
key F6
key F6
xdotool type --delay 30 "q"
changed xml typed "$LINE" || fail "F6 did not give the XML editor the keys"
echo "F6 went round the panes into the XML editor"
