#!/usr/bin/env bash
# The acceptance PDF of reports of 100, 1000 and 5000 Moon tests (written by batch --report,
# with their records): the export's wall and CPU time and its largest memory, without a
# display. Goal: 5000 entries within 3 s and 60 MB.
# Usage: bench/pdf_bench.sh [BUILD]   (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="$(pwd)/${1:-build}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for n in 100 1000 5000; do
    awk -v n="$n" 'BEGIN {
        print "source,delta,antenna_id,polarization,transmitter,time,frequency";
        for (i = 0; i < n; i++)
            printf "moon,%.3f,ANT-%d,%s,off,%s,%d\n", 1 + (i % 500) * 0.001, i % 7,
                   i % 2 ? "rhcp" : "lhcp", strftime("%Y-%m-%dT%H:%M:%SZ", 1797523200 + 420 * i, 1),
                   2200 + i % 300 }' > "$work/c$n.csv"
    "$build/quillary-cli" batch "$work/c$n.csv" --report "$work/r$n.qrp" > /dev/null
    env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$work" /usr/bin/time -o "$work/time" -f '%e %U %S %M' \
        "$build/quillary" --export-pdf "$work/r$n.qrp" "$work/r$n.pdf"
    read -r wall user system kb < "$work/time"
    pages=$(pdfinfo "$work/r$n.pdf" 2>/dev/null | awk '/^Pages:/ { print $2 }')
    echo "$n entries: $wall s wall, $(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }') s CPU, $((kb / 1024)) MB at most, ${pages:-?} pages"
done
