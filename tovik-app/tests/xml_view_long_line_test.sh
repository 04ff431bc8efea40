#!/usr/bin/env bash
# Long lines in the XML view, in a real window under Xvfb. An invoice written
# on one line (a sample with the white space between its tags taken out, as
# invoices often arrive): End on that line of some 110,000 bytes brings its
# closing tags into view, typing there reaches the document, and Ctrl-S saves
# it. Then the sample as published: its Base64 attachment fills line 308
# with 97,003 characters, and End on it shows the closing tag behind them.
# Pictures go to PICTURES.
# Usage: xml_view_long_line_test.sh PROGRAM SAMPLE PICTURES
set -euo pipefail
program="$1" sample="$2" pictures="$3"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../cmake/gui_test_lib.sh"
mkdir -p "$pictures"
out="$pictures" mode=light
work="$(mktemp -d)"
export HOME="$work" TOVIK_APPEARANCE="$mode"
python3 -c '
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
sys.stdout.write(re.sub(r">\s+<", "><", text))' "$sample" >"$work/invoice.xml"
longest="$(awk '{ if (length($0) > n) n = length($0) } END { print n }' "$work/invoice.xml")"
[ "$longest" -gt 50000 ] || { echo "the sample did not make a long line: $longest"; exit 1; }
cp "$sample" "$work/published.xml"

# The XML tab of the first column; the invoice is line 5 (after the
# declaration, a comment and blank lines); End goes to its last byte.
launch "$program" "$work/invoice.xml"
sleep 2  # the file is read in the background
xdotool windowfocus --sync "$wid"
xdotool mousemove 365 44 click 1
sleep 1
xdotool mousemove 500 130 click 1
shot one-line-start 1
xdotool key --clearmodifiers End
changed one-line-start one-line-end ||
  { echo "End on the long line changed nothing in the window"; exit 1; }
xdotool type --delay 20 "<!--x-->"
shot one-line-typed 1  # well past the editor's 200 ms of quiet
differs "$out/one-line-end-$mode.png" "$out/one-line-typed-$mode.png" ||
  { echo "the typed text was not drawn"; exit 1; }
xdotool key --clearmodifiers ctrl+s
for _ in $(seq 1 100); do
  [ "$(tail -c 35 "$work/invoice.xml")" = "</rsm:CrossIndustryInvoice><!--x-->" ] && break
  sleep 0.1
done
[ "$(tail -c 35 "$work/invoice.xml")" = "</rsm:CrossIndustryInvoice><!--x-->" ] ||
  { echo "the typed text did not reach the saved file: $(tail -c 60 "$work/invoice.xml")"; exit 1; }
kill "$pid"; wait "$pid" 2>/dev/null || true

# The published sample: line 308 holds the attachment.
launch "$program" "$work/published.xml"
sleep 2
xdotool windowfocus --sync "$wid"
xdotool mousemove 365 44 click 1
sleep 1
xdotool mousemove 500 66 click 1
xdotool key --clearmodifiers --delay 2 --repeat 307 Down
shot base64-start 1
xdotool key --clearmodifiers End
changed base64-start base64-end ||
  { echo "End on the Base64 line changed nothing in the window"; exit 1; }
echo "the long lines' ends were drawn, and typing at the end of a one-line invoice was saved"
