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

# Whether two pictures agree in the part GEOMETRY (WxH+X+Y), or in every
# pixel without it.
# Usage: same A B [GEOMETRY]
same() {
  [ -n "${3:-}" ] || { ! differs "$1" "$2"; return; }
  convert "$1" -crop "$3" +repage "$work/same-a.png"
  convert "$2" -crop "$3" +repage "$work/same-b.png"
  ! differs "$work/same-a.png" "$work/same-b.png"
}

# Takes pictures of the window every quarter second until two in a row agree
# (in the part GEOMETRY, or in every pixel without it; 10 s at most) and keeps
# the last as NAME: a picture of the window at rest, to compare later ones
# with. Fails when the window did not come to rest.
# Usage: rested NAME [GEOMETRY]
rested() {
  local name="$out/$1-$mode.png"
  import -window "$wid" "$name"
  for _ in $(seq 1 40); do
    sleep 0.25
    import -window "$wid" "$work/next.png"
    if same "$name" "$work/next.png" "${2:-}"; then
      mv "$work/next.png" "$name"
      return 0
    fi
    mv "$work/next.png" "$name"
  done
  return 1
}

# Takes pictures until one differs from the picture PREV (10 s at most) and
# keeps the last as NAME; then waits for the window to settle and keeps that.
# With GEOMETRY (WxH+X+Y) only that part counts: the picture must differ
# there, still once the part stays as it is.
# Usage: changed PREV NAME [GEOMETRY]
changed() {
  local prev="$out/$1-$mode.png" name="$out/$2-$mode.png" geometry="${3:-}"
  for _ in $(seq 1 40); do
    sleep 0.25
    import -window "$wid" "$name"
    if ! same "$prev" "$name" "$geometry"; then
      if [ -n "$geometry" ]; then
        rested "$2" "$geometry" || true
        ! same "$prev" "$name" "$geometry"
        return
      else
        sleep 0.5
        import -window "$wid" "$name"
      fi
      return 0
    fi
  done
  return 1
}
