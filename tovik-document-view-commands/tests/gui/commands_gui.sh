#!/usr/bin/env bash
# The commands view in the real program under Xvfb, light and dark: the
# console opens with Ctrl-Shift-K, a query typed through the X server finds the
# action, Enter takes it, the typed number is checked ahead, Enter runs it and
# its entry is drawn; an MCP client then sees the command in the tab and sends
# one more into the same log. Pictures of each state go to OUT.
# Usage: commands_gui.sh PROGRAM SAMPLE NODE_MODULES OUT
set -euo pipefail
program="$1" sample="$2" modules="$3" out="$4"
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$out"

differs() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" != "0" ]; }

for mode in light dark; do
  work="$(mktemp -d)"
  export HOME="$work" TOVIK_APPEARANCE="$mode"
  cp "$sample" "$work/invoice.xml"
  "$program" "$work/invoice.xml" >"$work/program.log" 2>&1 &
  pid=$!
  trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
  wid="$(timeout 30 xdotool search --sync --name '^MORVEL$' | head -n 1)"
  [ -n "$wid" ] || { echo "no window"; cat "$work/program.log"; exit 1; }
  sleep 3  # the file is read and checked in the background
  xdotool windowfocus --sync "$wid"
  shot() { sleep "$2"; import -window "$wid" "$out/$1-$mode.png"; }
  # Takes pictures until one differs from the picture PREV (10 s at most) and
  # keeps the last as NAME; then waits for the window to settle and keeps that.
  changed() {
    local prev="$out/$1-$mode.png" name="$out/$2-$mode.png"
    for _ in $(seq 1 40); do
      sleep 0.25
      import -window "$wid" "$name"
      if differs "$prev" "$name"; then
        sleep 0.5
        import -window "$wid" "$name"
        return 0
      fi
    done
    return 1
  }

  xdotool key --clearmodifiers ctrl+5
  shot before 1
  xdotool key --clearmodifiers ctrl+shift+k
  xdotool type --delay 30 "invoice number"
  changed before picker || { echo "the picker was not drawn"; exit 1; }
  xdotool key Return
  xdotool type --delay 30 "E2E-1"
  shot composer 0.1
  # The look-ahead answers 400 ms after the last keystroke.
  changed composer lookahead || { echo "no look-ahead drawn"; exit 1; }
  xdotool key Return
  changed lookahead ran || { echo "the run was not drawn"; exit 1; }

  if [ -f "$modules/@modelcontextprotocol/sdk/dist/esm/client/index.js" ] && command -v node >/dev/null; then
    NODE_MODULES="$modules" DOCUMENT="$work/invoice.xml" node "$here/commands_client.mjs"
    changed ran log || { echo "the MCP command was not drawn"; exit 1; }
  else
    echo "MCP client part skipped: the MCP SDK is not installed"
  fi
  kill "$pid"; wait "$pid" 2>/dev/null || true
  trap - EXIT
  rm -rf "$work"
  echo "$mode: console, look-ahead, run and MCP drawn"
done
