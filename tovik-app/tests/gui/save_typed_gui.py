#!/usr/bin/env python3
"""Ctrl-S right after typing, in a real window under Xvfb: the value typed
into the form's BT-1 and the text typed into the XML view are in the file
that Save writes, though neither waited for its view's pause in typing.

Usage: save_typed_gui.py PROGRAM SAMPLE [PICTURES]
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

# Nothing of a run lands in the source tree.
sys.dont_write_bytecode = True
from gui_test_lib import Pictures, xdo, saved_with  # noqa: E402

PROGRAM, SAMPLE = sys.argv[1:3]
PICTURES = sys.argv[3] if len(sys.argv) > 3 else None
DEADLINE_S = 15


def picture(name):
    if PICTURES:
        subprocess.run(["import", "-window", "root", os.path.join(PICTURES, name)])


def main():
    home = tempfile.mkdtemp()
    path = os.path.join(home, "a.xml")
    shutil.copy(SAMPLE, path)
    env = dict(os.environ, HOME=home, QT_QPA_PLATFORM="xcb")
    log = open(os.path.join(home, "program.log"), "w")
    program = subprocess.Popen([PROGRAM, path], env=env, stdout=log, stderr=subprocess.STDOUT)
    failures = []
    pictures = None
    try:
        wid = subprocess.run(["timeout", "30", "xdotool", "search", "--sync", "--name", "^MORVEL$"],
                             capture_output=True, text=True).stdout.split()[0]
        geo = dict(l.split("=") for l in subprocess.run(
            ["xdotool", "getwindowgeometry", "--shell", wid], capture_output=True,
            text=True).stdout.split())
        x, y = int(geo["X"]), int(geo["Y"])
        xdo("windowfocus", "--sync", wid)
        # The read, the first layout: typeset pages beside the form.
        pictures = Pictures(PICTURES or os.path.join(home, "pictures"), wid)
        if not pictures.shown("shown"):
            raise SystemExit("the window did not show the invoice's pages beside the form")
        picture("opened.png")
        # BT-1 of the form: all of it replaced, and Ctrl-S in the same breath.
        xdo("mousemove", str(x + 846), str(y + 260), "click", "1")
        time.sleep(1)
        xdo("key", "--clearmodifiers", "ctrl+a", "type", "--delay", "20", "TYPED-1")
        xdo("key", "--clearmodifiers", "ctrl+s")
        if not saved_with(path, "<cbc:ID>TYPED-1</cbc:ID>"):
            failures.append("the form's typed BT-1 is not in the saved file")
        picture("form_saved.png")
        time.sleep(1)
        # The XML view of the first column: text typed at its end, then Ctrl-S.
        xdo("mousemove", str(x + 365), str(y + 44), "click", "1")
        time.sleep(2)
        xdo("mousemove", str(x + 450), str(y + 300), "click", "1")
        xdo("key", "--clearmodifiers", "ctrl+End")
        time.sleep(1)
        xdo("type", "--delay", "20", "<!--XMLTYPED-->")
        xdo("key", "--clearmodifiers", "ctrl+s")
        if not saved_with(path, "<!--XMLTYPED-->"):
            failures.append("the XML view's typing is not in the saved file")
        picture("xml_saved.png")
    finally:
        program.terminate()
        try:
            program.wait(timeout=20)
        except subprocess.TimeoutExpired:
            program.kill()
        if pictures:
            pictures.close()
        shutil.rmtree(home, ignore_errors=True)
    for f in failures:
        print("FAIL " + f)
    if not failures:
        print("typed values saved from the form and the XML view")
    sys.exit(1 if failures else 0)


main()
