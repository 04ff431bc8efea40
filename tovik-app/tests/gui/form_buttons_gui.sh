#!/usr/bin/env bash
# A form group's buttons worked by Tab and Enter alone in the real program
# under Xvfb. With the keys in the delivery's location identifier, Tab goes
# on past its scheme to the invoicing period's Remove button, which wears the
# focus ring; one Tab more leaves it for the period's start date and
# Shift-Tab comes back. Enter presses it: the question about the values it
# takes along opens on its Cancel, Tab and Enter there delete the period, and
# Ctrl-S writes the file without it. Pictures go to OUT.
# Usage: form_buttons_gui.sh PROGRAM SAMPLE OUT
# SAMPLE holds an invoicing period starting on 2013-06-01, as do its lines.
set -euo pipefail
program="$1" sample="$2" out="$3"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../../cmake/gui_test_lib.sh"
mkdir -p "$out"
mode=light
work="$(mktemp -d)"
export HOME="$work" TOVIK_APPEARANCE="$mode"
cp "$sample" "$work/invoice.xml"

part() { convert "$out/$1-$mode.png" -crop "$2" +repage "$out/part-$1-$3.png"; }
alike() {
  part "$1" "$3" "$4"
  part "$2" "$3" "$4"
  ! differs "$out/part-$1-$4.png" "$out/part-$2-$4.png"
}
key() { xdotool key --clearmodifiers "$1"; }
fail() { echo "$1"; exit 1; }

# The default layout: the form's section steps at (1074, 107) reach the
# delivery in four steps; there the location identifier's input is at
# (780, 314) and the invoicing period's Remove button at (1060, 363). The
# question's buttons come along (880..1090, 145..180).
launch "$program" "$work/invoice.xml"
sleep 4  # the file is read and checked in the background
xdotool windowfocus --sync "$wid"
for _ in $(seq 1 4); do
  xdotool mousemove 1074 107 click 1
  sleep 0.4
done
xdotool mousemove 780 314 click 1
xdotool mousemove 800 650
shot typing 1
REMOVE=48x44+1036+341 BUTTONS=230x50+870+138
# The scheme's select is the one stop between the input and the button.
key Tab
shot scheme 0.8
alike typing scheme "$REMOVE" before || fail "the ring came to Remove too early"
key Tab
shot remove 0.8
! alike scheme remove "$REMOVE" ring || fail "Tab did not bring the ring to Remove"
key Tab
shot start 0.8
alike scheme start "$REMOVE" left || fail "the next Tab did not leave Remove"
key shift+Tab
shot remove-again 0.8
alike remove remove-again "$REMOVE" back || fail "Shift-Tab did not come back to Remove"
key Return
shot asked 1
! alike remove-again asked "$BUTTONS" asked || fail "Enter on Remove did not press it"
key Tab
key Return
shot deleted 1.5
key ctrl+s
# The lines have periods of their own starting on the same day.
starts="$(grep -c "2013-06-01" "$sample")"
for _ in $(seq 1 40); do
  [ "$(grep -c "2013-06-01" "$work/invoice.xml")" -lt "$starts" ] && break
  sleep 0.25
done
[ "$(grep -c "2013-06-01" "$work/invoice.xml")" -eq $((starts - 1)) ] ||
  fail "the saved file does not lose the invoicing period alone"
rm -f "$out"/part-*.png
echo "Tab walked the group to its Remove button and Enter pressed it"
