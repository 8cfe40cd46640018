#!/usr/bin/env bash
# The real program under Xvfb, driven with xdotool: the project settings
# (Ctrl+E) and environment settings (Ctrl+U) windows open from their menu
# entries and close with Escape; a click on the info panel's program line
# opens the program choice, which Escape closes; the program then quits.
# With TRELVO_SCREENSHOTS=FOLDER the windows are saved there as PNGs.
#   SettingsWindowsUnderXvfb.sh TRELVO TRELVO-CLI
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
  for _ in $(seq 100); do
    if id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) && [ -n "$id" ]; then
      echo "$id"; return 0
    fi
    sleep 0.1
  done
  return 1
}
gone() {
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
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
# Opens a window with a key of the main window, looks at it, closes it with Escape.
visit() {
  local key=$1 title=$2 name=$3 id
  xdotool windowfocus --sync "$main"
  xdotool key "$key"
  id=$(await "$title") || fail "$key opened no '$title'"
  shot "$id" "$name"
  xdotool windowfocus --sync "$id"
  xdotool key Escape
  gone "$title" || fail "Escape did not close '$title'"
}

"$trelvo" "$work/song.trelvo" >"$work/trelvo.log" 2>&1 &
pid=$!
main=$(await '^Trelvo \[ .*song.trelvo \]$') || fail "no main window"
shot "$main" main
visit ctrl+e '^Project Settings$' project-settings
visit ctrl+u '^Environment Settings$' environment-settings

# The info panel's program line: the track section's third line, 58 pixels
# above the window's bottom edge.
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool windowfocus --sync "$main"
xdotool mousemove --window "$main" 330 $((HEIGHT - 58)) click 1
choice=$(await '^Program Choice') || fail "the program line opened no program choice"
shot "$choice" program-choice
xdotool windowfocus --sync "$choice"
xdotool key Escape
gone '^Program Choice' || fail "Escape did not close the program choice"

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
