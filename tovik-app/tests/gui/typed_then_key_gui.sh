#!/usr/bin/env bash
# A key pressed in the same breath as typing into the form acts on what was
# typed, in the real program under Xvfb, on the sample invoice and on the same
# invoice carrying a 300 KB attachment (about 420 KB in all, above the length
# the views read at once): BT-1 is typed into and at once Ctrl-Q asks before
# quitting (on both), Ctrl-W asks before closing the tab, and Ctrl-S writes
# the typed value and leaves the tab clean. Pictures go to OUT.
# Usage: typed_then_key_gui.sh PROGRAM SAMPLE OUT
set -euo pipefail
program="$1" sample="$2" out="$3"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../../cmake/gui_test_lib.sh"
mkdir -p "$out"
mode=light
base="$(mktemp -d)"
trap 'rm -rf "$base"' EXIT

# The sample with one attachment of 300 KB, Base64 in lines of 76.
python3 - "$sample" "$base/large.xml" <<'EOF'
import base64, sys
text = open(sys.argv[1], encoding="utf-8").read()
data = base64.encodebytes(bytes(range(256)) * 1200).decode("ascii")
attachment = (
    "<cac:AdditionalDocumentReference><cbc:ID>ATT-1</cbc:ID><cac:Attachment>"
    '<cbc:EmbeddedDocumentBinaryObject mimeCode="application/pdf" filename="a.pdf">'
    + data + "</cbc:EmbeddedDocumentBinaryObject></cac:Attachment>"
    "</cac:AdditionalDocumentReference>\n    ")
at = text.index("<cac:AccountingSupplierParty>")
open(sys.argv[2], "w", encoding="utf-8").write(text[:at] + attachment + text[at:])
EOF
cp "$sample" "$base/small.xml"

key() { xdotool key --clearmodifiers "$1"; }
fail() { echo "FAIL $1"; exit 1; }
# Whether two pictures agree in the part GEOMETRY.
alike() {
  convert "$out/$1-$mode.png" -crop "$3" +repage "$base/a.png"
  convert "$out/$2-$mode.png" -crop "$3" +repage "$base/b.png"
  ! differs "$base/a.png" "$base/b.png"
}
# Whether the picture shows the unsaved-changes question: its Discard button
# (red in the light appearance) at the middle of the window.
asks() {
  local rgb
  rgb="$(convert "$out/$1-$mode.png" -format '%[fx:int(255*p{600,411}.r)] %[fx:int(255*p{600,411}.g)]' info:)"
  set -- $rgb
  [ "$1" -gt 150 ] && [ "$2" -lt 80 ]
}
# Waits up to 20 s for the file to hold the text.
holds() {
  for _ in $(seq 1 100); do
    grep -q "$2" "$1" && return 0
    sleep 0.2
  done
  return 1
}

# The default layout: the form beside the typeset pages, BT-1 at (846, 260);
# the save button at the top right, greyed while the tab is clean.
SAVE=60x24+1002+4
run() {
  local size="$1" then="$2" name="$1-$2"
  work="$(mktemp -d)"
  cp "$base/$size.xml" "$work/invoice.xml"
  export HOME="$work" TOVIK_APPEARANCE="$mode"
  launch "$program" "$work/invoice.xml"
  xdotool windowfocus --sync "$wid"
  # The read, the check, the first typesetting: a page beside the form.
  python3 "$here/gui_test_lib.py" shown "$wid" "$out/$name-shown-$mode.png" ||
    fail "$name: the window did not show the invoice's pages beside the form"
  xdotool mousemove 846 260 click 1
  xdotool mousemove 800 700
  shot "$name-opened" 1
  # Typed, and the key in the same breath.
  key ctrl+a
  xdotool type --delay 20 TYPED-1
  key "$then"
  case "$then" in
    ctrl+q|ctrl+w)
      # The question, within 20 s (the typed value lands first).
      for _ in $(seq 1 80); do
        kill -0 "$pid" 2>/dev/null || fail "$name: the program ended without asking"
        shot "$name-asked" 0.25
        asks "$name-asked" && break
      done
      asks "$name-asked" || fail "$name: no question came"
      grep -q TYPED-1 "$work/invoice.xml" && fail "$name: the file was written"
      key Escape
      # The question gone, within 10 s.
      for _ in $(seq 1 40); do
        shot "$name-kept" 0.25
        asks "$name-kept" || break
      done
      shot "$name-kept" 0.5
      kill -0 "$pid" 2>/dev/null || fail "$name: Cancel ended the program"
      ! asks "$name-kept" || fail "$name: Escape did not cancel the question"
      ;;
    ctrl+s)
      holds "$work/invoice.xml" "<cbc:ID>TYPED-1</cbc:ID>" ||
        fail "$name: the typed value is not in the saved file"
      shot "$name-saved" 2
      alike "$name-opened" "$name-saved" "$SAVE" || fail "$name: the tab is not clean after the save"
      ;;
  esac
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -rf "$work"
  echo "$name: as typed"
}

# Each case in a shell of its own, so that every one is tried.
failed=0
for case in "small ctrl+q" "large ctrl+q" "large ctrl+w" "large ctrl+s"; do
  (run $case) || failed=1
done
exit "$failed"
