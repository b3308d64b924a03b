#!/usr/bin/env bash
# The desktop program's start against a bare Qt window with a menu bar and a status text:
# CPU time from exec to the first exposed window (the probe preloaded into both), the
# median of many runs taken in turn, with the settings in a temporary folder. Target: the
# ratio 1.05 or less.
#
# Measured twice: on X11, where the window is first exposed once the server has mapped it
# (a private Xvfb server when there is no display), and on Qt's offscreen platform, which
# has no window system and so the smaller floor. With two processors or more, the X server
# and the programs measured run on processors of their own: sharing one, the ratio wanders
# by several hundredths from run to run. Beside them, a window with a form of quillary's
# widgets and no program behind it (qlr_form_floor) shows what Qt alone charges for them.
set -euo pipefail
build=${1:-build}
runs=${2:-60}
probe="$build/bench/libqlr_start_probe.so"
home=$(mktemp -d)
chmod 700 "$home"
server=
cleanup() {
    [ -n "$server" ] && kill "$server" 2>/dev/null
    rm -rf "$home"
}
trap cleanup EXIT
pin_server=() pin_self=
if [ "$(nproc)" -ge 2 ]; then
    pin_server=(taskset -c 0)
    pin_self=1
fi
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
    for ((n = 99; n < 140; n++)); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || break
    done
    "${pin_server[@]}" Xvfb ":$n" -nolisten tcp -screen 0 1280x1024x24 >/dev/null 2>&1 &
    server=$!
    for ((i = 0; i < 50; i++)); do
        [ -e "/tmp/.X11-unix/X$n" ] && break
        sleep 0.1
    done
    export DISPLAY=":$n"
fi
[ -n "$pin_self" ] && taskset -pc 1 $$ >/dev/null

median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
measure() {
    local platform=$1 label=$2 bare=() form=() quillary=() i
    run() {
        env HOME="$home" XDG_CONFIG_HOME="$home" XDG_RUNTIME_DIR="$home" \
            QT_QPA_PLATFORM="$platform" LD_PRELOAD="$probe" "$@" 2>/dev/null
    }
    for ((i = 0; i < runs; i++)); do
        bare+=("$(run "$build/bench/qlr_bare_window")")
        form+=("$(run "$build/bench/qlr_form_floor")")
        quillary+=("$(run "$build/quillary")")
    done
    local b f q
    b=$(median "${bare[@]}")
    f=$(median "${form[@]}")
    q=$(median "${quillary[@]}")
    echo "$label: bare Qt window $b ms, the same with quillary's widgets and no program $f ms," \
        "quillary $q ms (CPU at first expose, median of $runs)"
    awk -v b="$b" -v f="$f" -v q="$q" -v l="$label" 'BEGIN {
        printf "%s ratio: %.3f (target 1.05 or less); the widgets alone: %.3f\n", l, q / b, f / b
    }'
}
if [ -n "${DISPLAY:-}" ]; then
    measure xcb "X11 ($DISPLAY)"
else
    echo "X11: no display and no Xvfb (package xvfb): not measured"
fi
measure offscreen offscreen
echo "shared objects loaded: bare $(env QT_QPA_PLATFORM=offscreen LD_TRACE_LOADED_OBJECTS=1 "$build/bench/qlr_bare_window" | wc -l), quillary $(env LD_TRACE_LOADED_OBJECTS=1 "$build/quillary" | wc -l)"
