#!/usr/bin/env python3
"""A hybrid printed anew and saved twice, in a real window under Xvfb.

BT-1 of a hybrid is changed in the form and saved (the invoice inside the
PDF is replaced; the window says that the pages show the earlier invoice);
"Print anew …" shows the typeset pages and their "Save …" writes the new
print over the same file; BT-1 is changed again and saved. The second save
asks nothing (this program wrote the file) and builds on the new print:
its pages show the first change (pdftotext), its attachment holds the
second (pdfdetach), and the file begins with the print as it was saved.

Usage: hybrid_print_gui.py PROGRAM MAKE_HYBRID SAMPLE [PICTURES]
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

# Nothing of a run lands in the source tree.
sys.dont_write_bytecode = True
from gui_test_lib import Pictures, Program, xdo, wait_for  # noqa: E402

PROGRAM, MAKE_HYBRID, SAMPLE = sys.argv[1:4]
PICTURES = sys.argv[4] if len(sys.argv) > 4 else None
DEADLINE_S = 20

# In window coordinates: the band where the notice over the panes shows (in
# the default layout the panes' heads are there), the typeset pages of the
# print beside its layouts, and the heads of the pages and the form in the
# default layout.
NOTICE = "800x60+270+38"
PRINTED = "400x300+600+160"
HEADS = "836x90+264+34"


def picture(name):
    if PICTURES:
        subprocess.run(["import", "-window", "root", os.path.join(PICTURES, name)])


def windows(program):
    """The program's windows in view (its main window and any dialog)."""
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(program.p.pid)],
                         capture_output=True, text=True).stdout
    return set(out.split())


def new_window(program, known):
    """Waits for a window of the program not among `known`; the windows then."""
    wait_for(lambda: bool(windows(program) - known), DEADLINE_S)
    return windows(program)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def attached(path, home):
    out = os.path.join(home, "attached.xml")
    if os.path.exists(out):
        os.remove(out)
    subprocess.run(["pdfdetach", "-save", "1", "-o", out, path], check=True,
                   capture_output=True)
    return read(out).decode("utf-8")


def page_text(path):
    return subprocess.run(["pdftotext", "-f", "1", "-l", "1", path, "-"], check=True,
                          capture_output=True, text=True).stdout


def main():
    home = tempfile.mkdtemp()
    path = os.path.join(home, "invoice.pdf")
    subprocess.run([MAKE_HYBRID, path, SAMPLE], check=True)
    program = Program(PROGRAM, [path], home)
    pictures = Pictures(PICTURES or os.path.join(home, "pictures"), program.wid)
    failures = []
    try:
        at = lambda dx, dy: tuple(str(v) for v in program.at(dx, dy))
        # The read, the checks, the first layout: pages beside the form.
        opened = pictures.shown("0-opened")
        if not opened:
            raise SystemExit("the window did not show the hybrid's pages beside the form")

        # BT-1 in the form, then Ctrl-S: the invoice inside the PDF is replaced.
        first = read(path)
        xdo("mousemove", *at(846, 260), "click", "1")
        time.sleep(0.5)
        xdo("key", "--clearmodifiers", "ctrl+a", "type", "--delay", "20", "FIRST-1")
        xdo("key", "--clearmodifiers", "Return", "ctrl+s")
        if not wait_for(lambda: read(path) != first and "FIRST-1" in attached(path, home),
                        DEADLINE_S):
            failures.append("the first save did not replace the invoice")
        if not pictures.changed(opened, "1-notice", NOTICE):
            failures.append("the window did not say that the pages show the earlier invoice")
        picture("1-pages-behind.png")

        # "Print anew …" over the notice, then the print's "Save …" over the
        # same file (the dialog offers it; Qt asks before replacing it).
        replaced = read(path)
        xdo("mousemove", *at(1026, 58), "click", "1")
        if not pictures.shown("2-typeset", PRINTED):
            raise SystemExit("\"Print anew …\" showed no typeset pages")
        picture("2-printed-anew.png")
        before = windows(program)
        xdo("mousemove", *at(600, 500), "click", "1")
        with_dialog = new_window(program, before)  # the file dialog
        picture("3-save-dialog.png")
        xdo("key", "Return")
        new_window(program, with_dialog)  # Qt's question before replacing the file
        xdo("key", "alt+y")
        if not wait_for(lambda: read(path) != replaced and read(path).startswith(b"%PDF-"),
                        DEADLINE_S):
            failures.append("the print was not saved over the file")
        time.sleep(1)
        printed = read(path)
        if "FIRST-1" not in page_text(path):
            failures.append("the new print's pages do not show FIRST-1")

        # BT-1 again and Ctrl-S: no question, and the print stays the file's start.
        xdo("key", "--clearmodifiers", "ctrl+2")
        if not pictures.back(opened, "4-form", HEADS):
            failures.append("Ctrl-2 did not bring back the pages beside the form")
        picture("4-form-again.png")
        xdo("mousemove", *at(846, 260), "click", "1")
        time.sleep(0.5)
        xdo("key", "--clearmodifiers", "ctrl+a", "type", "--delay", "20", "SECOND-2")
        xdo("key", "--clearmodifiers", "Return", "ctrl+s")
        if not wait_for(lambda: read(path) != printed, DEADLINE_S):
            failures.append("the second save wrote nothing (a question asked?)")
        picture("5-saved-again.png")
        saved = read(path)
        if not saved.startswith(printed):
            failures.append("the second save did not build on the new print")
        if "SECOND-2" not in attached(path, home):
            failures.append("the attachment does not hold the second change")
        if "FIRST-1" not in page_text(path):
            failures.append("the saved file's pages are not the new print")
        if not program.running():
            failures.append("the program ended")
    finally:
        program.stop()
        pictures.close()
        shutil.rmtree(home, ignore_errors=True)
    for f in failures:
        print(f)
    if failures:
        sys.exit(1)
    print("the hybrid was printed anew and saved twice; the file holds the new print")


if __name__ == "__main__":
    main()
