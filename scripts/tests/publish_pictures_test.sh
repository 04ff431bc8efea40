#!/usr/bin/env bash
# scripts/publish-pictures copies the named pictures of a build's artefacts
# into the tracked artefacts/ folder and nothing else; a path that leaves
# artefacts/ or names no picture is refused with nothing copied.
set -euo pipefail
source_dir="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/scripts" "$scratch/build/dev/artefacts/views/pdf/zoom" \
         "$scratch/build/dev/artefacts/shell/drop" "$scratch/artefacts"
cp "$source_dir/scripts/publish-pictures" "$scratch/scripts/"
echo one > "$scratch/build/dev/artefacts/views/pdf/page-1.png"
echo two > "$scratch/build/dev/artefacts/views/pdf/zoom/in.png"
echo notes > "$scratch/build/dev/artefacts/views/pdf/notes.txt"
echo drop > "$scratch/build/dev/artefacts/shell/drop/over.png"
echo other > "$scratch/build/dev/artefacts/shell/drop/after.png"
fail() { echo "FAIL: $*"; exit 1; }

"$scratch/scripts/publish-pictures" --preset dev views/pdf artefacts/shell/drop/over.png
[ "$(cat "$scratch/artefacts/views/pdf/page-1.png")" = one ] || fail "page-1 not copied"
[ "$(cat "$scratch/artefacts/views/pdf/zoom/in.png")" = two ] || fail "nested picture not copied"
[ -e "$scratch/artefacts/views/pdf/notes.txt" ] && fail "a file that is no picture was copied"
[ "$(cat "$scratch/artefacts/shell/drop/over.png")" = drop ] || fail "single picture not copied"
[ -e "$scratch/artefacts/shell/drop/after.png" ] && fail "a picture not named was copied"

before="$(find "$scratch/artefacts" -type f | sort)"
for refused in ../build views/../../x /etc/passwd views/none.png; do
  if "$scratch/scripts/publish-pictures" --preset dev "$refused" 2>/dev/null; then
    fail "$refused was accepted"
  fi
done
[ "$(find "$scratch/artefacts" -type f | sort)" = "$before" ] || fail "a refused call copied"
if "$scratch/scripts/publish-pictures" --preset release views/pdf 2>/dev/null; then
  fail "a preset without pictures was accepted"
fi
echo "publish-pictures copies what it is given and refuses the rest"
