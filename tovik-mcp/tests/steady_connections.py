#!/usr/bin/env python3
"""300 connections that announce a body of 60 MB and send it just above the
least transfer rate, opened again 50 ms after the server closes one, against
the fixture (256 connection places). Meanwhile a client with one kept session
goes through open, edit, validate, save and close once a second, and a client
with a fresh session each second lists the tools: both have to get through
nearly every time."""
import resource
import sys
import tempfile
import time

from flood_clients import Flood, beside, start_fixture, through, warm_up

FLOOD = 300
BURST = 32 * 1024
TRICKLE = 400  # bytes every 250 ms: 1.6 KB/s, above the least rate of 1 KiB/s


def flood(port):
    """Keeps FLOOD connections sending their body just above the rate; one the
    server closes is opened again 50 ms later."""
    head = (f"POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n"
            f"Content-Type: application/json\r\nContent-Length: 60000000\r\n\r\n").encode()
    first = head + b" " * BURST
    return Flood(port, FLOOD, lambda: first, lambda state: b" " * TRICKLE, tick=0.25)


def main():
    _, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if hard != resource.RLIM_INFINITY and hard < FLOOD + 100:
        print(f"skipped: this process may open only {hard} files")
        return 77
    resource.setrlimit(resource.RLIMIT_NOFILE,
                       (hard if hard != resource.RLIM_INFINITY else 65536, hard))
    folder = tempfile.mkdtemp(prefix="tovik-steady-")
    fixture, port = start_fixture(folder)
    flooding = None
    try:
        ruleset = warm_up(port)
        flooding = flood(port)
        flooding.thread.start()
        while flooding.opened < FLOOD:
            time.sleep(0.05)
        time.sleep(2.0)  # every place taken, the flood re-opening
        kept, fresh = beside(port, folder, ruleset)
        if fixture.poll() is not None:
            print("FAIL: the server ended")
            return 1
        failed = False
        for label, results in (("kept session", kept), ("fresh sessions", fresh)):
            if not through(label, results, f"beside {FLOOD} steady connections "
                           f"({flooding.opened} opened in all)"):
                failed = True
        if failed:
            print("FAIL: fewer than 95 % through")
            return 1
        print("ok")
        return 0
    except OSError as failure:
        print(f"FAIL: {failure} ({flooding.opened if flooding else 0} opened)")
        return 1
    finally:
        if flooding:
            flooding.stop.set()
            flooding.thread.join()
        fixture.kill()
        fixture.wait()


sys.exit(main())
