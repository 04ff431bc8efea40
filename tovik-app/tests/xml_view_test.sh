#!/usr/bin/env bash
# The XML view in a real window under Xvfb: the XML tab shows the invoice text,
# typing through the X server reaches the document after the editor's quiet
# time (the tab turns dirty), and Ctrl-S writes the typed text to the file.
# With a directory as last argument, screenshots of the view are kept there.
# Usage: xml_view_test.sh PROGRAM SAMPLE [PICTURES]
set -euo pipefail
program="$1" sample="$2" pictures="${3:-}"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../cmake/gui_test_lib.sh"
work="$(mktemp -d)"
export HOME="$work"
cp "$sample" "$work/invoice.xml"
launch "$program" "$work/invoice.xml"
sleep 2  # the file is read in the background
xdotool windowfocus --sync "$wid"
shot() { [ -z "$pictures" ] || import -window root "$pictures/$1.png"; }

# The XML tab of the first column, then line 16 (BT-1's line), at its end.
xdotool mousemove 365 44 click 1
sleep 1
shot xml-view
xdotool mousemove 500 306 click 1
xdotool key --clearmodifiers End
xdotool type --delay 20 "<!--x-->"
sleep 1  # well past the editor's 200 ms of quiet
shot xml-typed
xdotool key --clearmodifiers ctrl+s
for _ in $(seq 1 50); do
  grep -q '<cbc:ID>12115118</cbc:ID><!--x-->' "$work/invoice.xml" && break
  sleep 0.1
done
grep -q '<cbc:ID>12115118</cbc:ID><!--x-->' "$work/invoice.xml" ||
  { echo "the typed text did not reach the saved file"; exit 1; }
echo "typing in the XML view reached the document and was saved"
