#!/usr/bin/env bash
# Builds the release tree and measures: the core micro-benchmarks (Google Benchmark) and
# one whole quillary-cli call (hyperfine). Targets: each G/T under 1 us, the parser over
# 200 MB/s, a CLI call under 5 ms.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
qlr_install_missing hyperfine xvfb linux-perf poppler-utils
qlr_build build -DQLR_BUILD_TESTS=ON -DQLR_BUILD_BENCH=ON

build/bench/qlr_bench --benchmark_min_time=0.2
hyperfine --warmup 20 --runs 200 -N \
    'build/quillary-cli gt --source sun --delta 19.01 --flux 100,120,125,150,250,550'

# A campaign of 10^6 rows: the batch against the bare computation loop, and its memory.
build/bench/qlr_batch_bench build/quillary-cli 1000000
build/bench/qlr_batch_bench /usr/bin/true 10 >/dev/null # warm the file cache helper

# Campaigns with the features a real one uses (--report, a site), and the acceptance PDF.
bench/campaign_bench.sh build
bench/pdf_bench.sh build

# The desktop program's start against a bare Qt window (CPU time at the first expose).
bench/start_bench.sh build 60
