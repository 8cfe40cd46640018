#!/usr/bin/env bash
# The real program under Xvfb, driven with xdotool: the project settings
# (Ctrl+E) and environment settings (Ctrl+U) windows open from their menu
# entries and close with Escape; a click on the info panel's program line
# opens the program choice, which Escape closes; the program then quits.
# With TRELVO_SCREENSHOTS=FOLDER the windows are saved there as PNGs.
#   SettingsWindowsUnderXvfb.sh TRELVO TRELVO-CLI
set -euo pipefail
trelvo=$1 cli=$2
source "$(cd "$(dirname "$0")" && pwd)/xvfb-lib.sh"
prepare_run
four_beat_project "$cli"

cat >"$work/drive.sh" <<'DRIVE'
set -euo pipefail
work=$1; trelvo=$2
source "$XVFB_LIB"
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

quit_with_yes "$main" "$pid"
echo "ok"
DRIVE
run_on_display "$work/drive.sh" "$work" "$trelvo"
