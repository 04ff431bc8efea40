#!/usr/bin/env bash
# .ci/run finds the artefacts through TOVIK_ARTEFACTS or ../shared/data beside
# the checkout, and through no other path. Runs a copy of it in a scratch
# checkout whose scripts/test only reports what it was given.
set -euo pipefail
source_dir="$1"
scratch="$(mktemp -d)"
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
exit "$failed"
