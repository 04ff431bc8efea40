#!/usr/bin/env bash
# .ci/run finds the artefacts through TOVIK_ARTEFACTS, ../shared/data beside
# the checkout, beside the checkout it was cloned from, or beside a folder that
# holds it, and through no other path. Runs a copy of it in a scratch
# checkout whose scripts/test only reports what it was given.
set -euo pipefail
source_dir="$1"
# .ci/run looks for shared/data beside every folder above the clone, so the
# scratch folders go where no folder above holds one: the first temporary
# folder whose ancestors are all free of it.
free_of_artefacts() {  # free_of_artefacts DIR: no DIR or folder above holds shared/data
  local dir
  dir="$(cd "$1" && pwd -P)" || return 1
  while :; do
    [ -f "$dir/shared/data/MANIFEST.md" ] && return 1
    [ "$dir" = "/" ] && return 0
    dir="$(dirname "$dir")"
  done
}
base=""
for candidate in "${TMPDIR:-/tmp}" /tmp /var/tmp /dev/shm; do
  if [ -d "$candidate" ] && [ -w "$candidate" ] && free_of_artefacts "$candidate"; then
    base="$candidate"
    break
  fi
done
if [ -z "$base" ]; then
  echo "SKIP: every temporary folder lies below a folder that holds shared/data"
  exit 77
fi
scratch="$(mktemp -d -p "$base")"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/checkout/.ci" "$scratch/checkout/scripts"
cp "$source_dir/.ci/run" "$scratch/checkout/.ci/run"
printf '#!/usr/bin/env bash\necho "artefacts=${TOVIK_ARTEFACTS:-}"\n' > "$scratch/checkout/scripts/test"
chmod +x "$scratch/checkout/.ci/run" "$scratch/checkout/scripts/test"
failed=0
expect() {  # expect <what> <expected output> <command...>
  local what="$1" expected="$2"
  shift 2
  local got
  got="$("$@" 2>&1)" || got="$got (exit $?)"
  if [ "$got" != "$expected" ]; then
    echo "FAIL $what: got '$got', expected '$expected'"
    failed=1
  fi
}
run="$scratch/checkout/.ci/run"
expect "nothing named" \
  ".ci/run: no artefacts: set TOVIK_ARTEFACTS to the directory of the published artefacts (exit 2)" \
  env -u TOVIK_ARTEFACTS "$run"
expect "the environment" "artefacts=/some/where" env TOVIK_ARTEFACTS=/some/where "$run"
mkdir -p "$scratch/shared/data" && touch "$scratch/shared/data/MANIFEST.md"
expect "beside the checkout" "artefacts=" env -u TOVIK_ARTEFACTS "$run"
# A clone made elsewhere finds the artefacts beside the checkout it came from,
# and a clone deeper below them finds them beside a folder above.
origin="$scratch/work/main"
mkdir -p "$origin" "$scratch/work/shared/data" && touch "$scratch/work/shared/data/MANIFEST.md"
cp -r "$scratch/checkout/." "$origin/"
git -C "$origin" init -q && git -C "$origin" add -A &&
  git -C "$origin" -c user.name=t -c user.email=t@t commit -qm t
elsewhere="$(mktemp -d -p "$base")"
trap 'rm -rf "$scratch" "$elsewhere"' EXIT
git clone -q "$origin" "$elsewhere/clone"
expect "beside the origin" "artefacts=$scratch/work/shared/data" env -u TOVIK_ARTEFACTS "$elsewhere/clone/.ci/run"
mkdir -p "$scratch/work/ci/run1"
git clone -q "$origin" "$scratch/work/ci/run1/clone"
git -C "$scratch/work/ci/run1/clone" remote remove origin
expect "beside a folder above" "artefacts=$scratch/work/shared/data" env -u TOVIK_ARTEFACTS "$scratch/work/ci/run1/clone/.ci/run"
exit "$failed"
