#!/usr/bin/env bash
# The Windows quillary-cli under Wine against the Linux one on the same campaign of 10^5
# mixed rows (Sun, Moon, Cas-A, some bad, some warned), best of three each, once in the C
# locale and once in a German one (decimal comma). Prints the ratios (target: 3 or less);
# fails only when the two write different bytes.
set -euo pipefail
wine=$1
windows_cli=$2
linux_cli=$3
rows=${4:-100000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
awk -v rows="$rows" 'BEGIN {
    print "source,delta,frequency,elevation,flux_1415,flux_2695,flux_2800,flux_4995,flux_8800,flux_15400,year"
    split("sun moon cass-a", names, " ")
    for (i = 0; i < rows; i++) {
        s = i % 3
        delta = (s == 0 ? 19 : s == 1 ? 1 : 0.6) + (i % 13) * 0.01
        flux = s == 0 ? "100,120,125,150,250,550" : ",,,,,"
        printf "%s,%s,%d,%d,%s,2026\n", names[s + 1], (i % 101 == 1 ? "n/a" : delta),
            2000 + (i % 97) * 10, 5 + i % 60, flux
    }
}' >"$work/campaign.csv"

best() { # seconds of the fastest of three runs of "$@" writing to $work/out
    local fastest=
    for _ in 1 2 3; do
        local start end
        start=$(date +%s.%N)
        "$@" >"$work/out" 2>/dev/null || true
        end=$(date +%s.%N)
        fastest=$(awk -v a="$start" -v b="$end" -v f="$fastest" \
            'BEGIN {t = b - a; print (f == "" || t < f) ? t : f}')
    done
    echo "$fastest"
}

status=0
linux=$(best "$linux_cli" batch "$work/campaign.csv")
cp "$work/out" "$work/linux.csv"
for locale in C de_DE.UTF-8; do
    windows=$(LC_ALL=$locale LANG=$locale best "$wine" "$windows_cli" batch "$work/campaign.csv")
    if ! cmp -s "$work/out" "$work/linux.csv"; then
        echo "FAILED: the Windows batch writes other bytes than the Linux one ($locale)"
        status=1
    fi
    awk -v w="$windows" -v l="$linux" -v loc="$locale" -v rows="$rows" 'BEGIN {
        printf "%d rows, %s locale: Windows under Wine %.3f s, Linux %.3f s, ratio %.2f (target 3 or less)\n",
            rows, loc, w, l, w / l
    }'
done
exit $status
