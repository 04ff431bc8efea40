#!/usr/bin/env bash
# A large invoice in the real program under Xvfb: the example's first invoice
# line written LINES times (50,000 without) is opened, and while the views
# read it the window is probed with Ctrl-K every half second: each probe must
# open or close the palette within DEADLINE seconds (2 without). The probes'
# answer times and the program's VmHWM/VmRSS are printed beside those of the
# plain example opened the same way, as the anchor of this run.
# VERBOSE=1 prints every probe's time. A picture of the window at the end of
# each run goes to PICTURES (when given).
# Usage: large_invoice_test.sh PROGRAM SAMPLE [LINES] [DEADLINE] [PROBES] [PICTURES]
set -euo pipefail
program="$1" sample="$2" lines="${3:-50000}" deadline="${4:-2}" probes="${5:-30}"
pictures="${6:-}"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
out="$work"
mode=probe
export HOME="$work"
source "$here/../../cmake/gui_test_lib.sh"

# The large invoice: the sample with its first line repeated.
python3 - "$sample" "$work/large.xml" "$lines" <<'PY'
import sys
text = open(sys.argv[1], encoding="utf-8").read()
start = text.index("<cac:InvoiceLine>")
end = text.index("</cac:InvoiceLine>") + len("</cac:InvoiceLine>")
line = text[start:end] + "\n"
with open(sys.argv[2], "w", encoding="utf-8") as f:
    f.write(text[:start] + line * int(sys.argv[3]) + text[end:])
PY
cp "$sample" "$work/small.xml"

memory() { awk '/VmHWM|VmRSS/ { printf "%s %d MB  ", $1, $2 / 1024 }' "/proc/$pid/status"; }

# Presses Ctrl-K (or Escape while the palette is open) and waits for the
# window's picture to change; prints the seconds it took, or fails.
probe() {
  local key="$1" before="$work/before.png" after="$work/after.png"
  import -window "$wid" "$before"
  local start now
  start=$(date +%s.%N)
  xdotool key --clearmodifiers "$key"
  while :; do
    import -window "$wid" "$after"
    now=$(date +%s.%N)
    if differs "$before" "$after"; then
      echo "$now - $start" | bc
      return 0
    fi
    if [ "$(echo "$now - $start > $deadline" | bc)" = 1 ]; then return 1; fi
  done
}

run() {  # FILE LABEL: opens the file, probes the window, prints the figures
  local file="$1" label="$2" key=ctrl+k worst=0 t
  launch "$program" "$file"
  xdotool windowfocus --sync "$wid"
  for i in $(seq 1 "$probes"); do
    t=$(probe "$key") || { echo "$label: probe $i got no frame within ${deadline}s"; memory; exit 1; }
    [ -n "${VERBOSE:-}" ] && echo "probe $i: ${t}s"
    [ "$(echo "$t > $worst" | bc)" = 1 ] && worst=$t
    [ "$key" = ctrl+k ] && key=Escape || key=ctrl+k
    sleep 0.5
  done
  echo "$label: $probes probes, slowest answer ${worst}s; $(memory)"
  if [ -n "$pictures" ]; then
    mkdir -p "$pictures"
    import -window "$wid" "$pictures/$label.png"
  fi
  kill "$pid"; wait "$pid" 2>/dev/null || true
}

run "$work/small.xml" anchor
trap - EXIT
run "$work/large.xml" "large-$lines"
