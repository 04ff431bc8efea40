#!/usr/bin/env python3
"""Typing and pasting in the XML view of a large invoice, in a real window
under Xvfb, watched through screen pictures (screen_probe).

The example's invoice lines are repeated to SIZE bytes. In the XML view, keys
are typed one at a time after a pause of 0.35 s (past the view's write-back
of the one before): each key must be drawn within DEADLINE_MS. Then the whole
text is copied and pasted at its end, and keys typed meanwhile must be drawn
within DEADLINE_MS as well while the paste is written back. Prints the median
and slowest key-to-frame times of both phases.

Usage: xml_typing_gui.py PROGRAM PROBE SAMPLE SIZE [KEYS] [DEADLINE_MS]
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

PROGRAM, PROBE, SAMPLE, SIZE = sys.argv[1:5]
KEYS = int(sys.argv[5]) if len(sys.argv) > 5 else 12
DEADLINE_MS = int(sys.argv[6]) if len(sys.argv) > 6 else 3000


def invoice(path, size):
    text = open(SAMPLE, encoding="utf-8").read()
    first = text.index("<cac:InvoiceLine>")
    last = text.rindex("</cac:InvoiceLine>") + len("</cac:InvoiceLine>")
    lines = text[first:last] + "\n"
    count = max(1, (size - len(text)) // len(lines) + 1)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text[:last] + "\n" + lines * count + text[last:])


class Probe:
    def __init__(self):
        self.p = subprocess.Popen([PROBE], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  text=True, env=dict(os.environ, QT_QPA_PLATFORM="xcb"))

    def ask(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()
        return self.p.stdout.readline().strip()

    def key_drawn(self, box, keys):
        """ms from the end of xdotool's key to the box's first change, or None."""
        answer = self.ask(f"act {DEADLINE_MS + 2000} 1 {' '.join(map(str, box))} "
                          f"xdotool key --clearmodifiers {keys}").split()
        if answer[0] != "changed":
            return None
        first = int(answer[1].split("/")[0])
        return max(0, first - int(answer[-1]))


def main():
    home = tempfile.mkdtemp()
    path = os.path.join(home, "large.xml")
    invoice(path, int(SIZE))
    probe = Probe()
    env = dict(os.environ, HOME=home, QT_QPA_PLATFORM="xcb")
    log = open(os.path.join(home, "program.log"), "w")
    program = subprocess.Popen([PROGRAM, path], env=env, stdout=log, stderr=subprocess.STDOUT)
    failures = []
    try:
        wid = subprocess.run(["timeout", "30", "xdotool", "search", "--sync", "--name", "^MORVEL$"],
                             capture_output=True, text=True).stdout.split()[0]
        geo = dict(l.split("=") for l in subprocess.run(
            ["xdotool", "getwindowgeometry", "--shell", wid], capture_output=True,
            text=True).stdout.split())
        x, y = int(geo["X"]), int(geo["Y"])
        subprocess.run(["xdotool", "windowfocus", "--sync", wid])
        time.sleep(8)  # the read, the views' first work
        # The XML tab of the first column, then a line of the editor, at its end.
        subprocess.run(["xdotool", "mousemove", str(x + 365), str(y + 44), "click", "1"])
        time.sleep(2)
        subprocess.run(["xdotool", "mousemove", str(x + 500), str(y + 306), "click", "1"])
        subprocess.run(["xdotool", "key", "--clearmodifiers", "End"])
        time.sleep(3)
        box = (x + 262, y + 60, x + 672, y + 510)  # the editor of the first column

        def typing(label, count, pause):
            times = []
            for i in range(count):
                time.sleep(pause)
                t = probe.key_drawn(box, "x" if i % 2 == 0 else "BackSpace")
                if t is None:
                    failures.append(f"{label}: key {i + 1} not drawn within {DEADLINE_MS} ms")
                    t = DEADLINE_MS
                times.append(t)
            print(f"{label}: {count} keys, median {statistics.median(times)} ms, "
                  f"slowest {max(times)} ms: {times}", flush=True)

        typing(f"typing in {int(SIZE) // 1000} kB, 0.35 s apart", KEYS, 0.35)
        # The whole text copied and pasted at its end; keys while it is taken in.
        subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+a"])
        time.sleep(0.5)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+c"])
        time.sleep(1)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+End"])
        time.sleep(1)
        start = time.monotonic()
        t = probe.key_drawn(box, "ctrl+v")
        print(f"paste of {int(SIZE) // 1000} kB drawn after {t} ms", flush=True)
        if t is None:
            failures.append("the paste was not drawn in time")
        typing("typing after the paste, 0.1 s apart", KEYS, 0.1)
        print(f"paste and keys: {time.monotonic() - start:.1f} s", flush=True)
    finally:
        program.terminate()
        program.wait(timeout=20)
        probe.ask("quit")
        shutil.rmtree(home, ignore_errors=True)
    for f in failures:
        print("FAIL " + f)
    sys.exit(1 if failures else 0)


main()
