#!/usr/bin/env python3
# Holds the X clipboard with the text of a file until it is ended, as the
# program a user copies from does; prints "ready" once it owns the clipboard.
# Exits 77 (skipped) where Python has no Tk.
# Usage: clipboard_hold.py FILE
import sys

try:
    import tkinter
except ImportError:
    print("skipped: python3 has no tkinter to hold the clipboard", flush=True)
    sys.exit(77)

root = tkinter.Tk()
root.withdraw()
root.clipboard_clear()
with open(sys.argv[1], encoding="utf-8") as f:
    root.clipboard_append(f.read())
root.update()
print("ready", flush=True)
root.mainloop()
