#!/usr/bin/env bash
# The real program under Xvfb, driven with xdotool, playing to a private
# dummy JACK server: the title shows before the main window, Space starts and
# stops the song, 0 rewinds it, Ctrl+S saves what trelvo-cli convert writes,
# Ctrl+Q asks "Really quit program?" and Yes ends the program.
#   ProgramUnderXvfb.sh TRELVO TRELVO-CLI
set -euo pipefail
trelvo=$1
cli=$2
# For sanitizer builds: what libraries below Qt keep is not ours.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# The X keyboard library reads a name of known length with strndup, which
# the strict string check takes for an overrun.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0"

work=$(mktemp -d)
jack_pid=
cleanup() {
  if [ -n "$jack_pid" ]; then kill "$jack_pid" 2>/dev/null || true; wait "$jack_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"

server=trelvo-gui-$$
jackd -n "$server" -d dummy -r 48000 -p 1024 >"$work/jackd.log" 2>&1 &
jack_pid=$!
jack_wait -s "$server" -w -t 10 >/dev/null
export JACK_DEFAULT_SERVER=$server TRELVO_MIDI=jack

# Sixteen beats of notes on one channel at 120 bpm.
/usr/bin/python3 - "$work/song.mid" <<'PY'
import struct, sys
track = b'\x00\xff\x51\x03\x07\xa1\x20'
for i in range(16):
    track += b'\x00\x90' + bytes([60 + i % 12, 100]) + b'\x81\x00\x80' + bytes([60 + i % 12, 0])
track += b'\x00\xff\x2f\x00'
open(sys.argv[1], 'wb').write(b'MThd' + struct.pack('>IHHH', 6, 0, 1, 256) + b'MTrk'
                               + struct.pack('>I', len(track)) + track)
PY
"$cli" convert "$work/song.mid" "$work/song.trelvo"
"$cli" convert "$work/song.trelvo" "$work/expected.trelvo"
cp "$work/song.trelvo" "$work/work.trelvo"

cat >"$work/drive.sh" <<'DRIVE'
set -euo pipefail
work=$1; trelvo=$2; cli=$3
fail() { echo "FAIL: $*" >&2; tail -n 40 "$work/trelvo.log" >&2 || true; exit 1; }
# Waits up to 10 s for a visible window with the name pattern; prints its id.
await() {
  for _ in $(seq 100); do
    if id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) && [ -n "$id" ]; then
      echo "$id"; return 0
    fi
    sleep 0.1
  done
  return 1
}
shot() { import -window "$1" -crop 150x30+2+42 "$work/$2.png"; md5sum <"$work/$2.png"; }

"$trelvo" --new-instance "$work/work.trelvo" >"$work/trelvo.log" 2>&1 &
pid=$!
await '^Morvessa Trelvo$' >/dev/null || fail "no title window"
xdotool search --onlyvisible --name '^Trelvo \[' >/dev/null 2>&1 && fail "main window before the title"
main=$(await '^Trelvo \[ .*work.trelvo \]$') || fail "no main window"
xdotool windowfocus --sync "$main"

# The window may show before it has painted (slowly, in sanitizer builds):
# the first picture is one with something on it.
for _ in $(seq 100); do
  before=$(shot "$main" before)
  [ "$(convert "$work/before.png" -format '%[fx:mean>0.05]' info:)" = 1 ] && break
  sleep 0.1
done
xdotool key space
sleep 1.5
playing=$(shot "$main" playing)
[ "$before" != "$playing" ] || fail "the position did not move while playing"
xdotool key space
# Sanitizer builds paint late: the last position update may come a while
# after the key.
sleep 1
stopped=$(shot "$main" stopped)
sleep 0.6
[ "$stopped" = "$(shot "$main" still)" ] || fail "the position moved after Space stopped"
xdotool key 0
rewound=
for _ in $(seq 50); do
  if [ "$before" = "$(shot "$main" rewound)" ]; then rewound=1; break; fi
  sleep 0.1
done
[ -n "$rewound" ] || fail "0 did not rewind"

: >"$work/work.trelvo"
xdotool key ctrl+s
for _ in $(seq 50); do [ -s "$work/work.trelvo" ] && break; sleep 0.1; done
# The arrange view fits its track height to the window: apart from that,
# the same project.
same_song() { "$cli" dump "$1" | grep -v '"trackHeight"'; }
[ "$(same_song "$work/work.trelvo")" = "$(same_song "$work/expected.trelvo")" ] ||
  fail "Ctrl+S wrote something else"

xdotool key ctrl+q
question=$(await '^Message$') || fail "no quit question"
xdotool windowfocus --sync "$question"
xdotool key Escape   # No: the program goes on
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "No ended the program"
xdotool windowfocus --sync "$main"
xdotool key ctrl+q
question=$(await '^Message$') || fail "no quit question the second time"
xdotool windowfocus --sync "$question"
xdotool key Return   # Yes, the first button
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "Yes did not end the program"
wait "$pid" || fail "the program ended with status $?"
echo "ok"
DRIVE
xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" bash "$work/drive.sh" "$work" "$trelvo" "$cli"
