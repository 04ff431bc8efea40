#!/usr/bin/env bash
# Files dropped onto the real window under Xvfb. A drag source of the test's
# own (drag_files) carries an invoice and a text file from its small window
# over the start screen through the X server's drag protocol, the pointer
# driven by xdotool: while they are over the window its background is tinted,
# and dropped, each opens in a tab of its own (the drag source hears the drop
# taken as a copy; an MCP command sent to the invoice's tab comes back ran).
# Pictures of the window before, during and after go to OUT.
# Usage: drop_gui.sh PROGRAM DRAG_SOURCE SAMPLE NODE_MODULES OUT
set -euo pipefail
program="$1" drag_source="$2" sample="$3" modules="$4" out="$5"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../../cmake/gui_test_lib.sh"
mkdir -p "$out"
mode=dark
work="$(mktemp -d)"
export HOME="$work" TOVIK_APPEARANCE="$mode"
cp "$sample" "$work/invoice.xml"
printf 'not an invoice\n' >"$work/notes.txt"
launch "$program"
drag_pid=""
trap 'kill "$pid" 2>/dev/null || true; [ -z "$drag_pid" ] || kill "$drag_pid" 2>/dev/null || true
      wait 2>/dev/null || true; rm -rf "$work"' EXIT
eval "$(xdotool getwindowgeometry --shell "$wid")"
wx=$X wy=$Y ww=$WIDTH wh=$HEIGHT
shot drop-before 1.5

# The drag source's window, clear of the program's.
"$drag_source" "$work/invoice.xml" "$work/notes.txt" >"$work/drag.out" 2>"$work/drag.err" &
drag_pid=$!
swid="$(timeout 30 xdotool search --sync --name '^drag-files$' | head -n 1)"
[ -n "$swid" ] || { echo "no drag source window"; cat "$work/drag.err"; exit 1; }
read -r screen_w screen_h < <(xdotool getdisplaygeometry)
if [ $((wx + ww + 80)) -le "$screen_w" ]; then
  xdotool windowmove --sync "$swid" $((wx + ww)) $((screen_h - 80)) || true
elif [ "$wx" -ge 80 ]; then
  xdotool windowmove --sync "$swid" 0 $((screen_h - 80)) || true
fi
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$swid")"
sx=$((X + 40)) sy=$((Y + 40))

# Pressed on the source, the drag starts; the pointer then travels in steps
# onto a plain patch of the start screen, left of its column.
tx=$((wx + 60)) ty=$((wy + wh / 2))
xdotool mousemove --sync "$sx" "$sy"
sleep 0.3
xdotool mousedown 1
sleep 0.5
for step in 1 2 3 4 5 6 7 8 9 10; do
  xdotool mousemove "$((sx + (tx - sx) * step / 10))" "$((sy + (ty - sy) * step / 10))"
  sleep 0.1
done
xdotool mousemove "$((tx + 4))" "$ty"
sleep 0.3
xdotool mousemove "$tx" "$ty"
shot drop-over 1
# The tint: the patch under the pointer differs from the plain window's.
patch() { convert "$out/$1-$mode.png" -format "%[pixel:p{60,$((wh / 2 - 40))}]" info:; }
before="$(patch drop-before)" over="$(patch drop-over)"
echo "the window's background: $before, with files over it: $over"
[ "$before" != "$over" ] || { echo "no drop state while the files are over the window"; exit 1; }

xdotool mouseup 1
for _ in $(seq 1 50); do
  kill -0 "$drag_pid" 2>/dev/null || break
  sleep 0.2
done
taken="$(cat "$work/drag.out")"
echo "the drag source says the drop was taken as: $taken"
[ "$taken" = copy ] || { echo "the window did not take the drop"; cat "$work/drag.err"; exit 1; }
changed drop-over drop-after || { echo "nothing drawn after the drop"; exit 1; }
after="$(patch drop-after)"
[ "$after" != "$over" ] || { echo "the drop state stayed after the drop"; exit 1; }
echo "dropped: the window shows the tabs"

if [ -f "$modules/@modelcontextprotocol/sdk/dist/esm/client/index.js" ] && command -v node >/dev/null; then
  # Reached through the window's MCP server: the dropped invoice is open in a tab.
  sleep 2  # read and checked in the background
  NODE_MODULES="$modules" node "$here/mcp_command.mjs" 12115118 DROP-1
  echo "the dropped invoice answers in its tab"
else
  echo "MCP part skipped: the MCP SDK is not installed"
fi
