#!/usr/bin/env bash
# Renders the application icon (res/icons/quillary.svg) into the PNG sizes the icon theme
# and the program use, and the Windows icon. Needs rsvg-convert (librsvg2-bin) and icotool
# (icoutils).
set -euo pipefail
cd "$(dirname "$0")/../res/icons"
for size in 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" quillary.svg -o "quillary-$size.png"
done
cp quillary-64.png quillary.png

# The Windows icon: every size from 16 to 256 pixels in one .ico (icotool, from icoutils).
ico=$(mktemp -d)
for size in 16 24 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" quillary.svg -o "$ico/$size.png"
done
icotool -c -o ../windows/quillary.ico "$ico"/16.png "$ico"/24.png "$ico"/32.png "$ico"/48.png \
    "$ico"/64.png "$ico"/128.png --raw="$ico"/256.png
rm -r "$ico"
