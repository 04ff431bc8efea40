#!/usr/bin/env bash
# A value of 100,000 characters pasted through the X clipboard into the
# form's invoice number (BT-1) in the real program under Xvfb: the window
# still answers a key (a typed character shows within a generous deadline),
# and Ctrl-S writes the whole value with that character to the file.
# Pictures go to OUT.
# Usage: long_value_gui.sh PROGRAM SAMPLE OUT
set -euo pipefail
program="$1" sample="$2" out="$3"
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$out"
source "$here/../../../cmake/gui_test_lib.sh"

mode=light
work="$(mktemp -d)"
export HOME="$work" TOVIK_APPEARANCE="$mode"
cp "$sample" "$work/invoice.xml"
chmod u+w "$work/invoice.xml"
# 100,000 characters: numbered words, so that a lost or doubled piece shows.
python3 -c '
import sys
out, i = [], 0
while sum(map(len, out)) < 100000:
    out.append("N%05d-" % i); i += 1
sys.stdout.write("".join(out)[:100000])' >"$work/value.txt"
[ "$(wc -c <"$work/value.txt")" = 100000 ] || { echo "no value of 100,000 characters"; exit 1; }

python3 "$here/clipboard_hold.py" "$work/value.txt" >"$work/clipboard.log" 2>&1 &
holder=$!
for _ in $(seq 1 50); do grep -q . "$work/clipboard.log" && break; sleep 0.1; done
if grep -q '^skipped' "$work/clipboard.log"; then cat "$work/clipboard.log"; exit 77; fi
grep -q '^ready' "$work/clipboard.log" || { echo "the clipboard holder did not start"; exit 1; }

launch "$program" "$work/invoice.xml"
trap 'kill "$pid" "$holder" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
sleep 3  # the file is read and checked in the background
xdotool windowfocus --sync "$wid"

# Takes pictures until one differs from PREV, SECONDS at most, keeps it as
# NAME and prints how long that took. Usage: changed_within SECONDS PREV NAME
changed_within() {
  local start end
  start="$(date +%s.%N)"
  end="$(echo "$start + $1" | bc)"
  while [ "$(echo "$(date +%s.%N) < $end" | bc)" = 1 ]; do
    sleep 0.1
    import -window "$wid" "$out/$3-$mode.png"
    if differs "$out/$2-$mode.png" "$out/$3-$mode.png"; then
      echo "$3: drawn after $(echo "$(date +%s.%N) - $start" | bc) s"
      return 0
    fi
  done
  return 1
}

# The default layout shows the form's invoice header with BT-1 first.
xdotool mousemove 846 260 click 1
sleep 0.3
xdotool key --clearmodifiers ctrl+a
shot before-paste 0.5
xdotool key --clearmodifiers ctrl+v
changed_within 120 before-paste pasted || { echo "the paste was not drawn within 120 s"; exit 1; }
sleep 1  # the form commits the value 200 ms after the change

# The window answers: a character typed at the value's end shows within a
# deadline that a loaded machine keeps (a keystroke costs milliseconds; one
# that shaped the whole value anew took seconds).
shot pasted 0
xdotool key --clearmodifiers End
xdotool type "Z"
changed_within 5 pasted typed || { echo "the window did not answer a key within 5 s"; exit 1; }

# Saved once the commit that follows the typing has run (asked again every
# 5 s, 60 s at most: a loaded machine may take its time over the check).
sleep 1
want="$(cat "$work/value.txt")Z"
saved() { grep -o '<cbc:ID>N00000-[^<]*</cbc:ID>' "$work/invoice.xml" | head -n 1; }
for i in $(seq 0 299); do
  [ $((i % 25)) = 0 ] && xdotool key --clearmodifiers ctrl+s
  [ "$(saved)" = "<cbc:ID>$want</cbc:ID>" ] && break
  sleep 0.2
done
[ "$(saved)" = "<cbc:ID>$want</cbc:ID>" ] ||
  { echo "the saved invoice number is not the pasted value: $(saved | head -c 200)"; exit 1; }
shot saved 0.5
echo "a pasted value of 100,000 characters was typed after and saved whole"
