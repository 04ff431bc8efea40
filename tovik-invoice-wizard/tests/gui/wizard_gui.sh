#!/usr/bin/env bash
# The wizard in the real program under Xvfb, light and dark: Ctrl-N opens it,
# the asked-for fields and one line are typed and chosen through the X server
# at the places an offscreen layout of the same window gives (PLACES), and
# "Create invoice" opens the draft in a tab "New invoice". Its text, read over
# MCP, is valid against the UBL 2.1 schema by Xerces-C's SAX2Count; it is
# saved with Save As, the saved file is valid for the validation front, and
# the program opened on it again lists it. Pictures of the whole wizard, of
# each section and of an open code list go to OUT.
# Usage: wizard_gui.sh PROGRAM PLACES NODE_MODULES SCHEMAS OUT
set -euo pipefail
program="$1" places_of="$2" modules="$3" schemas="$4" out="$5"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../../cmake/gui_test_lib.sh"
mkdir -p "$out"
width=1100 height=1900

ids=(section-0 section-1 section-2 section-3 section-4 wizard-create more-section-1
     field-BT-1 field-BT-2 field-BT-9 field-BT-27 field-BT-31 field-BT-44
     field-BT-153 field-BT-129 field-BT-130 field-BT-146 field-BT-151 field-BT-152 field-BT-84)
declare -A at
while read -r id x y w h; do
  [ "$x" != none ] || { echo "the layout has no $id"; exit 1; }
  at[$id]="$x $y $w $h"
done < <(QT_QPA_PLATFORM=offscreen "$places_of" "$width" "$height" "${ids[@]}" 2>/dev/null)

client() { NODE_MODULES="$modules" node "$here/wizard_client.mjs" "$@"; }

for mode in light dark; do
  work="$(mktemp -d)"
  export HOME="$work" TOVIK_APPEARANCE="$mode"
  cd "$work"
  launch "$program"
  xdotool windowsize --sync "$wid" "$width" "$height" || true
  xdotool windowmove --sync "$wid" 0 0 || true
  sleep 1
  xdotool windowfocus --sync "$wid"
  # The centre of an element of the layout.
  press() {
    read -r x y w h <<<"${at[$1]}"
    xdotool mousemove --window "$wid" $((x + w / 2)) $((y + h / 2)) click 1
    sleep 0.3
  }
  # A text typed into a field and committed with Enter.
  type_in() { press "$1"; xdotool type --delay 20 "$2"; xdotool key Return; sleep 0.3; }
  # A code searched for in a field's list and chosen with Enter.
  choose() { press "$1"; xdotool type --delay 20 "$2"; sleep 0.3; xdotool key Return; sleep 0.3; }
  # The day the calendar stands on, chosen with Enter.
  pick_day() { press "$1"; xdotool key Return; sleep 0.3; }

  xdotool key --clearmodifiers ctrl+n
  shot wizard-empty 1
  # The Seller's picker of extras, closed again with Escape.
  press more-section-1
  xdotool type --delay 20 "address"
  shot picker 0.5
  xdotool key Escape
  sleep 0.5
  type_in field-BT-1 "R-2026-001"
  pick_day field-BT-2
  pick_day field-BT-9
  type_in field-BT-27 "Muster GmbH"
  type_in field-BT-31 "DE123456789"
  type_in field-BT-44 "Kunde AG"
  type_in field-BT-153 "Beratung"
  type_in field-BT-129 "2"
  # The unit's code list open, its search field still empty.
  press field-BT-130
  shot code-list 0.5
  xdotool type --delay 20 "c62"; sleep 0.3; xdotool key Return; sleep 0.3
  type_in field-BT-146 "100"
  # The rate first: the category completes the line, which is then replayed.
  type_in field-BT-152 "19"
  choose field-BT-151 "standard"
  type_in field-BT-84 "DE89370400440532013000"
  shot wizard-filled 1
  for n in 0 1 2 3 4; do
    read -r x y w h <<<"${at[section-$n]}"
    convert "$out/wizard-filled-$mode.png" -crop "${w}x${h}+${x}+${y}" +repage \
      "$out/section-$n-$mode.png"
  done

  press wizard-create
  shot created 1
  # The window lists the tab by its invoice number.
  client read "R-2026-001" "$work/created.xml"
  # Xerces-C against the UBL 2.1 schema.
  sed -i "0,/<Invoice /s##<Invoice xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2 $schemas/ubl-2.1-invoice/maindoc/UBL-Invoice-2.1.xsd\" #" "$work/created.xml"
  verdict="$(SAX2Count -v=always -f "$work/created.xml" 2>&1 || true)"
  echo "$verdict"
  if grep -qi "error" <<<"$verdict" || ! grep -q " elems" <<<"$verdict"; then
    echo "SAX2Count finds the new invoice invalid"; exit 1
  fi
  grep -q "R-2026-001" "$work/created.xml"

  # Save As under a name of our own, then the validation front on the file.
  xdotool key --clearmodifiers ctrl+shift+s
  sleep 2
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 10 "$work/saved.xml"
  xdotool key Return
  for _ in $(seq 1 50); do [ -s "$work/saved.xml" ] && break; sleep 0.2; done
  [ -s "$work/saved.xml" ] || { echo "Save As wrote nothing"; exit 1; }
  shot saved 0.5
  client validate "$work/saved.xml"
  kill "$pid"; wait "$pid" 2>/dev/null || true

  # Reopened, the saved invoice is the window's document again.
  "$program" "$work/saved.xml" >"$work/program2.log" 2>&1 &
  pid=$!
  wid="$(timeout 30 xdotool search --sync --name '^MORVEL$' | head -n 1)"
  [ -n "$wid" ] || { echo "no window on reopening"; cat "$work/program2.log"; exit 1; }
  sleep 2
  client listed "saved.xml"
  shot reopened 1
  kill "$pid"; wait "$pid" 2>/dev/null || true
  trap - EXIT
  cd /
  rm -rf "$work"
  echo "$mode: wizard filled, created, valid, saved as and reopened"
done
