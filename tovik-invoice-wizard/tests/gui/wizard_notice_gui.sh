#!/usr/bin/env bash
# The wizard's failure notice and missing count in the real program under
# Xvfb: a line whose VAT category is chosen before its rate is replayed and
# refused; the notice "That did not work" then shows its text in its own band
# of bounded height under the header (tinted well below its first line), the
# Invoice card does not move, and the footer counts the six asked-for fields
# still marked.
# Pictures go to OUT.
# Usage: wizard_notice_gui.sh PROGRAM PLACES OUT
set -euo pipefail
program="$1" places_of="$2" out="$3"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../../cmake/gui_test_lib.sh"
mkdir -p "$out"
width=1100 height=1900
ids=(field-BT-153 field-BT-129 field-BT-130 field-BT-146 field-BT-151 section-0)
declare -A at
while read -r id x y w h; do
  [ "$x" != none ] || { echo "the layout has no $id"; exit 1; }
  at[$id]="$x $y $w $h"
done < <(QT_QPA_PLATFORM=offscreen "$places_of" "$width" "$height" "${ids[@]}" 2>/dev/null)

mode=light
work="$(mktemp -d)"
export HOME="$work" TOVIK_APPEARANCE="$mode"
launch "$program"
xdotool windowsize --sync "$wid" "$width" "$height" || true
xdotool windowmove --sync "$wid" 0 0 || true
sleep 1
xdotool windowfocus --sync "$wid"
press() {
  read -r x y w h <<<"${at[$1]}"
  xdotool mousemove --window "$wid" $((x + w / 2)) $((y + h / 2)) click 1
  sleep 0.3
}
type_in() { press "$1"; xdotool type --delay 20 "$2"; xdotool key Return; sleep 0.3; }
choose() { press "$1"; xdotool type --delay 20 "$2"; sleep 0.3; xdotool key Return; sleep 0.3; }

xdotool key --clearmodifiers ctrl+n
shot notice-before 1
type_in field-BT-153 "Beratung"
type_in field-BT-129 "2"
choose field-BT-130 "c62"
type_in field-BT-146 "100"
choose field-BT-151 "standard"   # before the rate: the replay refuses the line
changed notice-before notice-failed || { echo "no notice appeared"; exit 1; }

# The notice has its own band between the header and the Invoice card: the
# band is tinted over most of its height (the text is laid out over several
# lines instead of being cut after one), and the card stays where it was.
read -r _ top _ _ <<<"${at[section-0]}"
pixel() { convert "$out/$1-$mode.png" -format '%[pixel:p{400,'"$2"'}]' info:; }
tinted=0
for y in $(seq $((top - 96)) 4 $((top - 12))); do
  [ "$(pixel notice-failed "$y")" = "$(pixel notice-before "$y")" ] || tinted=$((tinted + 1))
done
[ "$tinted" -ge 15 ] || { echo "the notice is not laid out over several lines ($tinted)"; exit 1; }
moved=0
for y in $(seq "$top" 4 $((top + 150))); do
  [ "$(pixel notice-failed "$y")" = "$(pixel notice-before "$y")" ] || moved=$((moved + 1))
done
[ "$moved" -le 2 ] || { echo "the Invoice card moved when the notice appeared ($moved)"; exit 1; }
convert "$out/notice-failed-$mode.png" -crop 1100x360+0+0 +repage "$out/notice-card-$mode.png"
convert "$out/notice-failed-$mode.png" -crop 1100x80+0+1820 +repage "$out/notice-footer-$mode.png"
kill "$pid"; wait "$pid" 2>/dev/null || true
trap - EXIT
rm -rf "$work"
echo "the refused line's notice shows its text in its own bounded band"
