#!/usr/bin/env bash
# The real program under Xvfb, killed while a change is unsaved: after the
# autosave interval a recovery copy is in the state folder; killed with
# SIGKILL and started again, the program asks Restore|Discard, Restore brings
# the change back with the song's path (Ctrl+S writes it there); a second
# kill answered with Discard loses the change and the copy.
#   AutosaveUnderXvfb.sh TRELVO TRELVO-CLI
set -euo pipefail
trelvo=$1 cli=$2
source "$(cd "$(dirname "$0")" && pwd)/xvfb-lib.sh"
prepare_run
# A killed program leaves no leak report worth reading.
export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"
export XDG_STATE_HOME=$work/state XDG_CONFIG_HOME=$work/config
export TRELVO_MIDI=internal
# Copies every 5 s.
private_progdir autosave_interval=5

/usr/bin/python3 - "$work/song.mid" <<'PY'
import struct, sys
# Format 1: a conductor chunk and one track of one note.
chunks = [b'\x00\xff\x2f\x00', b'\x00\x90\x3c\x64\x83\x00\x80\x3c\x00\x00\xff\x2f\x00']
data = b'MThd' + struct.pack('>IHHH', 6, 1, len(chunks), 256)
for chunk in chunks:
    data += b'MTrk' + struct.pack('>I', len(chunk)) + chunk
open(sys.argv[1], 'wb').write(data)
PY
"$cli" convert "$work/song.mid" "$work/work.trelvo"

cat >"$work/drive.sh" <<'DRIVE'
set -euo pipefail
work=$1; trelvo=$2; cli=$3
# The program starts three times, and a copy comes only after its interval.
wait_tries=600
source "$XVFB_LIB"
tracks() { "$cli" dump "$1" | /usr/bin/python3 -c 'import json,sys; print(json.load(sys.stdin)["track_count"])'; }
copies() { find "$XDG_STATE_HOME/trelvo" -name '*.trelvo' 2>/dev/null | wc -l; }
# Starts the program and waits for its main window; the id is in $main.
start() {
  "$trelvo" "$work/work.trelvo" >>"$work/trelvo.log" 2>&1 &
  pid=$!
  main=$(await '^Trelvo \[ .*work.trelvo \]$') || fail "no main window"
}
# Ctrl+H adds a track; then waits until a copy holds it, or fails.
change_and_wait_for_copy() {
  xdotool windowfocus --sync "$main"
  xdotool key ctrl+h
  for _ in $(seq 600); do [ "$(copies)" = 1 ] && return 0; sleep 0.1; done
  fail "no recovery copy after the interval"
}
kill_hard() {
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null || true
}
answer() {
  question=$(await '^Message$') || fail "no question: $1"
  xdotool windowfocus --sync "$question"
  xdotool key "$2"
}

[ "$(tracks "$work/work.trelvo")" = 1 ] || fail "the song should start with one track"
start
[ "$(copies)" = 0 ] || fail "a copy of a song without changes"
change_and_wait_for_copy
kill_hard

start_with_question() {
  "$trelvo" "$work/work.trelvo" >>"$work/trelvo.log" 2>&1 &
  pid=$!
  await '^Trelvo \[ .*work.trelvo \]$' >/dev/null || fail "no main window"
}
start_with_question
answer "Restore|Discard" Return   # Restore, the first button
# Restored, the song has unsaved changes: the title marks them.
main=$(await '^Trelvo\* \[ .*work.trelvo \]$') || fail "the restored song has another title"
xdotool windowfocus --sync "$main"
xdotool key ctrl+s
for _ in $(seq 300); do [ "$(tracks "$work/work.trelvo")" = 2 ] && break; sleep 0.1; done
[ "$(tracks "$work/work.trelvo")" = 2 ] || fail "the restored song lacks the change"
for _ in $(seq 300); do [ "$(copies)" = 0 ] && break; sleep 0.1; done
[ "$(copies)" = 0 ] || fail "the save left the copy"

# Once more, answered Discard: the change is gone, and so is the copy.
change_and_wait_for_copy
kill_hard
start_with_question
answer "Restore|Discard" Escape    # Discard, the last button
main=$(await '^Trelvo \[ .*work.trelvo \]$') || fail "no main window after Discard"
[ "$(copies)" = 0 ] || fail "Discard kept the copy"
xdotool windowfocus --sync "$main"
xdotool key ctrl+q
answer "quit" Return
await_exit "$pid" "Yes to the quit question"
[ "$(tracks "$work/work.trelvo")" = 2 ] || fail "the discarded change reached the file"
[ "$(copies)" = 0 ] || fail "a clean quit left a copy"
echo "ok"
DRIVE
run_on_display "$work/drive.sh" "$work" "$trelvo" "$cli"
