#!/usr/bin/env python3
"""The window's questions answered by keys, and keys typed into a select of
the command composer, in a real window under Xvfb.

The "changed on disk" question (Ctrl-S over a file another program wrote)
opens with the ring on Cancel; typed letters and Return reach nothing
behind it; Escape cancels; asked again, Tab to Overwrite and Return write
this tab's text, without the letters typed at the question. The close
question (Ctrl-W), the quit question (Ctrl-Q) and the wizard's discard
question open with the ring on Discard and go by Escape and Return. In the
composer of "category and rate", "exempt" typed into the VAT category
select stays in its list (no console list opens) and Return chooses there
(the drafted command stays). Pictures of each question go to PICTURES.

Usage: question_keys_gui.py PROGRAM SAMPLE PICTURES
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

# Nothing of a run lands in the source tree.
sys.dont_write_bytecode = True
from gui_test_lib import Program  # noqa: E402

PROGRAM, SAMPLE, PICTURES = sys.argv[1:4]
DEADLINE_S = 15


def xdo(*args):
    subprocess.run(["xdotool", *args], check=True)


def key(*keys):
    xdo("key", "--clearmodifiers", *keys)


def shot(name, wait=0.8):
    time.sleep(wait)
    path = os.path.join(PICTURES, name + ".png")
    subprocess.run(["import", "-window", "root", path], check=True)
    return path


def crop(path, geometry, name):
    out = os.path.join(PICTURES, "part-" + name + ".png")
    subprocess.run(["convert", path, "-crop", geometry, "+repage", out], check=True)
    return out


def alike(a, b, geometry):
    """Whether two pictures agree in the part GEOMETRY (WxH+X+Y)."""
    pa, pb = crop(a, geometry, "a"), crop(b, geometry, "b")
    diff = subprocess.run(["compare", "-metric", "AE", pa, pb, "null:"], capture_output=True,
                          text=True).stderr.split()
    return bool(diff) and diff[0] == "0"


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def wait_for(test):
    end = time.monotonic() + DEADLINE_S
    while time.monotonic() < end:
        if test():
            return True
        time.sleep(0.25)
    return False


# Where things stand in the default layout of an XML invoice (typeset pages
# beside the form, the history dock below): BT-1 of the form, the card of a
# question in the middle of the window, the form's column, the chip of the
# drafted command in the composer.
BT1 = ("846", "260")
QUESTION = "440x200+330+280"
FORM = "390x380+700+130"
DRAFTED = "330x30+300+565"
WIZARD_NUMBER = ("330", "310")


def main():
    os.makedirs(PICTURES, exist_ok=True)
    home = tempfile.mkdtemp()
    path = os.path.join(home, "a.xml")
    shutil.copy(SAMPLE, path)
    program = Program(PROGRAM, [path], home)
    failures = []
    try:
        time.sleep(8)
        xdo("mousemove", "20", "780")  # over nothing that lights up
        quiet = shot("0-opened")

        # --- the disk question
        xdo("mousemove", *BT1, "click", "1")
        time.sleep(0.5)
        key("ctrl+a")
        xdo("type", "--delay", "20", "MINE-1")
        key("Return")
        time.sleep(1)
        theirs = read(path).replace("<cbc:ID>12115118", "<cbc:ID>THEIRS-1", 1)
        with open(path + ".other", "w", encoding="utf-8") as f:
            f.write(theirs)
        os.replace(path + ".other", path)  # as an editor writes it
        xdo("mousemove", "20", "780")
        before = shot("1-before-disk-question")
        key("ctrl+s")
        asked = shot("2-disk-question", 1.5)
        if alike(before, asked, QUESTION):
            failures.append("Ctrl-S over another program's change did not ask")
        xdo("type", "--delay", "20", "zz")
        key("Return")  # Cancel, the default
        after_return = shot("3-disk-return")
        if not alike(before, after_return, QUESTION):
            failures.append("Return did not answer the disk question with Cancel")
        if read(path) != theirs:
            failures.append("the disk question's Cancel wrote the file")
        key("ctrl+s")
        shot("4-disk-asked-again", 1.5)
        key("Tab")
        shot("5-disk-tab-overwrite")
        key("Escape")
        if not alike(before, shot("6-disk-escape"), QUESTION):
            failures.append("Escape did not take the disk question away")
        key("ctrl+s")
        time.sleep(1.5)
        key("Tab")
        key("Return")  # Overwrite
        if not wait_for(lambda: "<cbc:ID>MINE-1</cbc:ID>" in read(path)):
            failures.append("Tab and Return did not overwrite the file")
        if "zz" in read(path):
            failures.append("letters typed at the question went into the file")

        # --- the close and quit questions
        xdo("mousemove", *BT1, "click", "1")
        time.sleep(0.5)
        key("ctrl+a")
        xdo("type", "--delay", "20", "MINE-2")
        key("Return")
        xdo("mousemove", "20", "780")
        dirty = shot("7-dirty")
        for name, keys in (("close", "ctrl+w"), ("quit", "ctrl+q")):
            key(keys)
            asked = shot("8-" + name + "-question", 1.5)
            if alike(dirty, asked, QUESTION):
                failures.append(name + " did not ask")
            key("Tab")
            shot("9-" + name + "-tab-cancel")
            key("Escape")
            if not alike(dirty, shot("10-" + name + "-escape"), QUESTION):
                failures.append("Escape did not take the " + name + " question away")
        if not program.running():
            failures.append("the quit question's Escape ended the program")

        # --- a select of the composer
        xdo("mousemove", *BT1, "click", "1")
        time.sleep(0.3)
        key("ctrl+z")
        key("Return")
        xdo("mousemove", "20", "780")
        key("ctrl+shift+k")
        time.sleep(1)
        xdo("type", "--delay", "30", "category and rate")
        key("Return")
        drafted = shot("11-composer-drafted", 1.5)
        xdo("type", "--delay", "30", "exempt")
        typed = shot("12-composer-exempt-typed")
        if not alike(drafted, typed, FORM):
            failures.append("typing into the select opened the console's list")
        key("Return")
        chosen = shot("13-composer-exempt-chosen")
        if not alike(drafted, chosen, DRAFTED):
            failures.append("Return in the select replaced the drafted command")
        key("Escape")
        key("Escape")

        # --- the wizard's discard question
        key("ctrl+n")
        time.sleep(1.5)
        xdo("mousemove", *WIZARD_NUMBER, "click", "1")
        time.sleep(0.3)
        xdo("type", "--delay", "30", "W-1")
        xdo("mousemove", "20", "780")
        wizard = shot("14-wizard-typed")
        key("Escape")
        asked = shot("15-wizard-discard-question", 1.5)
        if alike(wizard, asked, QUESTION):
            failures.append("closing the wizard with values did not ask")
        key("Return")  # Discard, the default
        if alike(asked, shot("16-wizard-discarded", 1.5), QUESTION):
            failures.append("Return did not discard the wizard")
        if not program.running():
            failures.append("the program ended")
    finally:
        program.stop()
        shutil.rmtree(home, ignore_errors=True)
        for f in os.listdir(PICTURES):
            if f.startswith("part-"):
                os.remove(os.path.join(PICTURES, f))
    for f in failures:
        print(f)
    if failures:
        sys.exit(1)
    print("every question went by keys, and the composer's select kept its keys")


if __name__ == "__main__":
    main()
