#!/usr/bin/env python3
"""Three floods against the fixture, each beside a client with one kept
session (open, edit, validate, save and close once a second) and a client with
a fresh session each second (initialize, list the tools): both have to get
through nearly every time.

- heads: 6 connections of a session send only the head of a POST announcing
  64 MiB and nothing more, opened again 50 ms after the server closes one;
- spaces: 4 connections of a session send a 64 MiB body of spaces at about
  1.3 MB/s each;
- sessionless: 300 keep-alive connections send 0.5 MB `tools/call` requests
  without a session, one after another.

Run in a network namespace of its own where the system allows one (else on
loopback), on a port of the system's choice, each flood for 20 s."""
import json
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

from flood_clients import (Flood, attacker_session, beside, head, start_fixture, through,
                           warm_up)

LENGTH = 64 * 1024 * 1024


def heads_flood(port):
    session = attacker_session(port)
    return Flood(port, 6, lambda: head(port, session, LENGTH))


def spaces_flood(port):
    session = attacker_session(port)
    rate = 1_300_000  # bytes a second

    def feed(state):
        due = int((time.monotonic() - state["began"]) * rate) - state["sent"] - len(
            state["pending"])
        return b" " * max(0, min(due, 1 << 20))

    return Flood(port, 4, lambda: head(port, session, LENGTH), feed)


def sessionless_flood(port):
    arguments = {"text": "x" * 500_000}
    body = json.dumps({"jsonrpc": "2.0", "id": 1, "method": "tools/call",
                       "params": {"name": "validate_file", "arguments": arguments}}).encode()
    request = head(port, None, len(body)) + body

    def answered(state, data):
        state["got"] += data
        if b"\r\n\r\n" in state["got"]:
            state["got"] = b""
            return True  # the next one on the same connection, if it stays open
        return False

    return Flood(port, 300, lambda: request, None, answered)


def in_own_namespace():
    """Runs this test again in a network namespace of its own when it can."""
    if os.environ.get("TOVIK_OWN_NETNS") or not shutil.which("unshare"):
        return None
    probe = subprocess.run(["unshare", "-rn", "true"], capture_output=True)
    if probe.returncode != 0:
        return None
    script = "ip link set lo up 2>/dev/null || true; exec \"$0\" \"$1\""
    return subprocess.run(["unshare", "-rn", "sh", "-c", script, sys.executable,
                           os.path.abspath(__file__)],
                          env=dict(os.environ, TOVIK_OWN_NETNS="1")).returncode


def main():
    again = in_own_namespace()
    if again is not None:
        return again
    _, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if hard != resource.RLIM_INFINITY and hard < 500:
        print(f"skipped: this process may open only {hard} files")
        return 77
    resource.setrlimit(resource.RLIMIT_NOFILE,
                       (hard if hard != resource.RLIM_INFINITY else 65536, hard))
    folder = tempfile.mkdtemp(prefix="tovik-hold-")
    fixture, port = start_fixture(folder)
    failed = False
    try:
        ruleset = warm_up(port)
        place = 'inside a network namespace of its own' if os.environ.get(
            'TOVIK_OWN_NETNS') else 'on loopback'
        print(f"run {place}")
        for label, make in (("heads", heads_flood), ("spaces", spaces_flood),
                            ("sessionless", sessionless_flood)):
            flood = make(port)
            flood.thread.start()
            time.sleep(2.0)  # the flood in full swing
            kept, fresh = beside(port, folder, ruleset)
            flood.stop.set()
            flood.thread.join()
            if fixture.poll() is not None:
                print("FAIL: the server ended")
                return 1
            for who, results in (("kept session", kept), ("fresh sessions", fresh)):
                if not through(f"{label}: {who}", results,
                               f"({flood.opened} flood connections opened)"):
                    failed = True
            sys.stdout.flush()
        if failed:
            print("FAIL: fewer than 95 % through")
            return 1
        print("ok")
        return 0
    except OSError as failure:
        print(f"FAIL: {failure}")
        return 1
    finally:
        fixture.kill()
        fixture.wait()


sys.exit(main())
