#!/bin/sh
# Runs a test program as an unprivileged user when started as root, so that tests of
# file permissions mean something on machines (and CI) that run everything as root.
# The program is copied to a folder that user can read, wherever the build lives.
set -e
if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null 2>&1; then
    exec "$@"
fi
program=$1
shift
place=$(mktemp -d)
trap 'rm -rf "$place"' EXIT
cp "$program" "$place/"
chmod 755 "$place" "$place/$(basename "$program")"
cd /tmp
setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=/tmp \
    "$place/$(basename "$program")" "$@"
