#!/usr/bin/env bash
# Cross-builds the 64-bit Windows plug-in on Debian 12 with MinGW-w64 and packs the download:
#   build-windows/Zunbel_artefacts/Release/VST3/Kestrune Zunbel.vst3   the bundle
#   build-windows/KestruneZunbel-0.1.0-windows-x64.zip                  the bundle, zipped
# The set-up (scripts/setup.sh --windows) installs the cross toolchain and Wine, and cross-builds
# the image libraries the framework needs. The build's own helper programs run under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# Let ccache share results between clones of the project.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
# The framework builds its code generator for this machine in a nested build of its own.
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

bash scripts/setup.sh --windows
cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" -DZUNBEL_BUILD_TESTS=OFF
cmake --build build-windows --target Zunbel_VST3
(cd build-windows && cpack -G ZIP >/dev/null)
echo
echo "Windows bundle: build-windows/Zunbel_artefacts/Release/VST3/Kestrune Zunbel.vst3"
echo "Windows download: build-windows/KestruneZunbel-0.1.0-windows-x64.zip"
echo "(copy \"Kestrune Zunbel.vst3\" into C:\\Program Files\\Common Files\\VST3)"
