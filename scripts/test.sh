#!/usr/bin/env bash
# Sets up the machine, builds and runs the test suite, by stages:
#   release   the release build (the portable Linux build, cmake/toolchains/linux-portable.cmake):
#             every test but the DAW and portable stages
#   daw       the release build: the plug-in in Ardour (ctest label daw)
#   portable  the release build as users get it: the archive and the .deb, the ELF floor, and in a
#             Debian 11 and a Debian 13 tree the archive installed, renders and checks against the
#             references, both plug-in formats hosted, the editor painted, the .deb with apt
#             (ctest label portable); the trees are made while the build runs
#   arm64     the ARM64 release, cross-built in build-aarch64 (the shipped binaries and the programs
#             the tests run, no more): the core and module tests, the reference renders and checks,
#             the archive's ELF floor and its installer, the .deb, every program an ARM64 one run
#             by qemu-user in a Debian 11 ARM64 tree; its set-up and trees are made while the
#             stages before it run
#   windows   the Windows module, cross-built with MinGW-w64: its tests under Wine, and the
#             comparison with the Linux module (parameters, states both ways, output bit for bit)
#   asan      address + undefined-behaviour sanitizers (clang): every test, plus a bounded
#             fuzzing run of the module's state entry points
#   tsan      thread sanitizer (clang): the concurrency tests
#   bash scripts/test.sh [STAGE]...     (no stage: all of them, in this order, as CI runs them)
# Each stage sets up only what it needs. ZUNBEL_QUICK_TESTS=1 with no stage runs release and daw.
# The DAW stage runs every test in Ardour 8 and in Ardour 7.3; ZUNBEL_DAW_ARDOUR=8 (or 7) runs
# them in that Ardour alone.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

all_stages=(release daw portable arm64 windows asan tsan)
stages=("$@")
if [ ${#stages[@]} -eq 0 ]; then
  if [ "${ZUNBEL_QUICK_TESTS:-0}" = "1" ]; then stages=(release daw); else stages=("${all_stages[@]}"); fi
fi
wants() { local s; for s in "${stages[@]}"; do [ "$s" = "$1" ] && return 0; done; return 1; }
for stage in "${stages[@]}"; do
  case " ${all_stages[*]} " in *" $stage "*) ;; *) echo "test: unknown stage '$stage' (${all_stages[*]})" >&2; exit 2 ;; esac
done

# Let ccache share results between clones of the project.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1

setup_options=(--tests)
{ wants release || wants daw || wants portable || wants windows; } && setup_options+=(--linux-release)
wants daw && setup_options+=(--daw)
{ wants asan || wants tsan; } && setup_options+=(--sanitizers)
wants windows && setup_options+=(--windows)
bash scripts/setup.sh "${setup_options[@]}"

# What the portable and ARM64 stages need only after their builds is made while the builds run,
# each in the background, its output shown if it fails: the Debian 11 and 13 trees the portable
# stage tests in; for ARM64, all of its set-up (the cross compiler, the tree it builds against and
# its static libraries, the Debian 11 ARM64 tree it tests in), mostly downloading and unpacking.
declare -A background_pid=()
declare -A background_what=([trees]="the trees the release is tested in" [arm64]="the ARM64 build's set-up and tree")
start_in_background() {   # start_in_background NAME COMMAND
  mkdir -p build
  # (in a process group of its own, ended whole if the run stops before it is waited for)
  setsid bash -c "set -e; $2" > "build/background-$1.log" 2>&1 &
  background_pid[$1]=$!
}
trap 'for pid in "${background_pid[@]}"; do kill -- "-$pid" 2>/dev/null; done; true' EXIT
wait_for() {   # wait_for NAME
  [ -n "${background_pid[$1]:-}" ] || return 0
  if ! wait "${background_pid[$1]}"; then
    cat "build/background-$1.log"
    echo "test: ${background_what[$1]} could not be made" >&2
    exit 1
  fi
  unset "background_pid[$1]"
}
wants portable && start_in_background trees "bash scripts/setup-linux.sh --trees"
wants arm64 && start_in_background arm64 \
  "export ZUNBEL_LINUX_ARCH=aarch64; bash scripts/setup-linux.sh; bash scripts/setup-linux.sh --trees"

# The release build serves the release, DAW and portable stages, and the Windows stage's comparison.
if wants release || wants daw || wants windows || wants portable; then
  echo "== release build (at ${SECONDS} s)"
  daw_tests=OFF
  wants daw && daw_tests=ON
  source scripts/release-build.sh
  configure_release_build -DZUNBEL_BUILD_TESTS=ON -DZUNBEL_BUILD_BENCHMARKS=ON -DZUNBEL_DAW_TESTS=$daw_tests
  if wants release || wants daw || wants windows; then
    cmake --build build
  else
    # The portable stage alone needs the release's binaries, the hosts it runs in the trees and the
    # tool that makes the reference inputs' renders.
    cmake --build build --target zunbel_linux_archive zunbel_linux_deb zunbel_tree_host zunbel
  fi
