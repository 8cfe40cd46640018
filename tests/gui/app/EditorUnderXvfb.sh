#!/usr/bin/env bash
# The real program under Xvfb, driven with xdotool: a double-click on a
# sequence in the arrange view opens the editor on it; Alt and a click on
# empty space create a note ("UNDO: Create Note" in the title), Ctrl+Z takes
# it back; deleting the sequence in the main window closes the editor; the
# program then quits. With TRELVO_SCREENSHOTS=FOLDER the windows are saved
# there as PNGs.
#   EditorUnderXvfb.sh TRELVO TRELVO-CLI
set -euo pipefail
trelvo=$1 cli=$2
source "$(cd "$(dirname "$0")" && pwd)/xvfb-lib.sh"
prepare_run
# A real display: whatever platform the caller chose for its own tests.
unset QT_QPA_PLATFORM

four_beat_project "$cli"

cat >"$work/drive.sh" <<'DRIVE'
set -euo pipefail
work=$1; trelvo=$2
source "$XVFB_LIB"
titled() {
  for _ in $(seq 100); do
    case "$(xdotool getwindowname "$1")" in *"$2"*) return 0 ;; esac
    sleep 0.1
  done
  return 1
}

"$trelvo" "$work/song.trelvo" >"$work/trelvo.log" 2>&1 &
pid=$!
main=$(await '^Trelvo \[ .*song.trelvo \]$') || fail "no main window"
xdotool windowfocus --sync "$main"
sleep 0.5
# The sequence starts at the name column's edge (x 162) in track 0's row,
# 76 pixels below the menu strip.
xdotool mousemove --window "$main" 172 112 click --repeat 2 --delay 60 1
editor=$(await '^Editor \[') || fail "the double-click opened no editor"
titled "$editor" 'UNDO: --, REDO: --' || fail "a fresh editor shows $(xdotool getwindowname "$editor")"
shot "$editor" editor-opened
xdotool windowfocus --sync "$editor"
xdotool mousemove --window "$editor" 400 200
xdotool keydown alt mousedown 1
sleep 0.2
xdotool mouseup 1 keyup alt
titled "$editor" 'UNDO: Create Note, REDO: --' || fail "no note created: $(xdotool getwindowname "$editor")"
shot "$editor" editor-note
xdotool key ctrl+z
titled "$editor" 'UNDO: --, REDO: Create Note' || fail "Ctrl+Z did not undo: $(xdotool getwindowname "$editor")"

xdotool windowfocus --sync "$main"
xdotool key Delete
gone '^Editor \[' || fail "deleting its sequence left the editor open"

quit_with_yes "$main" "$pid"
echo "ok"
DRIVE
run_on_display "$work/drive.sh" "$work" "$trelvo"
