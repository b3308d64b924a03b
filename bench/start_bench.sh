#!/usr/bin/env bash
# The desktop program's start against a bare Qt window with a menu bar and a status text:
# CPU time from exec to the first exposed window (the probe preloaded into both), the
# median of many runs taken in turn, with the settings in a temporary folder. Target: the
# ratio 1.05 or less.
#
# Measured twice: on X11, where the window is first exposed once the server has mapped it
# (a private Xvfb server when there is no display), and on Qt's offscreen platform, which
# has no window system and so the smaller floor. X11 runs vary more: take many.
set -euo pipefail
build=${1:-build}
runs=${2:-100}
if [ -z "${DISPLAY:-}" ] && [ -z "${QLR_NO_XVFB:-}" ] && command -v xvfb-run >/dev/null; then
    exec env QLR_NO_XVFB=1 xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$@"
fi
probe="$build/bench/libqlr_start_probe.so"
home=$(mktemp -d)
chmod 700 "$home"
trap 'rm -rf "$home"' EXIT
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
measure() {
    local platform=$1 label=$2 bare=() quillary=() i
    run() {
        env HOME="$home" XDG_CONFIG_HOME="$home" XDG_RUNTIME_DIR="$home" \
            QT_QPA_PLATFORM="$platform" LD_PRELOAD="$probe" "$@" 2>/dev/null
    }
    for ((i = 0; i < runs; i++)); do
        bare+=("$(run "$build/bench/qlr_bare_window")")
        quillary+=("$(run "$build/quillary")")
    done
    local b q
    b=$(median "${bare[@]}")
    q=$(median "${quillary[@]}")
    echo "$label: bare Qt window $b ms, quillary $q ms (CPU at first expose, median of $runs)"
    awk -v b="$b" -v q="$q" -v l="$label" 'BEGIN {printf "%s ratio: %.3f (target 1.05 or less)\n", l, q / b}'
}
if [ -n "${DISPLAY:-}" ]; then
    measure xcb "X11 ($DISPLAY)"
else
    echo "X11: no display and no xvfb-run (package xvfb): not measured"
fi
measure offscreen offscreen
echo "shared objects loaded: bare $(env QT_QPA_PLATFORM=offscreen LD_TRACE_LOADED_OBJECTS=1 "$build/bench/qlr_bare_window" | wc -l), quillary $(env LD_TRACE_LOADED_OBJECTS=1 "$build/quillary" | wc -l)"
