#!/usr/bin/env bash
# The XML view in a real window under Xvfb: text typed through the X server
# reaches the document and is saved; Ctrl-Z in the editor takes it out again,
# and the file saved then equals the one opened, byte for byte.
# With a directory as last argument, screenshots of the view are kept there.
# Usage: xml_view_undo_test.sh PROGRAM SAMPLE [PICTURES]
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
# Waits until the saved file holds (or, with "!", no longer holds) a text.
saved() {
  for _ in $(seq 1 50); do
    if [ "$1" = "!" ]; then grep -q "$2" "$work/invoice.xml" || return 0
    else grep -q "$1" "$work/invoice.xml" && return 0; fi
    sleep 0.1
  done
  return 1
}

# The XML tab of the first column, then line 16 (BT-1's line), at its end.
xdotool mousemove 365 44 click 1
sleep 1
xdotool mousemove 500 306 click 1
xdotool key --clearmodifiers End
xdotool type --delay 20 "<!--undo-->"
sleep 1  # well past the editor's 200 ms of quiet
xdotool key --clearmodifiers ctrl+s
saved '<cbc:ID>12115118</cbc:ID><!--undo-->' ||
  { echo "the typed text did not reach the saved file"; exit 1; }
shot xml-undo-typed
xdotool key --clearmodifiers ctrl+z
sleep 1
shot xml-undo-undone
xdotool key --clearmodifiers ctrl+s
saved ! '<!--undo-->' || { echo "Ctrl-Z did not take the typing out of the saved file"; exit 1; }
cmp "$sample" "$work/invoice.xml" || { echo "the file saved after Ctrl-Z differs from the one opened"; exit 1; }
echo "Ctrl-Z in the XML view brought the text back and the saved file equals the original"
