#!/usr/bin/env python3
"""A date typed into the form's issue date (BT-2) and left by Tab, in a real
window under Xvfb: the field shows the typed date, and Ctrl-S writes it into
the file. Typed again and not left, Ctrl-W asks before closing the tab and
Ctrl-Q before quitting. Each picture is taken once the effect it checks has
been drawn; they go to PICTURES (date_after_tab.png: the field after Tab).

Usage: date_field_gui.py PROGRAM SAMPLE PICTURES
"""
import os
import shutil
import sys
import tempfile
import time

# Nothing of a run lands in the source tree.
sys.dont_write_bytecode = True
from gui_test_lib import Pictures, Program, xdo, key, read_text as read, wait_for  # noqa: E402

PROGRAM, SAMPLE, PICTURES = sys.argv[1:4]
DEADLINE_S = 15
# The card of a question in the middle of the window, in window coordinates.
QUESTION = "440x200+330+280"
# From the start of the tab: the split gap, All fields, the section arrow,
# + Field, BT-1, BT-3, BT-2.
TABS_TO_ISSUE_DATE = 7


def main():
    home = tempfile.mkdtemp()
    path = os.path.join(home, "a.xml")
    shutil.copy(SAMPLE, path)
    before_all = read(path)
    failures = []
    program = Program(PROGRAM, [path], home)
    pictures = Pictures(PICTURES, program.wid)
    aside = lambda: xdo("mousemove", *(str(v) for v in program.at(20, 780)))
    try:
        aside()
        if not pictures.shown("date_opened"):
            raise SystemExit("the window did not show the invoice's pages beside the form")
        for _ in range(TABS_TO_ISSUE_DATE):
            key("Tab")
        at_rest = pictures.rested("date_on_field")
        xdo("type", "--delay", "40", "12.01.2015")
        typed = pictures.changed(at_rest, "date_typed")
        if not typed:
            failures.append("typing into BT-2 showed nothing")
        key("Tab")
        if not pictures.changed(typed, "date_after_tab"):
            failures.append("Tab did not close the typed date's calendar")
        time.sleep(0.5)
        if read(path) != before_all:
            failures.append("the file was written before Ctrl-S")
        key("ctrl+s")
        if not wait_for(lambda: "<cbc:IssueDate>2015-01-12</cbc:IssueDate>" in read(path)):
            failures.append("Ctrl-S did not write the date typed into BT-2 and left by Tab")
        # Typed again and not left: closing and quitting ask.
        key("shift+Tab")
        aside()
        at_rest = pictures.rested("date_on_field_again")
        xdo("type", "--delay", "40", "13.01.2015")
        typed = pictures.changed(at_rest, "date_typed_again")
        if not typed:
            failures.append("typing into BT-2 again showed nothing")
            typed = at_rest
        for keys, name in (("ctrl+w", "ctrl_w"), ("ctrl+q", "ctrl_q")):
            key(keys)
            # A program that quits without asking leaves no window to picture.
            if wait_for(lambda: not program.running(), 2):
                failures.append(keys + " after a date typed ended the program without asking")
                break
            asked = pictures.changed(typed, "date_" + name + "_asks", QUESTION)
            if not asked:
                failures.append(keys + " after a date typed did not ask")
            key("Escape")
            # The question goes; the calendar went as its date was taken.
            if asked and not pictures.changed(asked, "date_" + name + "_kept", QUESTION):
                failures.append("Escape did not answer the question of " + keys)
            typed = pictures.rested("date_after_" + name)
        if "<cbc:IssueDate>2015-01-13</cbc:IssueDate>" in read(path):
            failures.append("closing or quitting wrote the file")
    finally:
        program.stop()
        pictures.close()
        shutil.rmtree(home, ignore_errors=True)
    for f in failures:
        print("FAIL " + f)
    if not failures:
        print("a date typed into BT-2 is taken by Tab, saved by Ctrl-S, asked about on close")
    sys.exit(1 if failures else 0)


main()
