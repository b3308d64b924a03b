#!/bin/sh
# Runs a test program as an unprivileged user when started as root, so that tests of
# file permissions mean something on machines (and CI) that run everything as root.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null 2>&1; then
    exec setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=/tmp "$@"
fi
exec "$@"
