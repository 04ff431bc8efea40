"""Helpers of the window test scripts written in Python, imported by them: the
program under test started in its window and ended.
"""
import os
import subprocess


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
