#!/usr/bin/env python3
"""300 connections that announce a body of 60 MB and send it just above the
least transfer rate, opened again 50 ms after the server closes one, against
the fixture (256 connection places). Meanwhile a client with one kept session
goes through open, edit, validate, save and close once a second, and a client
with a fresh session each second lists the tools: both have to get through
nearly every time."""
import json
import os
import resource
import selectors
import socket
import subprocess
import sys
import tempfile
import threading
import time

FLOOD = 300
ROUNDS = 20
DEADLINE = 10.0  # seconds for one call; generous, a call is expected at once
BURST = 32 * 1024
TRICKLE = 400  # bytes every 250 ms: 1.6 KB/s, above the least rate of 1 KiB/s


class Client:
    """JSON-RPC over one kept connection; a new one after a failure."""

    def __init__(self, port):
        self.port = port
        self.sock = None
        self.session = None
        self.next_id = 1

    def post(self, method, params=None, session=True):
        body = {"jsonrpc": "2.0", "id": self.next_id, "method": method}
        self.next_id += 1
        if params is not None:
            body["params"] = params
        data = json.dumps(body).encode()
        head = (f"POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:{self.port}\r\n"
                f"Content-Type: application/json\r\nAccept: application/json\r\n"
                f"Content-Length: {len(data)}\r\n")
        if session and self.session:
            head += f"Mcp-Session-Id: {self.session}\r\n"
        if self.sock is None:
            self.sock = socket.create_connection(("127.0.0.1", self.port), timeout=DEADLINE)
        try:
            self.sock.sendall(head.encode() + b"\r\n" + data)
            return self.read()
        except OSError:
            self.sock.close()
            self.sock = None
            raise

    def read(self):
        answer = b""
        while b"\r\n\r\n" not in answer:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise OSError(f"closed after {answer[:80]!r}")
            answer += chunk
        head, rest = answer.split(b"\r\n\r\n", 1)
        length = 0
        for line in head.split(b"\r\n")[1:]:
            name, _, value = line.partition(b":")
            if name.strip().lower() == b"content-length":
                length = int(value)
            if name.strip().lower() == b"mcp-session-id":
                self.session = value.strip().decode()
        while len(rest) < length:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise OSError("closed in the middle of the answer")
            rest += chunk
        status = head.split(b"\r\n", 1)[0]
        if status != b"HTTP/1.1 200 OK":
            raise OSError(f"{status!r} {rest[:200]!r}")
        return json.loads(rest)

    def initialize(self):
        self.session = None
        self.post("initialize", {"protocolVersion": "2025-11-25", "capabilities": {},
                                 "clientInfo": {"name": "steady", "version": "1"}})

    def tool(self, name, arguments):
        answer = self.post("tools/call", {"name": name, "arguments": arguments})
        result = answer.get("result")
        if result is None or result.get("isError"):
            raise OSError(f"{name}: {json.dumps(answer)[:300]}")
        return result

    def close(self):
        if self.sock:
            self.sock.close()


def flood(port, stop, opened):
    """Keeps FLOOD connections sending their body just above the rate; one the
    server closes is opened again 50 ms later."""
    sel = selectors.DefaultSelector()
    head = (f"POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n"
            f"Content-Type: application/json\r\nContent-Length: 60000000\r\n\r\n").encode()
    first = head + b" " * BURST
    reopen = []

    def open_one():
        s = socket.socket()
        s.setblocking(False)
        try:
            s.connect(("127.0.0.1", port))
        except BlockingIOError:
            pass
        except OSError:
            s.close()
            reopen.append(time.monotonic() + 0.05)
            return
        sel.register(s, selectors.EVENT_READ, {"pending": first})
        opened[0] += 1

    for _ in range(FLOOD):
        open_one()
    last = 0.0
    while not stop.is_set():
        now = time.monotonic()
        while reopen and reopen[0] <= now:
            reopen.pop(0)
            open_one()
        for key, _ in sel.select(timeout=0.02):
            try:
                data = key.fileobj.recv(65536)
            except OSError:
                data = b""
            if not data:
                sel.unregister(key.fileobj)
                key.fileobj.close()
                reopen.append(time.monotonic() + 0.05)
        if now - last >= 0.25:
            last = now
            for key in list(sel.get_map().values()):
                state = key.data
                state["pending"] += b" " * TRICKLE
                try:
                    sent = key.fileobj.send(state["pending"])
                    state["pending"] = state["pending"][sent:]
                except BlockingIOError:
                    pass
                except OSError:
                    pass
    for key in list(sel.get_map().values()):
        key.fileobj.close()


