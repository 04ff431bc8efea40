#!/usr/bin/env python3
"""The program in a real window under Xvfb, watched through screen pictures.

Each step sends input through the X server (xdotool) or the MCP port and
asserts that the window's picture changes where it must, with no expose or
remapping in between. A loaded machine stalls frames now and then, so the
checks wait with a generous deadline and print the time each effect took: the window is mapped once per run and nothing
else touches it. Pictures come from a small Qt program watching the screen
(screen_probe), polled against a deadline. Runs in the dark and the light
appearance; with a directory as last argument it keeps a picture of each state
there.

Usage: window_gui.py PROGRAM PROBE SAMPLE NODE_MODULES [PICTURES]
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

# Nothing of a run lands in the source tree.
sys.dont_write_bytecode = True
import gui_test_lib  # noqa: E402

PROGRAM, PROBE, SAMPLE, MODULES = sys.argv[1:5]
PICTURES = sys.argv[5] if len(sys.argv) > 5 else None
# How late an effect may be drawn before the step fails, and how far apart the
# frames of a running animation may be: far above what an idle machine takes
# (tens of milliseconds), so that only a window that stopped drawing fails.
DEADLINE_MS = 3000
FRAME_GAP_MS = 1000
HERE = os.path.dirname(os.path.abspath(__file__))
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


class Probe:
    def __init__(self):
        self.p = subprocess.Popen([PROBE], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  text=True, env=dict(os.environ, QT_QPA_PLATFORM="xcb"))

    def ask(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()
        return self.p.stdout.readline().strip()

    def change(self, verb, ms, box, command=""):
        """(all changed, ms from the start to the last change, ms since the
        command ended, exit status); `box` is one box or a list of boxes."""
        boxes = box if isinstance(box, list) else [box]
        coords = " ".join(" ".join(str(v) for v in b) for b in boxes)
        answer = self.ask(f"{verb} {ms} {len(boxes)} {coords} {command}".rstrip()).split()
        pairs = [v.split("/") for v in answer[1:1 + len(boxes)]]
        times = [int(f) for f, _ in pairs]
        self.times = times
        self.took = int(answer[-1])
        return answer[0] == "changed", max(times), int(answer[-3]), int(answer[-2])

    def close(self):
        self.ask("quit")
        self.p.wait(timeout=10)


class Program(gui_test_lib.Program):
    """The program under test in the appearance given, watched by the probe."""

    def __init__(self, probe, appearance, args, home, **extra_env):
        super().__init__(PROGRAM, args, home, appearance, **extra_env)
        self.probe = probe

    def key(self, what, keys, box):
        input_drawn(self.probe, what, box, f"xdotool key --clearmodifiers {keys}")

    def picture(self, name):
        if PICTURES:
            self.probe.ask(f"save {os.path.join(PICTURES, name)}")


def input_drawn(probe, what, box, command):
    """Sends input through xdotool and checks that the box is drawn anew within
    the deadline after the input reached the X server: xdotool sends its events
    last, so the time counts from its end (a change before it counts as 0)."""
    changed, since_start, _, _ = probe.change("act", DEADLINE_MS + 2000, box, command)
    late = max(0, since_start - probe.took)
    when = f"drawn {late} ms after the input" if changed else "not drawn in time"
    check(changed and late <= DEADLINE_MS, f"{what}: {when} (xdotool ran {probe.took} ms)")


def moving(probe, what, box, count=5, attempts=3):
    """Whether the box is drawn anew at least once a frame gap, `count` times in
    a row; a machine under load may stall a frame, so a few attempts."""
    tries = []
    for _ in range(attempts):
        times = []
        for _ in range(count):
            changed, since_start, _, _ = probe.change("wait", FRAME_GAP_MS, box)
            times.append(since_start if changed else None)
        tries.append(times)
        if all(t is not None and t <= FRAME_GAP_MS for t in times):
            break
    check(all(t is not None and t <= FRAME_GAP_MS for t in tries[-1]),
          f"{what} frame after frame ({' then '.join(str(t) for t in tries)} ms apart)")


def rests(probe, box):
    """Whether the box stays unchanged for 1.5 s within the next 20 s."""
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        if not probe.change("wait", 1500, box)[0]:
            return True
    return False


def dimmed(program):
    """A box the scrim visibly dims: the MCP item at the status bar's right end
    (the base surface of the dark appearance is black and stays black)."""
    return program.box(-150, -24, -1, -1)


def palette_height(program, probe):
    """The palette card's height: how far down its left border stands out."""
    x, y = program.at((program.w - 480) // 2, 140)
    return int(probe.ask(f"edge {x} {y}"))


def palette(program, probe, mode, where):
    # Ctrl-K lays the scrim over the whole window.
    program.key(f"{mode} {where}: Ctrl-K opens the palette", "ctrl+k", dimmed(program))
    before = palette_height(program, probe)
    card = program.box((program.w - 480) // 2 + 10, 130, (program.w + 480) // 2 - 10, 300)
    input_drawn(probe, f"{mode} {where}: typing \"sa\"", card, "xdotool type sa")
    rests(probe, card)  # both letters are in
    after = palette_height(program, probe)
    program.picture(f"palette-{where.replace(' ', '-')}-{mode}.png")
    check(after < before, f"{mode} {where}: the palette shrinks from {before} px to {after} px")


def start_screen(probe, mode, home):
    probe.ask("mark")
    program = Program(probe, mode, [], home)
    try:
        # The first frame: the window's area changes from the empty screen.
        window = program.box(0, 0, -1, -1)
        changed, _, _, _ = probe.change("wait", 10000, window)
        check(changed, f"{mode} start: the first frame is drawn")
        # The start screen moves by itself (the mark, the SDK line).
        column = program.box((program.w - 420) // 2, 40, (program.w + 420) // 2, -30)
        moving(probe, f"{mode} start: the animations draw", column)
        program.picture(f"start-{mode}.png")
        palette(program, probe, mode, "start screen")
        program.key(f"{mode} start: Escape closes the palette", "Escape", dimmed(program))
        # A click on the MCP item draws its card above the status bar.
        mx, my = program.at(-40, -12)
        card = program.box(-300, -24 - 100, -20, -34)
        # The first opening shapes the card's paragraphs for the first time:
        # it must be drawn; a click closes it, and the next opening is drawn
        # within the deadline.
        click = f"xdotool mousemove {mx} {my} click 1"
        changed, since_start, _, _ = probe.change("act", 5000, card, click)
        check(changed, f"{mode} start: the first click on the MCP item draws its card "
                       f"({max(0, since_start - probe.took)} ms after the click)")
        input_drawn(probe, f"{mode} start: a second click closes the card", card, click)
        rests(probe, card)
        input_drawn(probe, f"{mode} start: a third click draws the card again", card, click)
        rests(probe, card)  # the card has come into place
        program.picture(f"mcp-card-{mode}.png")
        # The SDK line is the lowest thing that moves on the start screen: a
        # click on it opens the SDK card, a dialog over a scrim.
        found = probe.ask("moving 1000 {} {} {} {}".format(*column))
        check(found != "none", f"{mode} start: the SDK line moves ({found})")
        if found != "none":
            bx0, by0, bx1, by1 = (int(v) for v in found.split())
            middle = program.box(program.w // 2 - 150, program.h // 2 - 60, program.w // 2 + 150,
                                 program.h // 2 + 60)
            input_drawn(probe, f"{mode} start: a click on the SDK line draws the SDK card", middle,
                        f"xdotool mousemove {bx0 + 20} {by1 - 4} click 1")
            program.picture(f"dialog-{mode}.png")
    finally:
        program.stop()


def tab(probe, mode, home):
    invoice = os.path.join(home, "invoice.xml")
    shutil.copy(SAMPLE, invoice)
    probe.ask("mark")
    program = Program(probe, mode, [invoice], home)
    try:
        # The read, the first check and the sidebar's easing come first; then
        # the window rests.
        title = program.box(300, 0, 900, 36)
        status = program.box(256, -24, -200, -1)
        window = program.box(0, 0, -1, -1)
        check(rests(probe, window), f"{mode} tab: the window rests once the file is read")
        # A command from an agent: the "•" and the running check are drawn
        # before or soon after the call returned; then the verdict.
        env_command = f"env NODE_MODULES={MODULES} node {HERE}/mcp_command.mjs 12115118 GUI-1"
        changed, _, _, status_code = probe.change("act", 10000, [title, status], env_command)
        check(status_code == 0, f"{mode} tab: the window ran the MCP command")
        late = [t - probe.took for t in probe.times]
        check(changed and max(late) <= DEADLINE_MS,
              f"{mode} tab: the \"•\" and the running check drawn {late[0]} and {late[1]} ms "
              f"after the MCP call returned (it took {probe.took} ms)")
        # The check runs (a spinner beside the verdict) and ends: the status
        # bar comes to rest with the verdict drawn.
        check(rests(probe, status), f"{mode} tab: the verdict drawn once the check ended")
        program.picture(f"tab-{mode}.png")
        palette(program, probe, mode, "tab")
        program.key(f"{mode} tab: Escape closes the palette", "Escape", dimmed(program))
        # Every 15 s the brand sweep runs across the wordmark, frame by frame,
        # and the window rests again.
        wordmark = program.box(0, 36, 200, 64)
        probe.ask("mark")
        changed, since_start, _, _ = probe.change("wait", 16000, wordmark)
        check(changed, f"{mode} tab: the brand sweep starts {since_start} ms later")
        moving(probe, f"{mode} tab: the sweep draws", wordmark, count=3, attempts=1)
        check(rests(probe, window), f"{mode} tab: the window rests after the sweep")
    finally:
        program.stop()


def popup_motion(probe, mode, home):
    """The MCP card opens and closes in motion over a resting tab, drawn frame
    after frame. The motion runs ten times slower here (TOVIK_MOTION_SCALE), so
    that its frames stand apart from the pictures' pace."""
    invoice = os.path.join(home, "motion.xml")
    shutil.copy(SAMPLE, invoice)
    probe.ask("mark")
    program = Program(probe, mode, [invoice], home, TOVIK_MOTION_SCALE="10")
    try:
        card = program.box(-300, -24 - 100, -20, -34)
        check(rests(probe, card), f"{mode} motion: the tab rests under the MCP card")
        mx, my = program.at(-40, -12)
        click = f"xdotool mousemove {mx} {my} click 1"
        changed, since_start, _, _ = probe.change("act", 5000, card, click)
        check(changed, f"{mode} motion: a click on the MCP item starts drawing its card "
                       f"({max(0, since_start - probe.took)} ms after the click)")
        moving(probe, f"{mode} motion: the card opens", card, count=3, attempts=1)
        rests(probe, card)
        program.picture(f"mcp-card-slow-{mode}.png")
        # The press on the item closes the card, and it leaves in motion too.
        changed, _, _, _ = probe.change("act", 5000, card, click)
        check(changed, f"{mode} motion: a second click starts closing the card")
        moving(probe, f"{mode} motion: the card closes", card, count=3, attempts=1)
    finally:
        program.stop()


def main():
    probe = Probe()
    try:
        for mode in ("dark", "light"):
            home = tempfile.mkdtemp()
            try:
                start_screen(probe, mode, home)
                tab(probe, mode, home)
                if mode == "dark":
                    popup_motion(probe, mode, home)
            finally:
                shutil.rmtree(home, ignore_errors=True)
                probe.ask("mark")  # the empty screen
    finally:
        probe.close()
    if failures:
        print(f"{len(failures)} failed", flush=True)
        sys.exit(1)


if __name__ == "__main__":
    main()
