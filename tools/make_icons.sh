#!/usr/bin/env bash
# Renders the application icon (res/icons/quillary.svg) into the PNG sizes the icon theme
# and the program use. Needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../res/icons"
for size in 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" quillary.svg -o "quillary-$size.png"
done
cp quillary-64.png quillary.png
