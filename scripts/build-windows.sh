#!/usr/bin/env bash
# Cross-builds the 64-bit Windows plug-in and zunbel.exe on Debian 12 with MinGW-w64 and packs the
# downloads:
#   build-windows/Zunbel_artefacts/Release/VST3/Kestrune Zunbel.vst3   the bundle
#   build-windows/tools/zunbel/zunbel.exe                               the command-line tool
#   build-windows/KestruneZunbel-0.1.0-windows-x64.msi                  the installer
#   build-windows/KestruneZunbel-0.1.0-windows-x64.zip                  the bundle, README and licence
# The set-up (scripts/setup.sh --windows) installs the cross toolchain, Wine and wixl, and
# cross-builds the image and audio libraries the framework needs. The build's own helper programs
# run under Wine.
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
cmake --build build-windows --target Zunbel_VST3 zunbel zunbel_windows_installer
(cd build-windows && cpack -G ZIP >/dev/null)
echo
echo "Windows bundle: build-windows/Zunbel_artefacts/Release/VST3/Kestrune Zunbel.vst3"
echo "Windows installer: build-windows/KestruneZunbel-0.1.0-windows-x64.msi (msiexec /i ... /qn installs silently)"
echo "Windows zip: build-windows/KestruneZunbel-0.1.0-windows-x64.zip"
echo "(or copy \"Kestrune Zunbel.vst3\" into C:\\Program Files\\Common Files\\VST3)"
