#!/usr/bin/env bash
# The commands view in the real program under Xvfb: an add_line sent by an MCP
# client that breaks a business rule is refused by the tab's commands view with
# the rule named, its entry is drawn in the log, and the file keeps its text.
# The picture of the refused entry goes to OUT.
# Usage: add_line_gui.sh PROGRAM SAMPLE NODE_MODULES OUT
set -euo pipefail
program="$1" sample="$2" modules="$3" out="$4"
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$out"
if ! [ -f "$modules/@modelcontextprotocol/sdk/dist/esm/client/index.js" ] || ! command -v node >/dev/null; then
  echo "skipped: the MCP SDK client is not installed"
  exit 0
fi
source "$here/../../../cmake/gui_test_lib.sh"

work="$(mktemp -d)"
export HOME="$work"
cp "$sample" "$work/invoice.xml"
launch "$program" "$work/invoice.xml"
sleep 3  # the file is read and checked in the background
xdotool windowfocus --sync "$wid"
xdotool key --clearmodifiers ctrl+5
sleep 1
import -window "$wid" "$out/add-line-before.png"

NODE_MODULES="$modules" DOCUMENT="$work/invoice.xml" SAMPLE="$sample" node "$here/add_line_client.mjs"
for _ in $(seq 1 40); do
  sleep 0.25
  import -window "$wid" "$out/add-line-refused.png"
  differs "$out/add-line-before.png" "$out/add-line-refused.png" && break
done
differs "$out/add-line-before.png" "$out/add-line-refused.png" ||
  { echo "the refused command was not drawn in the log"; exit 1; }
sleep 0.5
import -window "$wid" "$out/add-line-refused.png"
cmp "$sample" "$work/invoice.xml" || { echo "the file changed"; exit 1; }
echo "the refused add_line is drawn in the log and the file is unchanged"
