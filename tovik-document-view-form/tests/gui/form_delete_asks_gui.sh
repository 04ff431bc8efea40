#!/usr/bin/env bash
# Removing a group instance in the form of the real program under Xvfb, where
# the removal takes another term's value with it: on a UBL invoice the
# invoicing period (BG-14) is the element that also holds the tax point date
# code (BT-8). The Remove button asks first, and the question names the code
# with its value: the same invoice with another code gives the same question
# with another last line. Cancel takes the question away and leaves the form
# as it was; the document is not changed (Save stays disabled) and the file
# after Ctrl-S is the one opened. Pictures go to OUT.
# Usage: form_delete_asks_gui.sh PROGRAM SAMPLE OUT
# SAMPLE holds an invoicing period with the tax point date code 3.
set -euo pipefail
program="$1" sample="$2" out="$3"
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$out"
source "$here/../../../cmake/gui_test_lib.sh"

# A part of a picture, WxH+X+Y, as a picture of its own.
# Usage: part PICTURE GEOMETRY NAME
part() { convert "$out/$1-$mode.png" -crop "$2" +repage "$out/part-$3.png"; }
same() { ! differs "$out/part-$1.png" "$out/part-$2.png"; }

grep -q '<cbc:DescriptionCode>3</cbc:DescriptionCode>' "$sample" ||
  { echo "the sample has changed"; exit 1; }

# The form of the default layout in a column at the window's right: its
# section steps (at 1074, 107) reach the delivery in four steps, where the
# invoicing period's Remove button stands at (1060, 363). The question comes
# above the sections; its Cancel button at (1045, 161). The mouse is parked
# over the report, where it lights nothing up.
# Usage: ask CODE (the tax point date code of the invoice opened)
ask() {
  local code="$1"
  mode="code-$code"
  work="$(mktemp -d)"
  export HOME="$work" TOVIK_APPEARANCE=light
  sed "s|<cbc:DescriptionCode>3</cbc:DescriptionCode>|<cbc:DescriptionCode>$code</cbc:DescriptionCode>|" \
    "$sample" >"$work/invoice.xml"
  cp "$work/invoice.xml" "$work/opened.xml"
  launch "$program" "$work/invoice.xml"
  sleep 4  # the file is read and checked in the background
  xdotool windowfocus --sync "$wid"
  for _ in $(seq 1 4); do
    xdotool mousemove 1074 107 click 1
    sleep 0.4
  done
  xdotool mousemove 800 650
  shot delivery 1
  xdotool mousemove 1060 363 click 1
  xdotool mousemove 800 650
  shot question 1
}

# Stops the program, keeping the pictures.
stop() {
  kill "$pid"; wait "$pid" 2>/dev/null || true
  trap - EXIT
  rm -rf "$work"
}

ask 3
# The question stands above the sections, with the collateral value on its
# last line; nothing was run.
part delivery 396x120+694+132 top-before
part question 396x120+694+132 top-asked
differs "$out/part-top-before.png" "$out/part-top-asked.png" ||
  { echo "the removal did not ask first"; exit 1; }
part question 396x40+694+132 heading-3
part question 170x32+722+212 values-3
part delivery 60x24+1002+4 save-before
part question 60x24+1002+4 save-asked
same save-before save-asked || { echo "the removal ran before the answer"; exit 1; }

# Cancel: the form is as it was before the question, and nothing was changed.
xdotool mousemove 1045 161 click 1
xdotool mousemove 800 650
shot cancelled 1
part delivery 410x450+690+60 form-before
part cancelled 410x450+690+60 form-after
same form-before form-after || { echo "Cancel did not leave the form as it was"; exit 1; }
part cancelled 60x24+1002+4 save-cancelled
same save-before save-cancelled || { echo "Cancel changed the document"; exit 1; }
xdotool key --clearmodifiers ctrl+s
sleep 1.5
cmp -s "$work/opened.xml" "$work/invoice.xml" ||
  { echo "the saved file differs from the one opened:"; diff "$work/opened.xml" "$work/invoice.xml" || true; exit 1; }
stop

# The same question for the code 35: only the line naming the value differs.
ask 35
part question 396x40+694+132 heading-35
part question 170x32+722+212 values-35
stop
same heading-3 heading-35 || { echo "the question's heading changed with the code"; exit 1; }
differs "$out/part-values-3.png" "$out/part-values-35.png" ||
  { echo "the question does not name the tax point date code's value"; exit 1; }
rm -f "$out"/part-*.png
echo "removing the invoicing period asked about the tax point date code; Cancel kept the file"
