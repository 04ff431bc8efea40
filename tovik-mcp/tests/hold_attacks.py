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
import selectors
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

ROUNDS = 20
DEADLINE = 10.0  # seconds for one call; generous, a call is expected at once
LENGTH = 64 * 1024 * 1024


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



def attacker_session(port):
    client = Client(port)
    client.initialize()
    client.close()
    return client.session


def head(port, session, length):
    text = (f"POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n"
            f"Content-Type: application/json\r\nContent-Length: {length}\r\n")
    if session:
        text += f"Mcp-Session-Id: {session}\r\n"
    return (text + "\r\n").encode()


class Flood:
    """Keeps `count` connections doing `feed` every 10 ms; one the server
    closes is opened again 50 ms later. `opening` gives a new connection's
    first bytes, `feed(state)` the bytes to send now and `answered(state,
    data)` what to do with what the server sent (True: send the next request)."""

    def __init__(self, port, count, opening, feed=None, answered=None):
        self.port, self.count, self.opening = port, count, opening
        self.feed, self.answered = feed, answered
        self.opened = 0
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self.run)

    def open_one(self, sel, reopen):
        s = socket.socket()
        s.setblocking(False)
        try:
            s.connect(("127.0.0.1", self.port))
        except BlockingIOError:
            pass
        except OSError:
            s.close()
            reopen.append(time.monotonic() + 0.05)
            return
        state = {"pending": self.opening(), "began": time.monotonic(), "sent": 0, "got": b""}
        sel.register(s, selectors.EVENT_READ, state)
        self.opened += 1

    def run(self):
        sel = selectors.DefaultSelector()
        reopen = []
        for _ in range(self.count):
            self.open_one(sel, reopen)
        while not self.stop.is_set():
            now = time.monotonic()
            while reopen and reopen[0] <= now:
                reopen.pop(0)
                self.open_one(sel, reopen)
            for key, _ in sel.select(timeout=0.01):
                try:
                    data = key.fileobj.recv(65536)
                except OSError:
                    data = b""
                if data and self.answered and self.answered(key.data, data):
                    key.data["pending"] += self.opening()
                    continue
                if not data:
                    sel.unregister(key.fileobj)
                    key.fileobj.close()
                    reopen.append(time.monotonic() + 0.05)
            for key in list(sel.get_map().values()):
                state = key.data
                if self.feed:
                    state["pending"] += self.feed(state)
                if not state["pending"]:
                    continue
                try:
                    sent = key.fileobj.send(state["pending"][:1 << 20])
                    state["pending"] = state["pending"][sent:]
                    state["sent"] += sent
                except (BlockingIOError, OSError):
                    pass
        for key in list(sel.get_map().values()):
            key.fileobj.close()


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
    fixture = subprocess.Popen([os.environ["FIXTURE"], "--port", "0"], stdout=subprocess.PIPE,
                               env=dict(os.environ, HOME=folder))
    failed = False
    try:
        port = int(fixture.stdout.readline())
        warm = Client(port)
        warm.initialize()
        ruleset = warm.tool("open_example", {})["structuredContent"]["rulesets"][0]["name"]
        warm.tool("open_example", {"ruleset": ruleset, "name": "warm"})
        warm.tool("validate_document", {"document": "warm"})
        warm.close()
        place = 'inside a network namespace of its own' if os.environ.get(
            'TOVIK_OWN_NETNS') else 'on loopback'
        print(f"run {place}")
        for label, make in (("heads", heads_flood), ("spaces", spaces_flood),
                            ("sessionless", sessionless_flood)):
            flood = make(port)
            flood.thread.start()
            time.sleep(2.0)  # the flood in full swing
            kept, fresh = [], []
            threads = [threading.Thread(target=kept_cycles,
                                        args=(port, folder, ruleset, kept)),
                       threading.Thread(target=fresh_calls, args=(port, fresh))]
            for t in threads:
                t.start()
            for t in threads:
                t.join()
            flood.stop.set()
            flood.thread.join()
            if fixture.poll() is not None:
                print("FAIL: the server ended")
                return 1
            for who, results in (("kept session", kept), ("fresh sessions", fresh)):
                print(f"{label}: {who}: {sum(1 for r in results if r is True)} of {ROUNDS} "
                      f"through ({flood.opened} flood connections opened)")
                for r in results:
                    if r is not True:
                        print(f"  {r}")
                if share(results) < 0.95:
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
