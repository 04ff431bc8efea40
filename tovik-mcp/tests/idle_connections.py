#!/usr/bin/env python3
"""2,000 idle connections against the fixture limited to 1,024 open files;
then a normal call has to be answered."""
import json
import os
import resource
import socket
import subprocess
import sys

IDLE = 2000
DEADLINE = 10.0  # seconds; generous, the answer is expected at once


def limited():
    resource.setrlimit(resource.RLIMIT_NOFILE, (1024, 1024))


def main():
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if hard != resource.RLIM_INFINITY and hard < IDLE + 100:
        print(f"skipped: this process may open only {hard} files")
        return 77
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard if hard != resource.RLIM_INFINITY else 65536, hard))
    fixture = subprocess.Popen([os.environ["FIXTURE"], "--port", "0"], stdout=subprocess.PIPE,
                               preexec_fn=limited)
    try:
        port = int(fixture.stdout.readline())
        idle = []
        for _ in range(IDLE):
            s = socket.socket()
            s.settimeout(DEADLINE)
            try:
                s.connect(("127.0.0.1", port))
            except OSError:
                s.close()
                continue
            idle.append(s)
        body = json.dumps({"jsonrpc": "2.0", "id": 1, "method": "initialize",
                           "params": {"protocolVersion": "2025-11-25", "capabilities": {},
                                      "clientInfo": {"name": "idle", "version": "1"}}}).encode()
        request = (f"POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n"
                   f"Content-Type: application/json\r\nAccept: application/json\r\n"
                   f"Content-Length: {len(body)}\r\nConnection: close\r\n\r\n").encode() + body
        call = socket.create_connection(("127.0.0.1", port), timeout=DEADLINE)
        call.sendall(request)
        answer = b""
        while True:
            chunk = call.recv(65536)
            if not chunk:
                break
            answer += chunk
        status = answer.split(b"\r\n", 1)[0]
        if status != b"HTTP/1.1 200 OK" or b'"protocolVersion":"2025-11-25"' not in answer:
            print(f"FAIL: after {len(idle)} idle connections the call got {answer[:200]!r}")
            return 1
        if fixture.poll() is not None:
            print("FAIL: the server ended")
            return 1
        print(f"ok: answered after {len(idle)} idle connections")
        return 0
    except OSError as failure:
        print(f"FAIL: {failure}")
        return 1
    finally:
        fixture.kill()
        fixture.wait()


sys.exit(main())
