#!/usr/bin/env bash
# Builds the Linux release on Debian 12 and packs it:
#   build/kestrune-zunbel-0.1.0-linux-x86_64.tar.gz   the archive: the VST3 and LV2 plug-ins, zunbel,
#                                                     the presets and install.sh, for any Linux with
#                                                     glibc 2.31 or newer
#   build/linux-deb/kestrune-zunbel_0.1.0_amd64.deb    the same binaries as a package for Debian 11,
#                                                     12 and 13 (and Ubuntu 20.04 and later)
# The set-up (scripts/setup.sh --linux-release) makes the Debian 11 tree the build is linked against
# and builds the audio and image libraries that the binaries carry, from Debian's sources.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# Let ccache share results between clones of the project.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1

bash scripts/setup.sh --linux-release
source scripts/release-build.sh
configure_release_build -DZUNBEL_BUILD_TESTS=OFF -DZUNBEL_BUILD_BENCHMARKS=OFF
cmake --build build --target zunbel_linux_archive zunbel_linux_deb
echo
echo "Linux archive: $(ls build/kestrune-zunbel-*-linux-*.tar.gz) (unpack it and run ./install.sh)"
echo "Debian package: $(ls build/linux-deb/*.deb) (sudo apt install ./$(basename "$(ls build/linux-deb/*.deb)"))"