fi

if wants release || wants daw; then
  # The release stage runs every test that belongs to no other stage.
  excluded=(portable) label=() what="release tests and the DAW stage"
  if ! wants daw; then excluded+=(daw) what="release tests"; elif ! wants release; then label=(-L daw) what="the DAW stage"; fi
  if wants daw; then
    case "${ZUNBEL_DAW_ARDOUR:-both}" in
      both) ;;
      7|8)
        other=7; [ "$ZUNBEL_DAW_ARDOUR" = 7 ] && other=8
        if wants release; then excluded+=("daw-ardour$other"); else label=(-L "daw-ardour$ZUNBEL_DAW_ARDOUR"); fi
        what="$what (Ardour $ZUNBEL_DAW_ARDOUR alone)" ;;
      *) echo "test: ZUNBEL_DAW_ARDOUR is 7, 8 or both, not '$ZUNBEL_DAW_ARDOUR'" >&2; exit 2 ;;
    esac
  fi
  if wants release; then label=(-LE "$(IFS='|'; echo "${excluded[*]}")"); fi
  echo "== $what (at ${SECONDS} s)"
  # The DAW stage writes here every Ardour attempt it retried and every Ardour crash after a
  # script's end; the summary follows the run.
  export ZUNBEL_DAW_RETRY_LOG="$root/build/daw-retries.log"
  rm -f "$ZUNBEL_DAW_RETRY_LOG"
  release_status=0
  ctest --test-dir build --output-on-failure -j 2 "${label[@]}" || release_status=$?
  if wants daw; then
    if [ -s "$ZUNBEL_DAW_RETRY_LOG" ]; then
      echo "DAW stage: Ardour crashed $(wc -l < "$ZUNBEL_DAW_RETRY_LOG") time(s); $(grep -c 'retried:' "$ZUNBEL_DAW_RETRY_LOG") attempt(s) retried:"
      cat "$ZUNBEL_DAW_RETRY_LOG"
    else
      echo "DAW stage: Ardour did not crash; no attempt retried"
    fi
  fi
  [ "$release_status" -eq 0 ] || exit "$release_status"
fi

if wants portable; then
  echo "== the portable Linux release: archive, .deb, ELF floor, Debian 11 and 13 trees (at ${SECONDS} s)"
  cmake --build build --target zunbel_linux_archive zunbel_linux_deb
  wait_for trees
  ctest --test-dir build --output-on-failure -j 2 -L portable
fi

if wants arm64; then
  echo "== ARM64: cross-built, tested under qemu-user in a Debian 11 ARM64 tree (at ${SECONDS} s)"
  wait_for arm64
  source scripts/release-build.sh
  configure_cross_release_build aarch64 -DZUNBEL_BUILD_TESTS=ON -DZUNBEL_BUILD_BENCHMARKS=OFF
  cmake --build build-aarch64 --target all zunbel_linux_archive
  ctest --test-dir build-aarch64 --output-on-failure -j 2
fi

if wants windows; then
  echo "== Windows module: MinGW-w64 cross-build, tests under Wine (at ${SECONDS} s)"
  cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" \
      -DZUNBEL_BUILD_TESTS=ON -DZUNBEL_LINUX_BUILD_DIR="$root/build"
  cmake --build build-windows
  ctest --test-dir build-windows --output-on-failure
fi

sanitizers="$root/tests/sanitizers"
# intercept_tls_get_addr=0: clang 14's sanitizer runtime takes a module's dynamic TLS block for one
# with the header of glibc 2.19 whenever the block happens to start 16 bytes into a page, and its
# leak checker then reads a made-up range and crashes at exit ("Tracer caught signal 11"); which
# test meets it depends on where memory happens to fall (fixed in LLVM 17's runtime).
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$sanitizers/tsan.supp"

if wants asan; then
  echo "== address and undefined-behaviour sanitizers, state fuzzing (at ${SECONDS} s)"
  CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DZUNBEL_SANITIZERS="address;undefined" -DZUNBEL_FUZZ=ON
  cmake --build build-asan
  ctest --test-dir build-asan --output-on-failure -j 2
fi

if wants tsan; then
  echo "== thread sanitizer, concurrency tests (at ${SECONDS} s)"
  CC=clang CXX=clang++ cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DZUNBEL_SANITIZERS=thread
  cmake --build build-tsan --target zunbel_stress_tests
  ctest --test-dir build-tsan --output-on-failure -L concurrency
fi
echo "== done: ${stages[*]} (at ${SECONDS} s)"