def kept_cycles(port, folder, ruleset, results):
    client = Client(port)
    try:
        client.initialize()
    except OSError as failure:
        results.append(f"initialize: {failure}")
        return
    for i in range(ROUNDS):
        began = time.monotonic()
        name = f"kept-{i}"
        try:
            client.tool("open_example", {"ruleset": ruleset, "name": name})
            client.tool("set_invoice_number", {"document": name, "number": f"K-{i}"})
            client.tool("validate_document", {"document": name})
            client.tool("save_document", {"document": name,
                                          "path": os.path.join(folder, f"{name}.xml")})
            client.tool("close_document", {"document": name})
            results.append(True)
        except OSError as failure:
            results.append(f"cycle {i}: {failure}")
            try:
                client.tool("close_document", {"document": name, "force": True})
            except OSError:
                pass
        time.sleep(max(0.0, 1.0 - (time.monotonic() - began)))
    client.close()


def fresh_calls(port, results):
    for i in range(ROUNDS):
        began = time.monotonic()
        client = Client(port)
        try:
            client.initialize()
            answer = client.post("tools/list")
            if "tools" not in answer.get("result", {}):
                raise OSError(json.dumps(answer)[:200])
            results.append(True)
        except OSError as failure:
            results.append(f"call {i}: {failure}")
        client.close()
        time.sleep(max(0.0, 1.0 - (time.monotonic() - began)))


def share(results):
    return sum(1 for r in results if r is True) / ROUNDS


def main():
    _, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if hard != resource.RLIM_INFINITY and hard < FLOOD + 100:
        print(f"skipped: this process may open only {hard} files")
        return 77
    resource.setrlimit(resource.RLIMIT_NOFILE,
                       (hard if hard != resource.RLIM_INFINITY else 65536, hard))
    folder = tempfile.mkdtemp(prefix="tovik-steady-")
    fixture = subprocess.Popen([os.environ["FIXTURE"], "--port", "0"], stdout=subprocess.PIPE,
                               env=dict(os.environ, HOME=folder))
    stop = threading.Event()
    opened = [0]
    flooding = None
    try:
        port = int(fixture.stdout.readline())
        # The first check of a document compiles the rule sets: before the flood.
        warm = Client(port)
        warm.initialize()
        ruleset = warm.tool("open_example", {})["structuredContent"]["rulesets"][0]["name"]
        warm.tool("open_example", {"ruleset": ruleset, "name": "warm"})
        warm.tool("validate_document", {"document": "warm"})
        warm.close()
        flooding = threading.Thread(target=flood, args=(port, stop, opened))
        flooding.start()
        while opened[0] < FLOOD:
            time.sleep(0.05)
        time.sleep(2.0)  # every place taken, the flood re-opening
        kept, fresh = [], []
        threads = [threading.Thread(target=kept_cycles, args=(port, folder, ruleset, kept)),
                   threading.Thread(target=fresh_calls, args=(port, fresh))]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        if fixture.poll() is not None:
            print("FAIL: the server ended")
            return 1
        failed = False
        for label, results in (("kept session", kept), ("fresh sessions", fresh)):
            print(f"{label}: {sum(1 for r in results if r is True)} of {ROUNDS} through "
                  f"beside {FLOOD} steady connections ({opened[0]} opened in all)")
            for r in results:
                if r is not True:
                    print(f"  {r}")
            if share(results) < 0.95:
                failed = True
        if failed:
            print("FAIL: fewer than 95 % through")
            return 1
        print("ok")
        return 0
    except OSError as failure:
        print(f"FAIL: {failure} ({opened[0]} opened)")
        return 1
    finally:
        stop.set()
        if flooding:
            flooding.join()
        fixture.kill()
        fixture.wait()


sys.exit(main())
