#!/usr/bin/env bash
# The Windows part of the set-up (scripts/setup.sh --windows runs it after the common steps):
#   1. Debian's MinGW-w64 cross toolchain (posix threads), zlib for it, Wine to run the results and
#      wixl and msitools to build the installer and read it back
#   2. libpng and libjpeg, which the framework's image decoders need: Debian has no MinGW builds of
#      them, so they are cross-built from Debian's own source packages into third_party/mingw64
#   3. libogg, libvorbis and libFLAC, which the framework's Ogg Vorbis and FLAC formats need in
#      zunbel.exe (Debian's framework links the system codecs instead of its own copies), cross-built
#      the same way
#   4. Windows API declarations that this release's MinGW-w64 headers lack (Direct2D 1.2/1.3 and the
#      UI Automation provider interfaces), taken from the headers of Debian trixie's mingw-w64 12
#      and Wine 10 packages into third_party/mingw64/include, which the Windows build searches first
# Safe to run again: finished steps are skipped.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
third="$root/third_party"
prefix="$third/mingw64"
triple=x86_64-w64-mingw32
source "$root/scripts/debian-archive.sh"
fail() { echo "setup-windows: $*" >&2; exit 1; }

packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-x86-64-dev libz-mingw-w64-dev
  wine wine64 xvfb xauth wixl msitools
)
install_debian_packages "${packages[@]}" || fail "apt-get could not install: ${packages[*]}"

# Both libraries come from the machine's own Debian release.
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")

# The libraries are built for this prefix, with the MinGW-w64 cross compilers.
destdir="" licences=""
cmake_target=(
  -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=AMD64
  -DCMAKE_C_COMPILER=$triple-gcc-posix -DCMAKE_CXX_COMPILER=$triple-g++-posix
  -DCMAKE_RC_COMPILER=$triple-windres -DCMAKE_FIND_ROOT_PATH="/usr/$triple;$prefix"
  -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY
  -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY -DCMAKE_PREFIX_PATH="$prefix"
)
source "$root/scripts/static-libraries.sh"

static_library_configure png libpng1.6 libpng16.la \
    "install-libLTLIBRARIES install-nodist_pkgincludeHEADERS install-pkgincludeHEADERS install-nodist_pkgincludeHEADERS install-header-links" \
    --host=$triple CC=$triple-gcc-posix CFLAGS="-O2" CPPFLAGS="-I/usr/$triple/include" LDFLAGS="-L/usr/$triple/lib" \
  || fail "could not cross-build libpng"
static_library_jpeg || fail "could not cross-build libjpeg-turbo"
static_library_cmake ogg libogg -DINSTALL_DOCS=OFF || fail "could not cross-build libogg"
# Debian builds libvorbis for Linux with the flags of its configure script for that system and
# Debian's own (-O2 -ffast-math -fsigned-char); built with the same, its decoder gives the same
# samples on Windows, bit for bit.
static_library_cmake vorbis libvorbis -DCMAKE_BUILD_TYPE=None -DCMAKE_C_FLAGS="-O2 -ffast-math -fsigned-char -D_REENTRANT" \
  || fail "could not cross-build libvorbis"
static_library_cmake flac flac -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOCS=OFF \
    -DBUILD_CXXLIBS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=OFF -DWITH_STACK_PROTECTOR=OFF \
  || fail "could not cross-build libFLAC"
# zunbel check's loudness. The archive serves only the upstream part of Debian's libebur128 1.2.6-1
# (its Debian part, packaging alone, answers 404); MinGW has no sys/queue.h, so its own is used.
fetch=fetch_debian_upstream_source static_library_cmake ebur128 libebur128 -DENABLE_INTERNAL_QUEUE_H=ON \
  || fail "could not cross-build libebur128"

if [ ! -f "$prefix/.headers-complete" ]; then
  work=$(mktemp -d)
  fetch_debian_package trixie mingw-w64-common "$work/mingw" || fail "could not fetch trixie's mingw-w64-common"
  fetch_debian_package trixie libwine-dev "$work/wine" || fail "could not fetch trixie's libwine-dev"
  mkdir -p "$prefix/include"
  for h in d2d1_2.h d2d1_2helper.h d2d1_3.h d2d1_3helper.h d2d1effects_1.h d2d1effects_2.h d2d1svg.h; do
    install -m 644 "$work/mingw/usr/share/mingw-w64/include/$h" "$prefix/include/$h" || fail "trixie's mingw-w64 has no $h"
  done
  for h in uiautomation.h uiautomationclient.h uiautomationcore.h uiautomationcoreapi.h; do
    install -m 644 "$work/wine/usr/include/wine/wine/windows/$h" "$prefix/include/$h" || fail "trixie's Wine has no $h"
  done
  rm -rf "$work"
  touch "$prefix/.headers-complete"
fi

echo "setup-windows: ready (MinGW-w64, Wine, wixl; libpng, libjpeg, libogg, libvorbis, libFLAC and libebur128 in third_party/mingw64)"
