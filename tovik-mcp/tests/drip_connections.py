#!/usr/bin/env python3
"""300 connections that send a request a byte at a time and open again as soon
as they are closed, against the fixture (256 connection places); meanwhile a
normal client's calls have to be answered, each on a new connection and
several on one kept open."""
import json
import resource
import os
import selectors
import socket
import subprocess
import sys
import threading
import time

DRIPS = 300
DEADLINE = 20.0  # seconds for each call; generous, a call is expected at once
CALLS = 20


def post(port, body, session=None, keep=None):
    """One request; on `keep` (an open socket) when given. The status line and body."""
    headers = (f"POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n"
               f"Content-Type: application/json\r\nAccept: application/json\r\n"
               f"Content-Length: {len(body)}\r\n")
    if session:
        headers += f"Mcp-Session-Id: {session}\r\n"
    if keep is None:
        headers += "Connection: close\r\n"
    s = keep or socket.create_connection(("127.0.0.1", port), timeout=DEADLINE)
    s.settimeout(DEADLINE)
    s.sendall(headers.encode() + b"\r\n" + body)
    answer = b""
    while b"\r\n\r\n" not in answer:
        chunk = s.recv(65536)
        if not chunk:
            raise OSError(f"closed after {answer[:100]!r}")
        answer += chunk
    head, rest = answer.split(b"\r\n\r\n", 1)
    length = 0
    session_id = None
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value)
        if name.strip().lower() == b"mcp-session-id":
            session_id = value.strip().decode()
    while len(rest) < length:
        chunk = s.recv(65536)
        if not chunk:
            raise OSError("closed in the middle of the answer")
        rest += chunk
    if keep is None:
        s.close()
    return head.split(b"\r\n", 1)[0], rest, session_id


def drip(port, stop, opened):
    """Keeps DRIPS connections sending a byte now and then, re-opened when closed."""
    sel = selectors.DefaultSelector()
    start = f"POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n".encode()

    def open_one():
        s = socket.socket()
        s.setblocking(False)
        try:
            s.connect(("127.0.0.1", port))
        except BlockingIOError:
            pass
        except OSError:
            s.close()
            return
        sel.register(s, selectors.EVENT_READ, [0])
        opened[0] += 1

    for _ in range(DRIPS):
        open_one()
    last = 0.0
    while not stop.is_set():
        for key, _ in sel.select(timeout=0.05):
            try:
                data = key.fileobj.recv(4096)
            except OSError:
                data = b""
            if not data:
                sel.unregister(key.fileobj)
                key.fileobj.close()
                open_one()
        if time.monotonic() - last > 0.5:
            last = time.monotonic()
            for key in list(sel.get_map().values()):
                sent = key.data
                try:
                    key.fileobj.send(start[sent[0]:sent[0] + 1] if sent[0] < len(start) else b"X")
                    sent[0] += 1
                except OSError:
                    pass
    for key in list(sel.get_map().values()):
        key.fileobj.close()


def main():
    _, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if hard != resource.RLIM_INFINITY and hard < DRIPS + 100:
        print(f"skipped: this process may open only {hard} files")
        return 77
    resource.setrlimit(resource.RLIMIT_NOFILE,
                       (hard if hard != resource.RLIM_INFINITY else 65536, hard))
    fixture = subprocess.Popen([os.environ["FIXTURE"], "--port", "0"], stdout=subprocess.PIPE)
    stop = threading.Event()
    opened = [0]
    dripping = None
    try:
        port = int(fixture.stdout.readline())
        dripping = threading.Thread(target=drip, args=(port, stop, opened))
        dripping.start()
        while opened[0] < DRIPS:
            time.sleep(0.05)
        time.sleep(1.0)  # every place taken, the drips re-opening
        init = json.dumps({"jsonrpc": "2.0", "id": 1, "method": "initialize",
                           "params": {"protocolVersion": "2025-11-25", "capabilities": {},
                                      "clientInfo": {"name": "drip", "version": "1"}}}).encode()
        status, _, session = post(port, init)
        if status != b"HTTP/1.1 200 OK" or not session:
            print(f"FAIL: initialize got {status!r}")
            return 1
        listing = json.dumps({"jsonrpc": "2.0", "id": 2, "method": "tools/list"}).encode()
        kept = None
        for i in range(CALLS):
            if i % 2 and kept is None:
                kept = socket.create_connection(("127.0.0.1", port), timeout=DEADLINE)
            status, body, _ = post(port, listing, session, keep=kept if i % 2 else None)
            if status != b"HTTP/1.1 200 OK" or b'"tools"' not in body:
                print(f"FAIL: call {i} got {status!r} {body[:200]!r}")
                return 1
            time.sleep(0.1)
        if fixture.poll() is not None:
            print("FAIL: the server ended")
            return 1
        print(f"ok: {CALLS} calls answered beside {DRIPS} dripping connections "
              f"({opened[0]} opened in all)")
        return 0
    except OSError as failure:
        print(f"FAIL: {failure} ({opened[0]} opened)")
        return 1
    finally:
        stop.set()
        if dripping:
            dripping.join()
        fixture.kill()
        fixture.wait()


sys.exit(main())
