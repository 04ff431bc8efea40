#!/usr/bin/env python3
"""A hostile file opened beside an unsaved edit, in a real window under Xvfb
and under a cap on the program's memory: the sample invoice is opened and its
BT-1 changed without saving; then a hybrid invoice whose page shows every
code of 2,000 fonts in every rendering mode (four million distinct glyphs
from some 300 KB) is opened in a second tab with Ctrl-O. The window lives
through its checks, the first tab still holds the change, and Ctrl-S there
writes it.

Usage: hostile_tab_gui.py PROGRAM SAMPLE [PICTURES]
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zlib

# Nothing of a run lands in the source tree.
sys.dont_write_bytecode = True
from gui_test_lib import (PACE_S, PAGE, SHOWN_DEADLINE_S, Pictures, Program,  # noqa: E402
                          saved_with, xdo)

PROGRAM, SAMPLE = sys.argv[1:3]
PICTURES = sys.argv[3] if len(sys.argv) > 3 else None
# The cap on the program's address space.
CAP_BYTES = 2 << 30
DEADLINE_S = 20
FONTS, MODES, CODES = 2000, 8, 256


def pdf_of(objects):
    """A PDF of the objects (numbered from 1, object 1 the catalog)."""
    out = b"%PDF-1.7\n%\xe2\xe3\xcf\xd3\n"
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, xref)
    return out


def stream(dictionary, data):
    return b"<< %s /Length %d >>\nstream\n" % (dictionary, len(data)) + data + b"\nendstream"


def glyph_hybrid(xml):
    """One page showing each code of each font in each rendering mode, with
    the invoice attached as factur-x.xml."""
    shown = b"<" + b"".join(b"%02X" % c for c in range(CODES)) + b">"
    content = b"BT\n" + b"".join(b"/F%d 1 Tf %d Tr %s Tj\n" % (f, m, shown)
                                 for f in range(FONTS) for m in range(MODES)) + b"ET\n"
    fonts = b" ".join(b"/F%d %d 0 R" % (f, 5 + f) for f in range(FONTS))
    filespec = 5 + FONTS
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names "
        b"[(factur-x.xml) %d 0 R] >> >> >>" % filespec,
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        b"/Resources << /Font << " + fonts + b" >> >> >>",
        stream(b"/Filter /FlateDecode", zlib.compress(content, 9)),
    ]
    objects += [b"<< /Type /Font /Subtype /Type1 /BaseFont /Flood%d >>" % f for f in range(FONTS)]
    objects += [
        b"<< /Type /Filespec /F (factur-x.xml) /UF (factur-x.xml) /EF << /F %d 0 R >> >>"
        % (filespec + 1),
        stream(b"/Type /EmbeddedFile", xml),
    ]
    return pdf_of(objects)


def dialog():
    """The open dialog's window, once it is shown; None when it is not."""
    out = subprocess.run(["timeout", str(DEADLINE_S), "xdotool", "search", "--sync", "--onlyvisible",
                          "--name", "Open|Öffnen"], capture_output=True, text=True).stdout.split()
    return out[0] if out else None


def window_lives(program):
    """Whether the program runs and its main window is still there."""
    return program.running() and subprocess.run(
        ["xdotool", "getwindowname", program.wid], capture_output=True).returncode == 0


def shown_at_rest(program, pictures, name):
    """Waits for the window to show a page and come to rest, as
    Pictures.shown does, but gives up at once when the window goes (a
    picture of a window that vanishes can wait for ever). The picture's path,
    or None."""
    path = pictures.path(name)
    before = os.path.join(pictures.scratch, "before.png")
    end = time.monotonic() + SHOWN_DEADLINE_S
    while time.monotonic() < end:
        if not window_lives(program):
            return None
        if subprocess.run(["timeout", "10", "import", "-window", program.wid, path]).returncode:
            continue
        if (pictures.white(path, PAGE) > 0.5 and os.path.exists(before)
                and pictures.alike(before, path)):
            return path
        shutil.copy(path, before)
        time.sleep(PACE_S)
    return None


def main():
    home = tempfile.mkdtemp()
    path = os.path.join(home, "a.xml")
    shutil.copy(SAMPLE, path)
    with open(SAMPLE, "rb") as f:
        hostile = os.path.join(home, "glyphs.pdf")
        with open(hostile, "wb") as out:
            out.write(glyph_hybrid(f.read()))
    failures = []
    pictures = None
    program = Program("prlimit", [f"--as={CAP_BYTES}", PROGRAM, path], home)
    try:
        pictures = Pictures(PICTURES or os.path.join(home, "pictures"), program.wid)
        if not pictures.shown("1-shown"):
            raise SystemExit("the window did not show the invoice's pages beside the form")
        # BT-1 of the form, changed and not saved.
        xdo("mousemove", *map(str, program.at(846, 260)), "click", "1")
        time.sleep(1)
        xdo("key", "--clearmodifiers", "ctrl+a", "type", "--delay", "20", "EDITED-1")
        time.sleep(1)
        # The hostile hybrid, opened in a second tab through the open dialog.
        xdo("key", "--clearmodifiers", "ctrl+o")
        wid = dialog()
        if not wid:
            raise SystemExit("no open dialog")
        xdo("windowfocus", "--sync", wid)
        xdo("type", "--delay", "10", hostile)
        xdo("key", "Return")
        # Its reading and checks run; the window must live through them and
        # come to rest with the new tab's page shown.
        opened = shown_at_rest(program, pictures, "2-hostile-open")
        if not window_lives(program):
            raise SystemExit("the window ended while the hostile file was checked")
        if not opened:
            failures.append("the hostile file's tab did not come to rest with its page")
        # Back to the first tab: the change is there, and Ctrl-S writes it.
        xdo("windowfocus", program.wid)
        xdo("key", "--clearmodifiers", "ctrl+shift+Tab")
        time.sleep(1)
        xdo("key", "--clearmodifiers", "ctrl+s")
        if not saved_with(path, "<cbc:ID>EDITED-1</cbc:ID>", DEADLINE_S):
            failures.append("the first tab's change is not in the saved file")
        if not window_lives(program):
            failures.append("the window ended")
        else:
            pictures.take("3-saved")
    finally:
        program.stop()
        if pictures:
            pictures.close()
        shutil.rmtree(home, ignore_errors=True)
    for f in failures:
        print("FAIL " + f)
    if not failures:
        print("the window lived through the hostile file; the other tab's change was saved")
    sys.exit(1 if failures else 0)


main()
