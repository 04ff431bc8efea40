#!/usr/bin/env bash
# curl against the fixture: a foreign Host or Origin gets 403, the endpoint's
# own names get through.
set -euo pipefail
command -v curl >/dev/null || { echo "skipped: curl is not installed"; exit 77; }
out="$(mktemp)"
"$FIXTURE" --port 0 >"$out" &
fixture=$!
trap 'kill "$fixture"; rm -f "$out"' EXIT
for _ in $(seq 50); do [ -s "$out" ] && break; sleep 0.1; done
port="$(head -1 "$out")"
url="http://127.0.0.1:$port/mcp"
body='{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-11-25","capabilities":{},"clientInfo":{"name":"curl","version":"1"}}}'
status() { curl -s -o /dev/null -w '%{http_code}' -X POST -H 'Content-Type: application/json' -H 'Accept: application/json, text/event-stream' "$@" -d "$body" "$url"; }
failed=0
expect() {
  local want="$1"; shift
  local got; got="$(status "$@")"
  if [ "$got" != "$want" ]; then echo "FAIL: $* gave $got, expected $want"; failed=1; else echo "ok: $want for $*"; fi
}
expect 403 -H 'Host: evil.example'
expect 403 -H "Host: evil.example:$port"
expect 403 -H "Host: 127.0.0.1:$((port + 1))"
expect 403 -H 'Origin: http://evil.example'
expect 200 -H "Host: localhost:$port"
expect 200 -H "Origin: http://127.0.0.1:$port"
exit "$failed"
