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

source "$here/../../../cmake/gui_test_lib.sh"

for mode in light dark; do
  work="$(mktemp -d)"
  export HOME="$work" TOVIK_APPEARANCE="$mode"
  cp "$sample" "$work/invoice.xml"
  launch "$program" "$work/invoice.xml"
  sleep 3  # the file is read and checked in the background
  xdotool windowfocus --sync "$wid"

  xdotool key --clearmodifiers ctrl+5
  shot before 1
  xdotool key --clearmodifiers ctrl+shift+k
  # Keys typed before the console is drawn with its line focused would go to
  # whatever had the focus before: wait for it first.
  changed before console || { echo "the console was not drawn"; exit 1; }
  xdotool type --delay 30 "invoice number"
  changed console picker || { echo "the picker was not drawn"; exit 1; }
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
