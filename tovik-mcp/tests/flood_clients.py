"""The clients of the flood tests against the fixture: a JSON-RPC client over
one kept connection, the flood of many raw connections, and the two clients
that have to get through beside a flood (one kept session that works on a
document once a second, and a fresh session each second)."""
import json
import os
import selectors
import socket
import subprocess
import threading
import time

ROUNDS = 20
DEADLINE = 10.0  # seconds for one call; generous, a call is expected at once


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
    """Keeps `count` connections doing `feed` every `tick` seconds (every
    10 ms without one); one the server closes is opened again 50 ms later.
    `opening` gives a new connection's first bytes, sent at the next tick,
    `feed(state)` the bytes to send then and `answered(state, data)` what to
    do with what the server sent (True: send the next request)."""

    def __init__(self, port, count, opening, feed=None, answered=None, tick=None):
        self.port, self.count, self.opening = port, count, opening
        self.feed, self.answered, self.tick = feed, answered, tick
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
        last = 0.0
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
            if self.tick and now - last < self.tick:
                continue
            last = now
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


def start_fixture(folder):
    """The fixture on a port of the system's choice, with its home in
    `folder`; the process and its port."""
    fixture = subprocess.Popen([os.environ["FIXTURE"], "--port", "0"], stdout=subprocess.PIPE,
                               env=dict(os.environ, HOME=folder))
    return fixture, int(fixture.stdout.readline())


def warm_up(port):
    """The first check of a document compiles the rule sets: done before any
    flood. The name of the first rule set the examples are opened under."""
    warm = Client(port)
    warm.initialize()
    ruleset = warm.tool("open_example", {})["structuredContent"]["rulesets"][0]["name"]
    warm.tool("open_example", {"ruleset": ruleset, "name": "warm"})
    warm.tool("validate_document", {"document": "warm"})
    warm.close()
    return ruleset


def beside(port, folder, ruleset):
    """Runs the kept session and the fresh sessions side by side for ROUNDS
    seconds; their results."""
    kept, fresh = [], []
    threads = [threading.Thread(target=kept_cycles, args=(port, folder, ruleset, kept)),
               threading.Thread(target=fresh_calls, args=(port, fresh))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return kept, fresh


def through(label, results, beside_what):
    """Prints how many of the rounds got through and what failed; whether at
    least 95 % did."""
    print(f"{label}: {sum(1 for r in results if r is True)} of {ROUNDS} through {beside_what}")
    for r in results:
        if r is not True:
            print(f"  {r}")
    return share(results) >= 0.95
