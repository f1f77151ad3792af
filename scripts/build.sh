#!/usr/bin/env bash
# Sets up the machine, builds the plug-in and the zunbel tool, installs "Kestrune Zunbel.vst3"
# into ~/.vst3 and zunbel into ~/.local/bin, and ends with zunbel's demo render.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# Let ccache share results between clones of the project.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1

prefix="${ZUNBEL_PREFIX:-$HOME/.local}"

bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --target Zunbel_VST3 zunbel
cmake --install build --component plugin
cmake --install build --component tool --prefix "$prefix"
echo "Installed: ${ZUNBEL_VST3_INSTALL_DIR:-$HOME/.vst3}/Kestrune Zunbel.vst3 and $prefix/bin/zunbel"
"$prefix/bin/zunbel" demo
