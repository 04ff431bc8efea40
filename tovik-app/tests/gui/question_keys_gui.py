#!/usr/bin/env python3
"""The window's questions answered by keys, and keys typed into a select of
the command composer, in a real window under Xvfb.

The "changed on disk" question (Ctrl-S over a file another program wrote)
opens with the ring on Cancel; typed letters and Return reach nothing
behind it; Escape cancels; asked again, Tab to Overwrite and Return write
this tab's text, without the letters typed at the question. The close
question (Ctrl-W), the quit question (Ctrl-Q) and the wizard's discard
question open with the ring on Cancel and go by Escape; the wizard's
Return keeps the values and Tab then Return throws them away; in each of
the disk, close and quit questions Tab moves the ring. In the
composer of "category and rate", "exempt" typed into the VAT category
select stays in its list (no console list opens) and Return chooses there
(the drafted command stays). Each picture is taken once the effect it
checks has been drawn; they go to PICTURES.

Usage: question_keys_gui.py PROGRAM SAMPLE PICTURES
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


# Where things stand in the default layout of an XML invoice (typeset pages
# beside the form, the history dock below), in window coordinates: BT-1 of
# the form, the card of a question in the middle of the window, the form's
# column, the chip of the drafted command in the composer.
BT1 = (846, 260)
QUESTION = "440x200+330+280"
FORM = "390x380+700+130"
DRAFTED = "330x30+300+565"
WIZARD_NUMBER = (330, 310)


def main():
    home = tempfile.mkdtemp()
    path = os.path.join(home, "a.xml")
    shutil.copy(SAMPLE, path)
    failures = []
    program = Program(PROGRAM, [path], home)
    pictures = Pictures(PICTURES, program.wid)
    click = lambda where: xdo("mousemove", *(str(v) for v in program.at(*where)), "click", "1")
    aside = lambda: xdo("mousemove", *(str(v) for v in program.at(20, 780)))  # over nothing that lights up

    def asks(before, name, what):
        asked = pictures.changed(before, name, QUESTION)
        if not asked:
            failures.append(what + " did not ask")
        return asked

    def ring_moves(asked, name, what):
        if not asked or not pictures.changed(asked, name, QUESTION):
            failures.append("Tab did not move the ring in the " + what)

    def gone(before, name, what):
        if not pictures.back(before, name, QUESTION):
            failures.append(what)

    try:
        aside()
        if not pictures.shown("0-opened"):  # the read, the checks, the first layout
            raise SystemExit("the window did not show the invoice's pages beside the form")

        # --- the disk question
        click(BT1)
        time.sleep(0.5)
        key("ctrl+a")
        xdo("type", "--delay", "20", "MINE-1")
        key("Return")
        time.sleep(1)
        theirs = read(path).replace("<cbc:ID>12115118", "<cbc:ID>THEIRS-1", 1)
        with open(path + ".other", "w", encoding="utf-8") as f:
            f.write(theirs)
        os.replace(path + ".other", path)  # as an editor writes it
        aside()
        before = pictures.rested("1-before-disk-question")
        key("ctrl+s")
        asks(before, "2-disk-question", "Ctrl-S over another program's change")
        xdo("type", "--delay", "20", "zz")
        key("Return")  # Cancel, the default
        gone(before, "3-disk-return", "Return did not answer the disk question with Cancel")
        if read(path) != theirs:
            failures.append("the disk question's Cancel wrote the file")
        key("ctrl+s")
        asked = asks(before, "4-disk-asked-again", "Ctrl-S asked again")
        key("Tab")
        ring_moves(asked, "5-disk-tab-overwrite", "disk question")
        key("Escape")
        gone(before, "6-disk-escape", "Escape did not take the disk question away")
        key("ctrl+s")
        asks(before, "7-disk-asked-once-more", "Ctrl-S asked once more")
        key("Tab")
        key("Return")  # Overwrite
        if not wait_for(lambda: "<cbc:ID>MINE-1</cbc:ID>" in read(path)):
            failures.append("Tab and Return did not overwrite the file")
        if "zz" in read(path):
            failures.append("letters typed at the question went into the file")

        # --- the close and quit questions
        click(BT1)
        time.sleep(0.5)
        key("ctrl+a")
        xdo("type", "--delay", "20", "MINE-2")
        key("Return")
        aside()
        dirty = pictures.rested("8-dirty")
        for name, keys in (("close", "ctrl+w"), ("quit", "ctrl+q")):
            key(keys)
            asked = asks(dirty, "9-" + name + "-question", name)
            key("Tab")
            ring_moves(asked, "10-" + name + "-tab-cancel", name + " question")
            key("Escape")
            gone(dirty, "11-" + name + "-escape",
                 "Escape did not take the " + name + " question away")
        if not program.running():
            failures.append("the quit question's Escape ended the program")

        # --- a select of the composer
        click(BT1)
        time.sleep(0.3)
        key("ctrl+z")
        key("Return")
        aside()
        undone = pictures.rested("12-undone")
        key("ctrl+shift+k")
        composer = pictures.changed(undone, "13-composer")
        if not composer:
            failures.append("Ctrl-Shift-K did not open the composer")
            composer = undone
        xdo("type", "--delay", "30", "category and rate")
        key("Return")
        drafted = pictures.changed(composer, "14-composer-drafted", DRAFTED)
        if not drafted:
            failures.append("the composer did not draft \"category and rate\"")
        else:
            xdo("type", "--delay", "30", "exempt")
            typed = pictures.changed(drafted, "15-composer-exempt-typed")
            if not typed or not pictures.alike(drafted, typed, FORM):
                failures.append("typing into the select opened the console's list")
            key("Return")
            chosen = pictures.changed(typed or drafted, "16-composer-exempt-chosen")
            if not chosen or not pictures.alike(drafted, chosen, DRAFTED):
                failures.append("Return in the select replaced the drafted command")
        key("Escape")
        key("Escape")
        aside()
        closed = pictures.rested("17-composer-closed")

        # --- the wizard's discard question
        key("ctrl+n")
        if not pictures.changed(closed, "18-wizard"):
            failures.append("Ctrl-N did not open the wizard")
        click(WIZARD_NUMBER)
        time.sleep(0.3)
        xdo("type", "--delay", "30", "W-1")
        aside()
        wizard = pictures.rested("19-wizard-typed")
        key("Escape")
        asked = asks(wizard, "20-wizard-discard-question", "closing the wizard with values")
        key("Return")  # Cancel, the default
        gone(wizard, "21-wizard-kept", "Return did not keep the wizard as it was")
        key("Escape")
        asked = asks(wizard, "22-wizard-discard-question", "closing the wizard again")
        key("Tab", "Return")  # Discard
        discarded = asked and pictures.changed(asked, "23-wizard-discarded", QUESTION)
        if asked and (not discarded or pictures.alike(wizard, discarded, QUESTION)):
            failures.append("Tab and Return did not discard the wizard")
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
    print("every question went by keys, and the composer's select kept its keys")


if __name__ == "__main__":
    main()
