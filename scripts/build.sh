#!/usr/bin/env bash
# Sets up the machine, builds the plug-in and the zunbel tool, installs "Kestrune Zunbel.vst3"
# into ~/.vst3 (its factory presets into ~/.vst3/presets), "Kestrune Zunbel.lv2" (presets
# included) into ~/.lv2 and zunbel (with its manual page) under ~/.local, runs zunbel's demo
# render and ends by saying where zunbel went and whether that folder is on the PATH.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# Let ccache share results between clones of the project.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1

prefix="${ZUNBEL_PREFIX:-$HOME/.local}"

bash scripts/setup.sh
# Only the plug-in and the tool: the tests and benchmarks (and what they need) stay out.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUNBEL_BUILD_TESTS=OFF -DZUNBEL_BUILD_BENCHMARKS=OFF
cmake --build build --target Zunbel_VST3 Zunbel_LV2 zunbel zunbel_factory_presets
cmake --install build --component plugin --strip
cmake --install build --component tool --prefix "$prefix" --strip
"$prefix/bin/zunbel" demo
echo
echo "Installed: ${ZUNBEL_VST3_INSTALL_DIR:-$HOME/.vst3}/Kestrune Zunbel.vst3," \
     "${ZUNBEL_LV2_INSTALL_DIR:-$HOME/.lv2}/Kestrune Zunbel.lv2 and $prefix/bin/zunbel"
bash scripts/path-note.sh "$prefix/bin"
