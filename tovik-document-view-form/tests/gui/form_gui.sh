#!/usr/bin/env bash
# The form view in the real program under Xvfb, light and dark. In the
# default layout the form has a column of about 430 px beside the pages: its
# "Field" button opens the picker there, and the lines' table scrolls sideways
# to its rightmost inputs, which take typed values. Then the sidebar lists
# the form's sections and scrolls the form to the buyer; a new buyer name
# typed into its input through the X server is committed after the typing
# pauses, runs as set_field in the tab's log, and Ctrl-S writes a file that
# differs from the one saved before only in that value. Pictures of every
# section and of the log go to OUT.
# Usage: form_gui.sh PROGRAM SAMPLE OUT
set -euo pipefail
program="$1" sample="$2" out="$3"
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$out"

source "$here/../../../cmake/gui_test_lib.sh"

for mode in light dark; do
  work="$(mktemp -d)"
  export HOME="$work" TOVIK_APPEARANCE="$mode"
  cp "$sample" "$work/invoice.xml"
  chmod u+w "$work/invoice.xml"
  launch "$program" "$work/invoice.xml"
  sleep 3  # the file is read and checked in the background
  xdotool windowfocus --sync "$wid"

  # The default layout: the form in a narrow column at the window's right.
  # Its "Field" button at the column's right edge opens the section's picker.
  shot narrow 0.5
  xdotool mousemove 1050 165 click 1
  shot narrow-picker 0.6
  differs "$out/narrow-$mode.png" "$out/narrow-picker-$mode.png" ||
    { echo "the Field button did not open its picker"; exit 1; }
  xdotool mousemove 1050 165 click 1
  sleep 0.5

  # The lines' section through the navigator; the table wider than the
  # column scrolls sideways under the wheel to its right end.
  for _ in $(seq 1 10); do
    xdotool mousemove 1074 107 click 1
    sleep 0.4
  done
  xdotool mousemove 850 292
  shot narrow-lines 0.5
  for _ in $(seq 1 8); do xdotool click 7; sleep 0.05; done
  shot narrow-lines-right 0.5
  differs "$out/narrow-lines-$mode.png" "$out/narrow-lines-right-$mode.png" ||
    { echo "the lines' table did not scroll sideways"; exit 1; }

  # The first line's rightmost input, its net amount, takes typed text; the
  # amount is worked out from the line, so the tab refuses it and the file
  # keeps it. The VAT rate beside it is written.
  xdotool mousemove 958 265 click 1
  sleep 0.3
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 40 "21.50"
  shot narrow-typed 1
  shot narrow-refused 0.5  # the reason, whole, under the form's head row
  differs "$out/narrow-lines-right-$mode.png" "$out/narrow-typed-$mode.png" ||
    { echo "the net amount took no text"; exit 1; }
  # The refusal's line under the head row moves the table down by a line.
  xdotool mousemove 886 283 click 1
  sleep 0.3
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 40 "21"
  sleep 1
  xdotool key --clearmodifiers ctrl+s
  first_line() {  # the first line's element $1 in the saved file
    awk -v name="$1" '/<cac:InvoiceLine>/ { line = 1 }
                      line && index($0, "<cbc:" name) { print; exit }' "$work/invoice.xml"
  }
  for _ in $(seq 1 50); do
    grep -q '>21</cbc:Percent>' <<<"$(first_line Percent)" && break
    sleep 0.1
  done
  grep -q '>21</cbc:Percent>' <<<"$(first_line Percent)" ||
    { echo "the first line's VAT rate was not written: $(first_line Percent)"; exit 1; }
  grep -q '>19.90</cbc:LineExtensionAmount>' <<<"$(first_line LineExtensionAmount)" ||
    { echo "the refused net amount was written: $(first_line LineExtensionAmount)"; exit 1; }
  shot narrow-saved 0.2
  # What follows compares with the file as it stands now.
  cp "$work/invoice.xml" "$work/before.xml"

  # The form alone in the columns (the typeset view off), its sections listed
  # in the sidebar, and the buyer's section brought to the top.
  xdotool mousemove 54 500 click 1
  sleep 0.5
  xdotool mousemove 233 440 click 1
  sleep 0.5
  xdotool mousemove 40 530 click 1
  shot buyer 1

  # A new buyer name, typed; the commit follows 200 ms after the last key.
  xdotool mousemove 420 240 click 1
  sleep 0.3
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 40 "Acme Trading"
  shot typed 1
  xdotool key --clearmodifiers ctrl+s
  for _ in $(seq 1 50); do
    grep -q 'Acme Trading' "$work/invoice.xml" && break
    sleep 0.1
  done
  changes="$(diff "$work/before.xml" "$work/invoice.xml" || true)"
  removed="$(grep -c '^<' <<<"$changes" || true)"
  added="$(grep -c '^>' <<<"$changes" || true)"
  if [ "$removed" != 1 ] || [ "$added" != 1 ] ||
     ! grep -q '^> *<cbc:RegistrationName>Acme Trading</cbc:RegistrationName>$' <<<"$changes" ||
     ! grep -q '^< *<cbc:RegistrationName>ODIN 59</cbc:RegistrationName>$' <<<"$changes"; then
    echo "the saved file differs in more than the buyer name:"; echo "$changes"; exit 1
  fi

  # The tab's log shows the command the form had run.
  shot before-log 0.2
  xdotool mousemove 381 532 click 1
  changed=0
  for _ in $(seq 1 20); do
    sleep 0.25
    import -window "$wid" "$out/log-$mode.png"
    if differs "$out/before-log-$mode.png" "$out/log-$mode.png"; then changed=1; break; fi
  done
  [ "$changed" = 1 ] || { echo "the log was not drawn"; exit 1; }
  sleep 0.5
  import -window "$wid" "$out/log-$mode.png"
  rm -f "$out/before-log-$mode.png"

  # Every section, stepped through with the form's own navigator, the dock
  # put away.
  xdotool key --clearmodifiers ctrl+j
  xdotool mousemove 40 470 click 1
  shot section-00 1
  for i in $(seq 1 10); do
    xdotool mousemove 1074 75 click 1
    shot "section-$(printf %02d "$i")" 0.8
  done
  kill "$pid"; wait "$pid" 2>/dev/null || true
  trap - EXIT
  rm -rf "$work"
  echo "$mode: the typed buyer name was committed, logged and saved alone"
done
