#!/usr/bin/env bash
# The real program under Xvfb, driven with xdotool on the in-process MIDI
# router: the mixer, the SysEx manager and the controller transformer open
# from their menu entries, one control of each is moved, each is closed, and
# the saved project holds what was changed.
#   StudioWindowsUnderXvfb.sh TRELVO TRELVO-CLI DATA-DIR [SCREENSHOT-DIR]
set -euo pipefail
trelvo=$1 cli=$2
export TRELVO_PROGDIR=$3
export TRELVO_SCREENSHOTS=${4:-${TRELVO_SCREENSHOTS:-}}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xvfb-lib.sh"
prepare_run
private_progdir
export TRELVO_MIDI=internal

# A tempo track, then two tracks on channels 1 and 2.
/usr/bin/python3 - "$work/song.mid" <<'PY'
import struct, sys
def track(channel):
    t = b''
    for i in range(8):
        t += b'\x00' + bytes([0x90 | channel, 60 + i, 100]) + b'\x81\x00' + bytes([0x80 | channel, 60 + i, 0])
    return t + b'\x00\xff\x2f\x00'
tempo = b'\x00\xff\x51\x03\x07\xa1\x20\x00\xff\x2f\x00'
body = b''.join(b'MTrk' + struct.pack('>I', len(t)) + t for t in (tempo, track(0), track(1)))
open(sys.argv[1], 'wb').write(b'MThd' + struct.pack('>IHHH', 6, 1, 3, 256) + body)
PY
"$cli" convert "$work/song.mid" "$work/work.trelvo"

cat >"$work/drive.sh" <<'DRIVE'
set -euo pipefail
work=$1; trelvo=$2; cli=$3; here=$4
source "$XVFB_LIB"
# The window once it has painted something (slowly, in sanitizer builds).
painted() {
  for _ in $(seq 100); do
    import -window "$1" "$work/$2.png"
    [ "$(convert "$work/$2.png" -format '%[fx:mean>0.05]' info:)" = 1 ] && break
    sleep 0.1
  done
  if [ -n "${TRELVO_SCREENSHOTS:-}" ]; then
    mkdir -p "$TRELVO_SCREENSHOTS"
    cp "$work/$2.png" "$TRELVO_SCREENSHOTS/"
  fi
  return 0
}
click() { xdotool mousemove --window "$1" "$2" "$3" click 1; sleep 0.3; }

"$trelvo" "$work/work.trelvo" >"$work/trelvo.log" 2>&1 &
pid=$!
main=$(await '^Trelvo \[ .*work.trelvo \]$') || fail "no main window"
painted "$main" main

# Mixer (Project > Mixer..., Ctrl+X): MUTE of the first strip, below the
# tool strip.
xdotool windowfocus --sync "$main"
xdotool key ctrl+x
mixer=$(await '^Mixer$') || fail "no mixer"
painted "$mixer" mixer
click "$mixer" 30 321
painted "$mixer" mixer-muted
/usr/bin/python3 "$here/CloseWindow.py" "$mixer"
gone '^Mixer$' || fail "the mixer did not close"

# SysEx Manager (Ctrl+Y): the group renamed, a new group.
xdotool windowfocus --sync "$main"
xdotool key ctrl+y
sysex=$(await '^SysEx Manager$') || fail "no SysEx manager"
painted "$sysex" sysex
click "$sysex" 190 144
xdotool key ctrl+a
xdotool type Dumps
xdotool key Return
click "$sysex" 60 172
painted "$sysex" sysex-changed
/usr/bin/python3 "$here/CloseWindow.py" "$sysex"
gone '^SysEx Manager$' || fail "the SysEx manager did not close"

# Controller Transformer, from the Project menu by mouse and keys: New.
xdotool windowfocus --sync "$main"
click "$main" 95 8
for _ in $(seq 11); do xdotool key Down; done
xdotool key Return
transformer=$(await '^Controller Transformer$') || fail "no controller transformer"
painted "$transformer" transformer
# New, left under the list.
click "$transformer" 60 217
painted "$transformer" transformer-new
/usr/bin/python3 "$here/CloseWindow.py" "$transformer"
gone '^Controller Transformer$' || fail "the transformer window did not close"

xdotool windowfocus --sync "$main"
xdotool key ctrl+s
sleep 1
dump=$("$cli" dump "$work/work.trelvo")
echo "$dump" | /usr/bin/python3 -c '
import json, sys
song = json.load(sys.stdin)
mutes = [s["mute"] for s in song["mixer"]]
groups = [g["name"] for g in song["sysex"]]
transformers = [t["name"] for t in song["transformers"]]
print("mutes", mutes, "groups", groups, "transformers", transformers)
assert mutes == [1, 0], mutes
assert groups == ["Dumps", "New"], groups
assert transformers == ["New"], transformers
' || fail "the saved project lacks the changes"

quit_with_yes "$main" "$pid"
echo "ok"
DRIVE
run_on_display "$work/drive.sh" "$work" "$trelvo" "$cli" "$here"
