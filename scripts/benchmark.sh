#!/usr/bin/env bash
# Builds the release configuration and runs the benchmark suite, ending with its ratio table.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1

bash scripts/setup.sh --tests --linux-release
# The peer that the host-path rows compare with: the balance LV2 of Debian's x42-plugins. Only the
# benchmarks use it, so it is installed here rather than by set-up; without it those rows are left out.
source scripts/debian-archive.sh
install_debian_packages x42-plugins \
  || echo "benchmark: x42-plugins could not be installed; the peer rows are left out" >&2
source scripts/release-build.sh
configure_release_build -DZUNBEL_BUILD_TESTS=ON -DZUNBEL_BUILD_BENCHMARKS=ON -DZUNBEL_DAW_TESTS=OFF
cmake --build build --target zunbel_benchmarks zunbel ZunbelFloor_VST3
# The open-editor rows need a display: without one, a virtual display is started for the run.
display=()
if [ -z "${DISPLAY:-}" ]; then display=(xvfb-run -a -s "-screen 0 1920x1080x24"); fi
# The machine's speed drifts over seconds: interleaving the repetitions of every benchmark keeps
# each measurement close in time to its baseline.
"${display[@]}" build/benchmarks/zunbel_benchmarks --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true "$@"
