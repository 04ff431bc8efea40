#!/usr/bin/env bash
# The program in a real window under Xvfb: it shows its window on an invoice,
# Ctrl-S typed through the X server on the clean tab leaves the file as it
# was, with no temporary file, and an MCP client reaches the tab, whose edits are
# checked: one that breaks a rule comes back refused with the rule named.
# Usage: window_test.sh PROGRAM SAMPLE NODE_MODULES
set -euo pipefail
program="$1" sample="$2" modules="$3"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../cmake/gui_test_lib.sh"
work="$(mktemp -d)"
export HOME="$work"
cp "$sample" "$work/invoice.xml"
cp "$sample" "$work/original.xml"
launch "$program" "$work/invoice.xml"
echo "window $wid shown"
sleep 2  # the file is read in the background
before="$(stat -c %i "$work/invoice.xml")"
xdotool windowfocus --sync "$wid"
xdotool key --clearmodifiers ctrl+s
# The tab is clean: its file holds its text, and Ctrl-S writes nothing.
sleep 3
[ "$(stat -c %i "$work/invoice.xml")" = "$before" ] || { echo "Ctrl-S rewrote a clean tab's file"; exit 1; }
cmp "$work/original.xml" "$work/invoice.xml"
[ ! -e "$work/invoice.xml.tovik-tmp" ] || { echo "temporary file left"; exit 1; }
echo "Ctrl-S on a clean tab left the file as it was"

if [ ! -f "$modules/@modelcontextprotocol/sdk/dist/esm/client/index.js" ] || ! command -v node >/dev/null; then
  echo "MCP client part skipped: the MCP SDK is not installed"
  exit 0
fi
# The window serves on its fixed port unless another program holds it (as
# another tovik on this machine does): then this window runs without MCP and
# a client would talk to the other one.
port=16931
for _ in $(seq 1 40); do
  holder="$(ss -ltnpH "sport = :$port" 2>/dev/null || true)"
  case "$holder" in *"pid=$pid,"*) break ;; esac
  sleep 0.25
done
case "$holder" in
  *"pid=$pid,"*) ;;
  "") echo "the window does not serve MCP on port $port"; cat "$work/program.log"; exit 1 ;;
  *) echo "MCP client part skipped: port $port is held by another program: $holder"; exit 77 ;;
esac
NODE_MODULES="$modules" node "$here/window_client.mjs"
