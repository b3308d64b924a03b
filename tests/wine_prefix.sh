#!/bin/sh
# start: makes the Wine prefix (WINEPREFIX, in the build folder) if needed and keeps one
# wineserver running for all the tests; stop: ends it.
set -eu
wine=$1
wineserver=$2
case $3 in
start)
    # The server and Wine's helper programs live on between the tests: started here with
    # their output elsewhere, they never hold a test's pipes open after it ends.
    mkdir -p "$WINEPREFIX"
    "$wineserver" -k >/dev/null 2>&1 || true # a server left over from an earlier run
    "$wineserver" -p </dev/null >/dev/null 2>&1
    "$wine" wineboot --init </dev/null >/dev/null 2>&1
    ;;
stop)
    "$wineserver" -k || true
    ;;
esac
