#!/usr/bin/env bash
# The report view in the real program under Xvfb, light and dark: an invoice
# whose total with VAT is ten euro too high opens with its two business-rule
# errors; a click on the first finding, a click on its Auto Fix button and on
# the card's Auto Fix run the fix in the tab; the findings are gone, the
# commands view's History shows the fix, Ctrl-S saves and the saved file
# validates (through an MCP client). Pictures of each state go to OUT.
# Usage: report_gui.sh PROGRAM SAMPLE NODE_MODULES OUT
set -euo pipefail
program="$1" sample="$2" modules="$3" out="$4"
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$out"

source "$here/../../../cmake/gui_test_lib.sh"

for mode in light dark; do
  work="$(mktemp -d)"
  export HOME="$work" TOVIK_APPEARANCE="$mode"
  sed 's|<cbc:TaxInclusiveAmount currencyID="EUR">250.33|<cbc:TaxInclusiveAmount currencyID="EUR">260.33|' \
    "$sample" >"$work/invoice.xml"
  grep -q '260.33' "$work/invoice.xml" || { echo "the sample has changed"; exit 1; }
  launch "$program" "$work/invoice.xml"
  xdotool windowfocus --sync "$wid"
  # The status bar's verdict icon (left end of the bottom bar): red before
  # the fix, green after it.
  tint() { convert "$1" -crop 12x12+267+742 +repage -format '%[fx:mean.r-mean.g]' info:; }
  # Takes pictures as NAME until the verdict's tint passes TEST (for example
  # "> 0.01"), 30 s at most: the file is read and checked in the background.
  verdict() {
    for _ in $(seq 1 60); do
      shot "$1" 0.5
      python3 -c "import sys; sys.exit(0 if $(tint "$out/$1-$mode.png") $2 else 1)" && return 0
    done
    return 1
  }
  verdict findings "> 0.01" || { echo "the verdict was not red before the fix"; exit 1; }

  # The window is 1100 x 760; the report is docked at the bottom: the first
  # finding row at y 683, its Auto Fix button at x 560; the card's Auto Fix at
  # (695, 432); the dock's History tab at (381, 532).
  xdotool mousemove 400 713 click 1
  changed findings picked || { echo "the second finding was not picked"; exit 1; }
  xdotool mousemove 400 683 click 1
  changed picked first || { echo "the first finding was not picked"; exit 1; }
  xdotool mousemove 560 683 click 1
  changed first card || { echo "no confirmation card"; exit 1; }
  xdotool mousemove 695 432 click 1
  # The fix runs at once; the check follows 500 ms later.
  verdict fixed "< -0.01" || { echo "the verdict did not turn green after the fix"; exit 1; }
  differs "$out/card-$mode.png" "$out/fixed-$mode.png" || { echo "nothing changed"; exit 1; }
  xdotool mousemove 381 532 click 1
  changed fixed history || { echo "the History tab was not drawn"; exit 1; }
  xdotool key --clearmodifiers ctrl+s
  for _ in $(seq 1 50); do
    grep -q '<cbc:TaxInclusiveAmount currencyID="EUR">250.33' "$work/invoice.xml" && break
    sleep 0.1
  done
  grep -q '<cbc:TaxInclusiveAmount currencyID="EUR">250.33' "$work/invoice.xml" ||
    { echo "the fixed total did not reach the saved file"; exit 1; }

  if [ -f "$modules/@modelcontextprotocol/sdk/dist/esm/client/index.js" ] && command -v node >/dev/null; then
    NODE_MODULES="$modules" SAVED="$work/invoice.xml" node "$here/report_client.mjs"
  else
    echo "MCP client part skipped: the MCP SDK is not installed"
  fi
  kill "$pid"; wait "$pid" 2>/dev/null || true
  trap - EXIT
  rm -rf "$work"
  echo "$mode: findings, card, fix, history and saved file"
done

# A hybrid PDF that is no PDF/A: its verdict is not green, as its PDF/A step
# fails.
work="$(mktemp -d)"
export HOME="$work" TOVIK_APPEARANCE=light
cp "$here/../data/hybrid.pdf" "$work/hybrid.pdf"
launch "$program" "$work/hybrid.pdf"
sleep 5
import -window "$wid" "$out/hybrid-light.png"
tint() { convert "$1" -crop 12x12+267+742 +repage -format '%[fx:mean.r-mean.g]' info:; }
python3 -c "import sys; sys.exit(0 if $(tint "$out/hybrid-light.png") > 0.01 else 1)" ||
  { echo "the hybrid PDF's verdict is not red"; exit 1; }
echo "hybrid PDF: the PDF/A step counts in the verdict"
