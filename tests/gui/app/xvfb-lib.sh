# What the real-program tests under Xvfb share. A test script sources it to
# prepare its run (a work folder, a private program folder, a song), writes
# the part that drives the program to a script of its own and starts that on
# a display with run_on_display; the driving script sources it again for the
# helpers that talk to the windows (fail, await, gone, shot, quit_with_yes).
#
#   here=$(cd "$(dirname "$0")" && pwd)
#   source "$here/xvfb-lib.sh"

xvfb_lib=${BASH_SOURCE[0]}
export XVFB_LIB=$(cd "$(dirname "$xvfb_lib")" && pwd)/$(basename "$xvfb_lib")

# Waits are generous: sanitizer builds on a loaded machine start slowly. A
# wait that succeeds ends as soon as it can. In tenths of a second.
wait_tries=${wait_tries:-300}

# --- Preparing a run ---------------------------------------------------------

# Every run begins here: the sanitizers set for X (for sanitizer builds:
# what libraries below Qt keep is not ours, and the X keyboard library reads
# a name of known length with strndup, which the strict string check takes
# for an overrun); a fresh folder in $work, removed at exit with whatever
# runs in the background of the run (the process ids in background_pids);
# a private runtime folder for Qt.
background_pids=()
prepare_run() {
  export LSAN_OPTIONS="suppressions=$(dirname "$XVFB_LIB")/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0"
  work=$(mktemp -d)
  trap cleanup_work EXIT
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -m 700 "$XDG_RUNTIME_DIR"
}
cleanup_work() {
  local pid
  for pid in "${background_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}

# A program folder of its own in $work/prog: the installed data of
# $TRELVO_PROGDIR, fresh settings files with the built-in synth off (there is
# no sound card to report on) and the lines given. TRELVO_PROGDIR names it.
private_progdir() {
  mkdir -p "$work/prog/System"
  local entry
  for entry in "$TRELVO_PROGDIR"/System/*; do
    case "${entry##*/}" in environment.config | windows.config) continue ;; esac
    ln -s "$entry" "$work/prog/System/"
  done
  printf '%s\n' "soundfont=" "$@" >"$work/prog/System/environment.config"
  export TRELVO_PROGDIR=$work/prog
}

# A one-track MIDI file of COUNT quarter notes on channel 1 rising from
# middle C (an octave at most), with a tempo of 120 bpm when asked.
#   notes_song FILE COUNT [tempo]
notes_song() {
  /usr/bin/python3 - "$1" "$2" "${3:-}" <<'PY'
import struct, sys
track = b'\x00\xff\x51\x03\x07\xa1\x20' if sys.argv[3] == 'tempo' else b''
for i in range(int(sys.argv[2])):
    track += b'\x00\x90' + bytes([60 + i % 12, 100]) + b'\x81\x00\x80' + bytes([60 + i % 12, 0])
track += b'\x00\xff\x2f\x00'
open(sys.argv[1], 'wb').write(b'MThd' + struct.pack('>IHHH', 6, 0, 1, 256) + b'MTrk'
                               + struct.pack('>I', len(track)) + track)
PY
}

# The usual start: a private program folder on the in-process MIDI router,
# and $work/song.trelvo converted from four beats of notes on channel 1.
#   four_beat_project TRELVO-CLI
four_beat_project() {
  export TRELVO_MIDI=internal
  private_progdir
  notes_song "$work/song.mid" 4
  "$1" convert "$work/song.mid" "$work/song.trelvo"
}

# Runs the driving script on a display of its own.
#   run_on_display SCRIPT ARGS...
run_on_display() {
  xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" bash "$@"
}

# --- Driving the program (inside run_on_display) -----------------------------

# The program's output is in $work/trelvo.log.
fail() {
  echo "FAIL: $*" >&2
  tail -n 40 "$work/trelvo.log" >&2 || true
  exit 1
}

# Waits for a visible window whose name matches the pattern; prints its id.
await() {
  local id
  for _ in $(seq "$wait_tries"); do
    if id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) && [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Waits until no visible window's name matches the pattern.
gone() {
  for _ in $(seq "$wait_tries"); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}

# With TRELVO_SCREENSHOTS=FOLDER, saves the window there as NAME.png.
#   shot WINDOW NAME
shot() {
  [ -n "${TRELVO_SCREENSHOTS:-}" ] || return 0
  mkdir -p "$TRELVO_SCREENSHOTS"
  sleep 0.5
  import -window "$1" "$TRELVO_SCREENSHOTS/$2.png"
}

# Waits for the program to end by itself, with status 0.
#   await_exit PID WHY
await_exit() {
  for _ in $(seq "$wait_tries"); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$1" 2>/dev/null && fail "$2 did not end the program"
  wait "$1" || fail "the program ended with status $?"
}

# Ctrl+Q in the main window, Yes to the quit question, and the program ends.
#   quit_with_yes MAIN PID
quit_with_yes() {
  local question
  xdotool windowfocus --sync "$1"
  xdotool key ctrl+q
  question=$(await '^Message$') || fail "no quit question"
  xdotool windowfocus --sync "$question"
  xdotool key Return  # Yes, the first button
  await_exit "$2" Yes
}
