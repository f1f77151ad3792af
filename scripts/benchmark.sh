#!/usr/bin/env bash
# Builds the release configuration and runs the benchmark suite, ending with its ratio table.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1

bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --target zunbel_benchmarks zunbel
# The machine's speed drifts over seconds: interleaving the repetitions of every benchmark keeps
# each measurement close in time to its baseline.
build/benchmarks/zunbel_benchmarks --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true "$@"
