#!/bin/sh
# Builds the Debian package the way README says (cpack -G DEB in the build folder) and
# checks what it holds: its version, its Depends line and the files it installs.
set -eu
build=$1
version=$2
cd "$build"
rm -f quillary_*.deb
if ! cpack -G DEB >cpack.log 2>&1; then
    cat cpack.log
    exit 1
fi
deb=quillary_${version}_amd64.deb
[ -f "$deb" ] || { echo "no $deb"; ls; exit 1; }

fail=0
check() { # what, command...
    what=$1
    shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; fail=1; fi
}
field() { dpkg-deb --field "$deb" "$1"; }
contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
has() { printf '%s\n' "$contents" | grep -qx "$1"; }

check "version $version" [ "$(field Version)" = "$version" ]
check "package name" [ "$(field Package)" = quillary ]
depends=$(field Depends)
echo "Depends: $depends"
for needed in ca-certificates libqt6widgets6 libqt6network6 libqt6charts6 libc6; do
    check "depends on $needed" sh -c "printf '%s' '$depends' | grep -q '$needed'"
done
for file in ./usr/bin/quillary ./usr/bin/quillary-cli \
    ./usr/lib/quillary/libquillary-charts.so ./usr/lib/quillary/libquillary-network.so \
    ./usr/share/applications/org.quillary.Quillary.desktop \
    ./usr/share/metainfo/org.quillary.Quillary.metainfo.xml \
    ./usr/share/mime/packages/org.quillary.Quillary.xml \
    ./usr/share/icons/hicolor/scalable/apps/org.quillary.Quillary.svg \
    ./usr/share/man/man1/quillary-cli.1.gz ./usr/share/doc/quillary/manual.md \
    ./usr/share/doc/quillary/auto-test.png; do
    check "installs $file" has "$file"
done
exit $fail
