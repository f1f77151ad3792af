#!/usr/bin/env bash
# Builds the Linux release on Debian 12 and packs it, for each architecture asked for (x86_64, the
# default, and aarch64):
#   bash scripts/build-linux-release.sh [x86_64] [aarch64]
#   build/kestrune-zunbel-0.1.0-linux-x86_64.tar.gz    the archive for 64-bit PCs: the VST3 and LV2
#                                                     plug-ins, zunbel, the presets and install.sh,
#                                                     for any Linux with glibc 2.31 or newer
#   build/linux-deb/kestrune-zunbel_0.1.0_amd64.deb    the same binaries as a package for Debian 11,
#                                                     12 and 13 (and Ubuntu 20.04 and later)
#   build-aarch64/kestrune-zunbel-0.1.0-linux-aarch64.tar.gz
#                                                     the archive for 64-bit ARM (Raspberry Pi 4 and 5
#                                                     with a 64-bit system, ARM boards and laptops),
#                                                     cross-built here
#   build-aarch64/linux-deb/kestrune-zunbel_0.1.0_arm64.deb
#                                                     the same as a package for 64-bit ARM Debian 11,
#                                                     12 and 13, Raspberry Pi OS and Ubuntu
# The set-up (scripts/setup.sh --linux-release, --linux-aarch64) makes the Debian 11 trees the builds
# are linked against and builds the audio and image libraries that the binaries carry, from
# Debian's sources.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

arches=("$@")
[ ${#arches[@]} -gt 0 ] || arches=(x86_64)
setup_options=()
for arch in "${arches[@]}"; do
  case "$arch" in
    x86_64) setup_options+=(--linux-release) ;;
    aarch64) setup_options+=(--linux-aarch64) ;;
    *) echo "build-linux-release: no release for '$arch' (x86_64, aarch64)" >&2; exit 2 ;;
  esac
done

# Let ccache share results between clones of the project.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1

bash scripts/setup.sh "${setup_options[@]}"
source scripts/release-build.sh
made=()
for arch in "${arches[@]}"; do
  if [ "$arch" = x86_64 ]; then
    dir=build machine="64-bit PCs"
    configure_release_build -DZUNBEL_BUILD_TESTS=OFF -DZUNBEL_BUILD_BENCHMARKS=OFF
  else
    dir=build-$arch machine="$arch machines"
    configure_cross_release_build "$arch" -DZUNBEL_BUILD_TESTS=OFF -DZUNBEL_BUILD_BENCHMARKS=OFF
  fi
  cmake --build "$dir" --target zunbel_linux_archive zunbel_linux_deb
  deb=$(ls "$dir"/linux-deb/*.deb)
  made+=("Linux archive for $machine: $(ls "$dir"/kestrune-zunbel-*-linux-"$arch".tar.gz) (unpack it on such a machine and run ./install.sh)"
         "Debian package for $machine: $deb (on such a machine: sudo apt install ./$(basename "$deb"))")
done
echo
printf '%s\n' "${made[@]}"
