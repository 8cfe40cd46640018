#!/usr/bin/env bash
# Drives the arrange view in a real window under Xvfb with xdotool:
#   ArrangeWindowCheck.sh PROGRAM [SCREENSHOT.png]
# A plain click on track 1's mute image, a drag of the sequence of track 2
# (beats 4..8) two rows down and four beats right, an Alt-click at beat 20 of the bar
# ruler; then q makes the program print the song.
set -euo pipefail
program=$1
shot=${2:-}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "$0" "$@"
fi
# The X keyboard library reads a name of known length with strndup, which
# the strict string check of sanitizer builds takes for an overrun.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0"
out=$(mktemp)
trap 'rm -f "$out" "$out.err"; [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true' EXIT
QT_QPA_PLATFORM=xcb "$program" >"$out" 2>"$out.err" &
pid=$!
fail() {
  echo "$1"
  cat "$out.err" >&2
  exit 1
}
# Sanitizer builds start slowly.
for _ in $(seq 300); do grep -q ready "$out" && break; kill -0 "$pid" 2>/dev/null || fail "the program ended"; sleep 0.1; done
window=""
for _ in $(seq 300); do
  window=$(xdotool search --name "Trelvo Arrange Check" 2>/dev/null | head -1) && [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || fail "the program ended"
  sleep 0.1
done
[ -n "$window" ] || fail "no window"
sleep 0.5
xdotool windowfocus --sync "$window" || true
click() {  # x y [modifier]
  xdotool mousemove --window "$window" "$1" "$2"
  if [ -n "${3:-}" ]; then xdotool keydown "$3"; fi
  xdotool click 1
  if [ -n "${3:-}" ]; then xdotool keyup "$3"; fi
  sleep 0.2
}
# Rows of 32 from y 76, 8 pixels a beat from x 162.
click 36 92                        # mute image of track 1
xdotool mousemove --window "$window" 203 124 mousedown 1   # track 2's sequence, beat 5
for y in 136 148 160 172 188; do xdotool mousemove --window "$window" $((203 + (y - 124) / 2)) "$y"; sleep 0.05; done
xdotool mousemove --window "$window" 235 188 mouseup 1     # two rows down, four beats right
sleep 0.2
click 323 65 alt                   # bar ruler, beat 20
[ -n "$shot" ] && import -window root "$shot"
xdotool windowfocus --sync "$window" || true
xdotool key q
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
result=$(grep -v ready "$out")
echo "$result"
expected="mute0=1 songLength=40 track0=0..1024, track1= track2=2048..3072, track3=2048..3072,3072..4096,"
[ "$result" = "$expected" ] || fail "expected: $expected"
