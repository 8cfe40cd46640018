#!/usr/bin/env bash
# The real program under Xvfb, driven with xdotool, playing to a private
# dummy JACK server: the title shows before the main window, Space starts and
# stops the song, 0 rewinds it, Ctrl+S saves what trelvo-cli convert writes,
# Ctrl+Q asks "Really quit program?" and Yes ends the program.
#   ProgramUnderXvfb.sh TRELVO TRELVO-CLI
set -euo pipefail
trelvo=$1 cli=$2
source "$(cd "$(dirname "$0")" && pwd)/xvfb-lib.sh"
prepare_run

server=trelvo-gui-$$
jackd -n "$server" -d dummy -r 48000 -p 1024 >"$work/jackd.log" 2>&1 &
background_pids+=($!)
jack_wait -s "$server" -w -t 10 >/dev/null
export JACK_DEFAULT_SERVER=$server TRELVO_MIDI=jack

# Sixteen beats of notes on one channel at 120 bpm.
notes_song "$work/song.mid" 16 tempo
"$cli" convert "$work/song.mid" "$work/song.trelvo"
"$cli" convert "$work/song.trelvo" "$work/expected.trelvo"
cp "$work/song.trelvo" "$work/work.trelvo"

cat >"$work/drive.sh" <<'DRIVE'
set -euo pipefail
work=$1; trelvo=$2; cli=$3
source "$XVFB_LIB"
# The position displays' checksum, their picture kept as NAME.png.
displays() { import -window "$1" -crop 150x30+2+42 "$work/$2.png"; md5sum <"$work/$2.png"; }

"$trelvo" --new-instance "$work/work.trelvo" >"$work/trelvo.log" 2>&1 &
pid=$!
await '^Morvessa Trelvo$' >/dev/null || fail "no title window"
xdotool search --onlyvisible --name '^Trelvo \[' >/dev/null 2>&1 && fail "main window before the title"
main=$(await '^Trelvo \[ .*work.trelvo \]$') || fail "no main window"
xdotool windowfocus --sync "$main"

# The window may show before it has painted (slowly, in sanitizer builds):
# the first picture is one with something on it.
for _ in $(seq 100); do
  before=$(displays "$main" before)
  [ "$(convert "$work/before.png" -format '%[fx:mean>0.05]' info:)" = 1 ] && break
  sleep 0.1
done
xdotool key space
sleep 1.5
playing=$(displays "$main" playing)
[ "$before" != "$playing" ] || fail "the position did not move while playing"
xdotool key space
# Sanitizer builds paint late: the last position update may come a while
# after the key.
sleep 1
stopped=$(displays "$main" stopped)
sleep 0.6
[ "$stopped" = "$(displays "$main" still)" ] || fail "the position moved after Space stopped"
xdotool key 0
rewound=
for _ in $(seq 50); do
  if [ "$before" = "$(displays "$main" rewound)" ]; then rewound=1; break; fi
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
quit_with_yes "$main" "$pid"
echo "ok"
DRIVE
run_on_display "$work/drive.sh" "$work" "$trelvo" "$cli"
