#!/usr/bin/env bash
# Sets up the machine, builds everything and runs the whole test suite:
#   1. the release build: every test
#   2. the Windows module, cross-built with MinGW-w64: its tests under Wine, and the comparison
#      with the Linux module (parameters, states both ways, output bit for bit)
#   3. address + undefined-behaviour sanitizers (clang): every test, plus a bounded fuzzing run
#   4. thread sanitizer (clang): the concurrency tests
# ZUNBEL_QUICK_TESTS=1 runs only the first stage.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# Let ccache share results between clones of the project.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1

bash scripts/setup.sh --windows

echo "== release build and tests (at ${SECONDS} s)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUNBEL_BUILD_TESTS=ON
cmake --build build
# The DAW stage writes here every Ardour attempt it retried and every Ardour crash after a script's
# end; the summary follows the run.
export ZUNBEL_DAW_RETRY_LOG="$root/build/daw-retries.log"
rm -f "$ZUNBEL_DAW_RETRY_LOG"
release_status=0
ctest --test-dir build --output-on-failure -j 2 || release_status=$?
if [ -s "$ZUNBEL_DAW_RETRY_LOG" ]; then
  echo "DAW stage: Ardour crashed $(wc -l < "$ZUNBEL_DAW_RETRY_LOG") time(s); $(grep -c 'retried:' "$ZUNBEL_DAW_RETRY_LOG") attempt(s) retried:"
  cat "$ZUNBEL_DAW_RETRY_LOG"
else
  echo "DAW stage: Ardour did not crash; no attempt retried"
fi
[ "$release_status" -eq 0 ] || exit "$release_status"

[ "${ZUNBEL_QUICK_TESTS:-0}" = "1" ] && exit 0

echo "== Windows module: MinGW-w64 cross-build, tests under Wine (at ${SECONDS} s)"
cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" \
    -DZUNBEL_BUILD_TESTS=ON -DZUNBEL_LINUX_BUILD_DIR="$root/build"
cmake --build build-windows
ctest --test-dir build-windows --output-on-failure

sanitizers="$root/tests/sanitizers"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$sanitizers/tsan.supp"

echo "== address and undefined-behaviour sanitizers, state fuzzing (at ${SECONDS} s)"
CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZUNBEL_SANITIZERS="address;undefined" -DZUNBEL_FUZZ=ON
cmake --build build-asan
ctest --test-dir build-asan --output-on-failure -j 2

echo "== thread sanitizer, concurrency tests (at ${SECONDS} s)"
CC=clang CXX=clang++ cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZUNBEL_SANITIZERS=thread
cmake --build build-tsan --target zunbel_stress_tests
ctest --test-dir build-tsan --output-on-failure -L concurrency
