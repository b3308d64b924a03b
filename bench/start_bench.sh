#!/usr/bin/env bash
# The desktop program's start against a bare Qt window with a menu bar and a status text:
# CPU time from exec to the first exposed window (the probe preloaded into both), the
# median of many runs taken in turn, on the offscreen platform, with the settings in a
# temporary folder. Target: the ratio 1.05 or less.
set -euo pipefail
build=${1:-build}
runs=${2:-40}
probe="$build/bench/libqlr_start_probe.so"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
run() {
    env HOME="$home" XDG_CONFIG_HOME="$home" XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=offscreen \
        LD_PRELOAD="$probe" "$@" 2>/dev/null
}
bare=() quillary=()
for ((i = 0; i < runs; i++)); do
    bare+=("$(run "$build/bench/qlr_bare_window")")
    quillary+=("$(run "$build/quillary")")
done
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
b=$(median "${bare[@]}")
q=$(median "${quillary[@]}")
echo "bare Qt window, CPU at first expose: $b ms (median of $runs)"
echo "quillary, CPU at first expose: $q ms (median of $runs)"
awk -v b="$b" -v q="$q" 'BEGIN {printf "ratio: %.2f (target 1.05 or less)\n", q / b}'
echo "shared objects loaded: bare $(env QT_QPA_PLATFORM=offscreen LD_TRACE_LOADED_OBJECTS=1 "$build/bench/qlr_bare_window" | wc -l), quillary $(env LD_TRACE_LOADED_OBJECTS=1 "$build/quillary" | wc -l)"
