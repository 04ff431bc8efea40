"""Helpers of the window test scripts written in Python, imported by them: the
program under test started in its window and ended, and pictures of that
window taken until they show an effect, compared in parts.

The shell scripts reach the wait for an opened document from the command
line: `gui_test_lib.py shown WID PICTURE` keeps the picture as PICTURE
(a .png path) and exits with 1 when the document was not shown in time.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

# How long an effect may take to be drawn, and how far apart pictures are.
DEADLINE_S = 15
PACE_S = 0.25
# How long an opened document may take to be shown: the read, the checks and
# the first typesetting, on a slow or busy machine.
SHOWN_DEADLINE_S = 60
# Where the pages pane shows the top of the first page in the default layout
# of an invoice (pages beside the form), in window coordinates.
PAGE = "360x360+280+80"


def xdo(*args):
    """Runs xdotool with the arguments; a failure stops the test."""
    subprocess.run(["xdotool", *args], check=True)


def key(*keys):
    """Presses the keys in the window that holds the keyboard, with no
    modifier of the desktop's held down."""
    xdo("key", "--clearmodifiers", *keys)


def read_text(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def wait_for(test, deadline_s=DEADLINE_S):
    """Whether `test()` comes true within the deadline, asked every PACE_S."""
    end = time.monotonic() + deadline_s
    while time.monotonic() < end:
        if test():
            return True
        time.sleep(PACE_S)
    return False


def saved_with(path, needle, deadline_s=DEADLINE_S):
    """Whether the file comes to hold the text within the deadline."""
    return wait_for(lambda: needle in read_text(path), deadline_s)


class Program:
    """The program under test, started with HOME (its output goes to
    HOME/program.log) and, when given, the appearance; `wid` is its main
    window, found within 30 s and given the keys, at `x`, `y` with `w` by
    `h` pixels. `stop` ends the program; a `with` block ends it too."""

    def __init__(self, program, args, home, appearance=None, **extra_env):
        env = dict(os.environ, HOME=home, QT_QPA_PLATFORM="xcb", **extra_env)
        if appearance:
            env["TOVIK_APPEARANCE"] = appearance
        self.log_path = os.path.join(home, "program.log")
        self.log = open(self.log_path, "w")
        self.p = subprocess.Popen([program, *args], env=env, stdout=self.log,
                                  stderr=subprocess.STDOUT)
        out = subprocess.run(["timeout", "30", "xdotool", "search", "--sync", "--name", "^MORVEL$"],
                             capture_output=True, text=True).stdout.split()
        if not out:
            self.stop()
            with open(self.log_path, encoding="utf-8", errors="replace") as f:
                print(f.read(), flush=True)
            raise SystemExit("no window")
        self.wid = out[0]
        geometry = {}
        for line in subprocess.run(["xdotool", "getwindowgeometry", "--shell", self.wid],
                                   capture_output=True, text=True).stdout.split():
            key, _, value = line.partition("=")
            geometry[key] = int(value) if value.isdigit() else value
        self.x, self.y = geometry["X"], geometry["Y"]
        self.w, self.h = geometry["WIDTH"], geometry["HEIGHT"]
        subprocess.run(["xdotool", "windowfocus", "--sync", self.wid], check=False)

    def box(self, x0, y0, x1, y1):
        """A box in window coordinates (negative: from the right or bottom edge)."""
        fx = lambda v: self.x + (v if v >= 0 else self.w + v)
        fy = lambda v: self.y + (v if v >= 0 else self.h + v)
        return fx(x0), fy(y0), fx(x1), fy(y1)

    def at(self, x, y):
        """A point in window coordinates on the screen."""
        x0, y0, _, _ = self.box(x, y, x, y)
        return x0, y0

    def running(self):
        return self.p.poll() is None

    def stop(self):
        if self.p.poll() is None:
            self.p.terminate()
        try:
            self.p.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.p.kill()
            self.p.wait()
        self.log.close()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.stop()


class Pictures:
    """Pictures of one window as DIRECTORY/NAME.png. A part is a geometry
    WxH+X+Y in window coordinates; without one the whole picture counts."""

    def __init__(self, directory, wid):
        os.makedirs(directory, exist_ok=True)
        self.directory = directory
        self.wid = wid
        self.scratch = tempfile.mkdtemp()

    def close(self):
        shutil.rmtree(self.scratch, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.directory, name + ".png")

    def take(self, name):
        path = self.path(name)
        subprocess.run(["import", "-window", self.wid, path], check=True)
        return path

    def alike(self, a, b, part=None):
        """Whether two pictures agree in the part, or in every pixel."""
        if part:
            ca, cb = os.path.join(self.scratch, "a.png"), os.path.join(self.scratch, "b.png")
            subprocess.run(["convert", a, "-crop", part, "+repage", ca], check=True)
            subprocess.run(["convert", b, "-crop", part, "+repage", cb], check=True)
            a, b = ca, cb
        diff = subprocess.run(["compare", "-metric", "AE", a, b, "null:"], capture_output=True,
                              text=True).stderr.split()
        return bool(diff) and diff[0] == "0"

    def rested(self, name, part=None):
        """Takes pictures until two in a row agree in the part (DEADLINE_S at
        most) and keeps the last as NAME: the window at rest. Its path, or
        None when the window did not come to rest."""
        path = self.take(name)
        end = time.monotonic() + DEADLINE_S
        while time.monotonic() < end:
            time.sleep(PACE_S)
            later = os.path.join(self.scratch, "later.png")
            subprocess.run(["import", "-window", self.wid, later], check=True)
            still = self.alike(path, later, part)
            os.replace(later, path)
            if still:
                return path
        return None

    def white(self, path, part):
        """The share of the part's pixels that are pure white (0 to 1). A page
        is mostly white; no pane, card or background of either appearance is."""
        share = subprocess.run(["convert", path, "-crop", part, "+repage", "-fill", "black",
                                "+opaque", "white", "-format", "%[fx:mean]", "info:"],
                               capture_output=True, text=True, check=True).stdout
        return float(share)

    def until(self, name, ok, part=None):
        """Takes pictures until `ok` holds for one (DEADLINE_S at most), then
        until the part rests, and keeps the last as NAME. Its path when `ok`
        holds for it, else None."""
        end = time.monotonic() + DEADLINE_S
        while time.monotonic() < end:
            time.sleep(PACE_S)
            path = self.take(name)
            if ok(path):
                self.rested(name, part)
                return path if ok(path) else None
        return None

    def changed(self, prev, name, part=None):
        """Waits for the part to differ from the picture PREV (see `until`)."""
        return self.until(name, lambda p: not self.alike(prev, p, part), part)

    def back(self, prev, name, part):
        """Waits for the part to look as in the picture PREV again."""
        return self.until(name, lambda p: self.alike(prev, p, part), part)

    def shown(self, name, part=PAGE):
        """Waits for a page in the part (mostly white) and then for the whole
        window to rest, so that no check or typesetting is still turning its
        spinner (SHOWN_DEADLINE_S at most), and keeps the last picture as
        NAME. Its path, or None when the document was not shown in time."""
        page = lambda p: self.white(p, part) > 0.5
        end = time.monotonic() + SHOWN_DEADLINE_S
        while time.monotonic() < end:
            path = self.take(name)
            if page(path) and self.rested(name) and page(path):
                return path
            time.sleep(PACE_S)
        return None


def main(args):
    if len(args) != 3 or args[0] != "shown" or not args[2].endswith(".png"):
        raise SystemExit("usage: gui_test_lib.py shown WID PICTURE")
    wid, picture = args[1], args[2]
    pictures = Pictures(os.path.dirname(picture) or ".", wid)
    try:
        if not pictures.shown(os.path.basename(picture)[:-len(".png")]):
            raise SystemExit(f"the window showed no page at rest within {SHOWN_DEADLINE_S} s"
                             f" (last picture: {picture})")
    finally:
        pictures.close()


if __name__ == "__main__":
    main(sys.argv[1:])
