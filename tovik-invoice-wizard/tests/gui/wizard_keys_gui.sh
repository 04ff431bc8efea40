#!/usr/bin/env bash
# The wizard in the real program under Xvfb, worked by the keyboard alone:
# Ctrl-N opens it, Tab and Shift-Tab go from field to field in reading order,
# the dates are typed into their pickers, the codes are searched for and
# chosen with Enter, and Tab reaches "Create invoice", which Enter presses.
# Each key and each value waits until the window has drawn its effect, not
# for a fixed time. The new tab's text, read over MCP, holds every value typed. Pictures of an
# open code list with its search typed, of a date picker with a typed date and
# of the focus on "Create invoice" go to OUT.
# Usage: wizard_keys_gui.sh PROGRAM NODE_MODULES OUT
set -euo pipefail
program="$1" modules="$2" out="$3"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../../cmake/gui_test_lib.sh"
mkdir -p "$out"
mode=dark
work="$(mktemp -d)"
export HOME="$work" TOVIK_APPEARANCE="$mode"
cd "$work"
launch "$program"
xdotool windowsize --sync "$wid" 1100 1900 || true
xdotool windowmove --sync "$wid" 0 0 || true
sleep 1
xdotool windowfocus --sync "$wid"

# Every key and every value typed waits for its effect on screen: until the
# window's picture differs from the one before the keys and then holds still
# (raw pixels compared, 15 s at most). That picture is the next one's before.
look() { import -window "$wid" -depth 8 "rgb:$1"; }
drawn() {
  local now="$work/now.rgb" last="$work/last.rgb"
  rm -f "$last"
  for _ in $(seq 1 150); do
    look "$now"
    if ! cmp -s "$work/before.rgb" "$now"; then
      if [ -f "$last" ] && cmp -s "$last" "$now"; then mv "$now" "$work/before.rgb"; return 0; fi
      cp "$now" "$last"
    fi
    sleep 0.1
  done
  echo "the window did not show the effect of $1"; exit 1
}
key() { xdotool key --clearmodifiers "$@"; drawn "$*"; }
typed() { xdotool type --delay 20 "$1"; drawn "$1"; }
tabs() { for _ in $(seq 1 "$1"); do key Tab; done; }

look "$work/before.rgb"
key ctrl+n
# Invoice: number, issue date, due date.
key Tab; typed "R-2026-001"
key Tab; typed "2026-01-15"; shot keys-date-typed 0; key Return
key Tab; typed "2026-02-15"; key Return
# Seller: name and VAT identifier; the address and country are passed over.
key Tab; typed "Muster GmbH"
key Tab; typed "DE123456789"
tabs 5; typed "Kunde AG"
# Buyer's address and country passed over; the line.
tabs 5; typed "Beratung"
key Tab; typed "2"
key Tab; typed "c62"; shot keys-code-search 0; key Return
key Tab; typed "100"
# The rate first, then back to the category: the category completes the line.
tabs 2; typed "19"
key shift+Tab; typed "standard"; key Return
tabs 3; typed "DE89370400440532013000"
tabs 2
shot keys-create-focused 0
key Return

NODE_MODULES="$modules" node "$here/wizard_client.mjs" read "R-2026-001" "$work/created.xml"
for value in R-2026-001 2026-01-15 2026-02-15 "Muster GmbH" DE123456789 "Kunde AG" Beratung \
             'unitCode="C62"' DE89370400440532013000; do
  grep -q "$value" "$work/created.xml" || { echo "the new invoice lacks $value"; exit 1; }
done
grep -q "<cbc:ID>S</cbc:ID>" "$work/created.xml" || { echo "the line has no category S"; exit 1; }
echo "the wizard was filled and its invoice created by keys alone"
