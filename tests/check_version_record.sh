#!/bin/sh
# Reads the version record, the icon and the manifest back from a Windows program and
# checks what they say.
set -eu
wrestool=$1
exe=$2
version=$3
# The strings of a version record are UTF-16 between binary lengths: read them as text and
# keep only what prints.
strings=$("$wrestool" -x --raw --type=version "$exe" | iconv -f UTF-16LE -t UTF-8 -c |
    tr -cd '[:print:]')
fail=0
for expected in "ProductName Quillary" "ProductVersion $version" "FileVersion $version" \
    "OriginalFilename quillary-cli.exe" "InternalName quillary-cli"; do
    name=${expected%% *}
    value=${expected#* }
    if printf '%s' "$strings" | grep -q "$name.\{0,3\}$value"; then
        echo "ok: $name = $value"
    else
        echo "FAILED: $name is not $value"
        fail=1
    fi
done
"$wrestool" -l "$exe"
"$wrestool" -l "$exe" | grep -q -- '--type=14' || { echo "FAILED: no icon"; fail=1; }
"$wrestool" -x --raw --type=24 "$exe" | grep -q 'activeCodePage.*UTF-8' || {
    echo "FAILED: no UTF-8 manifest"
    fail=1
}
exit $fail
