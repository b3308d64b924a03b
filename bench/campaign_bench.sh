#!/usr/bin/env bash
# Campaign figures, each a ratio within one run (CPU time, user + system, the median of
# three): batch --report against the same rows without it, on the real disk and on tmpfs, at
# 10^3, 10^4 and 10^5 rows; one gt --report call into a report of 10^5 entries against one
# into a report of one; rows with a site against plain rows; one `sky` call against a bare
# process and the program's own start (41 rounds); the 2000-row campaign. Goals: --report
# within 3 times, rows with a site within 10 times, sky within 2 times, the 2000-row campaign
# with --report under 1 s.
# Usage: bench/campaign_bench.sh [BUILD]   (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
cli="$(pwd)/${1:-build}/quillary-cli"
disk=$(mktemp -d "$(pwd)/${1:-build}/campaign-bench.XXXXXX")
memory=$(mktemp -d /dev/shm/campaign-bench.XXXXXX)
trap 'rm -rf "$disk" "$memory"' EXIT

rows() { # N [site]: Moon rows, a test every 37 s (with the station's place when asked)
    awk -v n="$1" -v site="${2:-}" 'BEGIN {
        print "source,delta,antenna_id,polarization,transmitter,time" (site ? ",latitude,longitude" : "");
        for (i = 0; i < n; i++)
            printf "moon,%.3f,ANT-%d,rhcp,off,%s%s\n", 1 + (i % 500) * 0.001, i % 7,
                   strftime("%Y-%m-%dT%H:%M:%SZ", 1797523200 + 37 * i, 1), site ? ",48.1,11.6" : "" }'
}

# CPU seconds of a command, the median of three runs (needs perf: linux-perf).
cpu() {
    local runs=()
    for _ in 1 2 3; do
        rm -f "$report" "$report.jsonl"
        # perf's task clock: the process's own CPU time, to the microsecond.
        runs+=("$(perf stat -x, -e task-clock -- "$@" 2>&1 > /dev/null |
                   awk -F, '/task-clock/ { printf "%.4f", $1 / 1000 }')")
    done
    printf '%s\n' "${runs[@]}" | sort -n | sed -n 2p
}

task_ms() { perf stat -x, -e task-clock -- "$@" 2>&1 > /dev/null | awk -F, '/task-clock/ { print $1 }'; }

median_ms() { # N COMMAND...: the median of N runs' task clock, ms
    local n=$1
    shift
    for _ in $(seq "$n"); do task_ms "$@"; done | sort -n | sed -n "$(((n + 1) / 2))p"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", (b > 0 ? a / b : 0) }'; }

for n in 1000 10000 100000; do
    rows "$n" > "$disk/c.csv"
    for where in "$disk" "$memory"; do
        report="$where/r.qrp"
        plain=$(cpu "$cli" batch "$disk/c.csv")
        with=$(cpu "$cli" batch "$disk/c.csv" --report "$report")
        name=$([ "$where" = "$disk" ] && echo "disk " || echo "tmpfs")
        echo "batch --report, $n rows, $name: $with s against $plain s without: $(ratio "$with" "$plain") times (goal: within 3)"
    done
done

# One gt --report call appending to a report of 10^5 entries, against one appending to a
# report of one: the entry's index comes from the record's last line, not from a count.
"$cli" batch "$disk/c.csv" --output /dev/null --report "$disk/big.qrp"
rows 1 > "$disk/one.csv"
"$cli" batch "$disk/one.csv" --output /dev/null --report "$disk/small.qrp"
gt=(gt --source moon --delta 1.2 --time 2026-12-17T10:00:00Z --antenna-id A1 --polarization rhcp
    --transmitter off --report)
big=$(median_ms 21 "$cli" "${gt[@]}" "$disk/big.qrp")
small=$(median_ms 21 "$cli" "${gt[@]}" "$disk/small.qrp")
echo "gt --report into a report of 10^5 entries: $big ms against $small ms into one of one entry: $(ratio "$big" "$small") times"

report="$disk/unused.qrp"
rows 10000 > "$disk/plain.csv"
rows 10000 site > "$disk/site.csv"
plain=$(cpu "$cli" batch "$disk/plain.csv")
site=$(cpu "$cli" batch "$disk/site.csv")
echo "rows with a site, 10000: $site s against $plain s plain: $(ratio "$site" "$plain") times (goal: within 10)"

# A call of a few milliseconds: 41 rounds, each `sky` next to a bare process and to this
# program's own bare start (`sky` without options: start-up, then the error) so that a drift
# of the machine's speed moves all three; the medians, and the median of the rounds' ratios.
rounds=$(for _ in $(seq 41); do
    sky=$(task_ms "$cli" sky --site 48.1,11.6 --time 2026-12-16T14:05:00Z)
    bare=$(task_ms /bin/true)
    start=$(task_ms "$cli" sky)
    echo "$sky $bare $start"
done)
median_of() { echo "$rounds" | awk -v c="$1" '{ print $c }' | sort -n | sed -n 21p; }
median_ratio() { echo "$rounds" | awk -v c="$1" '{ printf "%.2f\n", $1 / $c }' | sort -n | sed -n 21p; }
echo "sky, one call: $(median_of 1) ms against $(median_of 2) ms for a bare process: $(median_ratio 2) times (goal: within 2); against $(median_of 3) ms for the program's own start: $(median_ratio 3) times"

rows 2000 > "$disk/c2000.csv"
report="$disk/r2000.qrp"
/usr/bin/time -o "$memory/time" -f '%e' "$cli" batch "$disk/c2000.csv" --report "$report" > /dev/null
wall=$(cat "$memory/time")
echo "the 2000-row campaign with --report on the disk: $wall s wall (goal: under 1 s)"
