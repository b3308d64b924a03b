#!/usr/bin/env bash
# Takes docs/quillary-form.png: the form under Xvfb after a solar calculation driven by
# real clicks and typing. Needs xvfb, xdotool and imagemagick.
set -euo pipefail
cd "$(dirname "$0")/.."
export XDG_RUNTIME_DIR=$(mktemp -d)
Xvfb :97 -screen 0 1280x800x24 >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
export DISPLAY=:97
sleep 1
build/quillary &
app=$!
window=$(xdotool search --sync --name '^Quillary$' | head -n 1)
xdotool windowmove "$window" 0 0
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"
# Positions in the form, below the menu bar.
menu=19
click() { xdotool mousemove "$1" "$(($2 + menu))" click 1; sleep 0.3; }
click 428 249                       # RHCP
click 285 92                        # transmitter ON
click 520 323; xdotool type KVN-SITA01
click 614 106; xdotool type 112     # flux at 1415 MHz
click 614 138; xdotool type 146     # flux at 2695 MHz
click 893 262                       # Calculate G/T
sleep 1
import -window root -crop "${WIDTH}x${HEIGHT}+0+0" docs/quillary-form.png
kill $app
