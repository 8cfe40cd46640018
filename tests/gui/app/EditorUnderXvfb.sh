#!/usr/bin/env bash
# The real program under Xvfb, driven with xdotool: a double-click on a
# sequence in the arrange view opens the editor on it; Alt and a click on
# empty space create a note ("UNDO: Create Note" in the title), Ctrl+Z takes
# it back; deleting the sequence in the main window closes the editor; the
# program then quits. With TRELVO_SCREENSHOTS=FOLDER the windows are saved
# there as PNGs.
#   EditorUnderXvfb.sh TRELVO TRELVO-CLI
set -euo pipefail
trelvo=$1
cli=$2
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
export TRELVO_MIDI=internal
# A real display: whatever platform the caller chose for its own tests.
unset QT_QPA_PLATFORM

# A private program folder: the installed data, and the built-in synth off
# (there is no sound card to report on).
mkdir -p "$work/prog/System"
for entry in "$TRELVO_PROGDIR"/System/*; do ln -s "$entry" "$work/prog/System/"; done
rm -f "$work/prog/System/environment.config" "$work/prog/System/windows.config"
echo "soundfont=" >"$work/prog/System/environment.config"
export TRELVO_PROGDIR=$work/prog

# Four beats of notes on channel 1.
/usr/bin/python3 - "$work/song.mid" <<'PY'
import struct, sys
track = b''
for i in range(4):
    track += b'\x00\x90' + bytes([60 + i, 100]) + b'\x81\x00\x80' + bytes([60 + i, 0])
track += b'\x00\xff\x2f\x00'
open(sys.argv[1], 'wb').write(b'MThd' + struct.pack('>IHHH', 6, 0, 1, 256) + b'MTrk'
                               + struct.pack('>I', len(track)) + track)
PY
"$cli" convert "$work/song.mid" "$work/song.trelvo"

cat >"$work/drive.sh" <<'DRIVE'
set -euo pipefail
work=$1; trelvo=$2
fail() { echo "FAIL: $*" >&2; tail -n 40 "$work/trelvo.log" >&2 || true; exit 1; }
await() {
  for _ in $(seq 150); do
    if id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) && [ -n "$id" ]; then
      echo "$id"; return 0
    fi
    sleep 0.1
  done
  return 1
}
gone() {
  for _ in $(seq 150); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}
titled() {
  for _ in $(seq 100); do
    case "$(xdotool getwindowname "$1")" in *"$2"*) return 0 ;; esac
    sleep 0.1
  done
  return 1
}
shot() {
  [ -n "${TRELVO_SCREENSHOTS:-}" ] || return 0
  mkdir -p "$TRELVO_SCREENSHOTS"
  sleep 0.5
  import -window "$1" "$TRELVO_SCREENSHOTS/$2.png"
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

xdotool windowfocus --sync "$main"
xdotool key ctrl+q
question=$(await '^Message$') || fail "no quit question"
xdotool windowfocus --sync "$question"
xdotool key Return
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "Yes did not end the program"
wait "$pid" || fail "the program ended with status $?"
echo "ok"
DRIVE
xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" bash "$work/drive.sh" "$work" "$trelvo"
