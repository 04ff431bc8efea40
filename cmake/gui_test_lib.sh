# Helpers of the window test scripts, sourced by them. They run the program
# under test and take pictures of its window; the caller sets `work` (a
# temporary folder), and for the pictures `out` and `mode`.

# Starts "$@" in the background with its output in $work/program.log, stops it
# and removes $work when the script exits, and sets `pid` and `wid` (the
# program's window, 30 s at most): the one whose title matches `title`, the
# main window's without.
launch() {
  "$@" >"$work/program.log" 2>&1 &
  pid=$!
  trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
  wid="$(timeout 30 xdotool search --sync --name "${title:-^MORVEL\$}" | head -n 1)"
  [ -n "$wid" ] || { echo "no window"; cat "$work/program.log"; exit 1; }
}

# Whether two pictures differ in any pixel.
differs() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" != "0" ]; }

# After WAIT seconds (0.5 without), a picture of the window as $out/NAME-$mode.png.
# Usage: shot NAME [WAIT]
shot() { sleep "${2:-0.5}"; import -window "$wid" "$out/$1-$mode.png"; }

# Takes pictures until one differs from the picture PREV (10 s at most) and
# keeps the last as NAME; then waits for the window to settle and keeps that.
# Usage: changed PREV NAME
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
