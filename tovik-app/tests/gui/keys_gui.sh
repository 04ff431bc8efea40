#!/usr/bin/env bash
# The window's keys while the commands console has the keyboard, in the real
# program under Xvfb: with the console opened by Ctrl-Shift-K and a query
# typed, Ctrl-S writes the edited tab's file and Ctrl-\ hides and shows the
# navigation (pictures of the window's left strip before, between and after);
# with the list closed and the console line clicked, Ctrl-S still saves. Pictures go to OUT.
# Usage: keys_gui.sh PROGRAM SAMPLE OUT
set -euo pipefail
program="$1" sample="$2" out="$3"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../../cmake/gui_test_lib.sh"
mkdir -p "$out"
mode=dark
work="$(mktemp -d)"
export HOME="$work" TOVIK_APPEARANCE="$mode"
cp "$sample" "$work/invoice.xml"
chmod u+w "$work/invoice.xml"
launch "$program" "$work/invoice.xml"
sleep 3  # the file is read and checked in the background
xdotool windowfocus --sync "$wid"
key() { xdotool key --clearmodifiers "$@"; sleep 0.4; }

# Waits until the file was written anew (a new inode), 10 s at most.
saved_since() {
  for _ in $(seq 1 50); do
    [ "$(stat -c %i "$work/invoice.xml")" != "$1" ] && return 0
    sleep 0.2
  done
  return 1
}

# A clean tab's Ctrl-S writes nothing: the invoice number is changed in the
# form first, and its commit lands before the console is opened.
edit() {
  xdotool mousemove --sync "$((wx + 846))" "$((wy + 260))" click 1
  sleep 0.4
  xdotool type --delay 30 "$1"
  sleep 1
}
eval "$(xdotool getwindowgeometry --shell "$wid")"
wx=$X wy=$Y
edit 7
key ctrl+shift+k
xdotool type --delay 30 "invoice"
shot keys-console 0.5
inode="$(stat -c %i "$work/invoice.xml")"
key ctrl+s
saved_since "$inode" || { echo "Ctrl-S in the console saved nothing"; exit 1; }
echo "Ctrl-S saved with the console's list open"

# The navigation beside the console, out and in again.
strip() { convert "$out/$1-$mode.png" -crop 200x500+0+100 +repage "$out/$1-strip-$mode.png"; }
strip keys-console
key ctrl+backslash
shot keys-navigation 0.8
strip keys-navigation
differs "$out/keys-console-strip-$mode.png" "$out/keys-navigation-strip-$mode.png" ||
  { echo "Ctrl-\\ in the console did not show the navigation"; exit 1; }
key ctrl+backslash
shot keys-navigation-hidden 0.8
strip keys-navigation-hidden
differs "$out/keys-navigation-strip-$mode.png" "$out/keys-navigation-hidden-strip-$mode.png" ||
  { echo "a second Ctrl-\\ did not hide the navigation"; exit 1; }

# The list closed, the console line has the keys again (after a click on it
# that follows the next edit): Ctrl-S again.
key Escape
key Escape
edit 8
xdotool mousemove --sync "$((wx + 600))" "$((wy + 700))" click 1
sleep 0.4
inode="$(stat -c %i "$work/invoice.xml")"
key ctrl+s
saved_since "$inode" || { echo "Ctrl-S in the console line saved nothing"; exit 1; }
echo "Ctrl-S and Ctrl-\\ worked while the console had the keyboard"
