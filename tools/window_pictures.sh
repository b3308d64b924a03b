#!/usr/bin/env bash
# Retakes docs/details-sun.png, details-moon.png, flux-spectrum.png, report-chart.png and
# recent-flux.png and site.png
# on a real X display (Xvfb), from a real NOAA file and the example campaign's report.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build --target qlr_window_pictures quillary-cli
report=$(mktemp -d)/GS-13M-campaign.qrp
build/quillary-cli batch tests/fixtures/campaign/example.csv --year 2026 --report "$report" \
    >/dev/null 2>&1 || true
export XDG_RUNTIME_DIR=$(mktemp -d)
xvfb-run -a -s '-screen 0 1280x1024x24' \
    build/tools/qlr_window_pictures tests/fixtures/noaa/curind-2025-12-19.txt "$report" \
    tests/fixtures/noaa/7day_rad-2026-12-16.txt docs
