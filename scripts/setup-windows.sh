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
jobs=$(nproc)

if [ ! -f "$prefix/.png-complete" ]; then
  work=$(mktemp -d)
  fetch_debian_source "$suite" libpng1.6 "$work/png" || fail "could not fetch Debian's libpng1.6 source"
  (cd "$work/png" \
    && ./configure -q --host=$triple --prefix="$prefix" --disable-shared --enable-static \
         CC=$triple-gcc-posix CFLAGS="-O2" CPPFLAGS="-I/usr/$triple/include" LDFLAGS="-L/usr/$triple/lib" \
    && make -s -j"$jobs" libpng16.la && make -s install-libLTLIBRARIES install-nodist_pkgincludeHEADERS \
         install-pkgincludeHEADERS install-nodist_pkgincludeHEADERS install-header-links) >"$work/png.log" 2>&1 \
    || { tail -n 30 "$work/png.log" >&2; fail "could not cross-build libpng"; }
  rm -rf "$work"
  touch "$prefix/.png-complete"
fi

if [ ! -f "$prefix/.jpeg-complete" ]; then
  work=$(mktemp -d)
  fetch_debian_source "$suite" libjpeg-turbo "$work/jpeg" || fail "could not fetch Debian's libjpeg-turbo source"
  (cmake -S "$work/jpeg" -B "$work/jpeg-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
       -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=AMD64 \
       -DCMAKE_C_COMPILER=$triple-gcc-posix -DCMAKE_RC_COMPILER=$triple-windres \
       -DCMAKE_INSTALL_PREFIX="$prefix" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
       -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF \
    && cmake --build "$work/jpeg-build" --target jpeg-static \
    && install -D -m 644 "$work/jpeg-build/libjpeg.a" "$prefix/lib/libjpeg.a" \
    && install -m 644 "$work/jpeg/jpeglib.h" "$work/jpeg/jmorecfg.h" "$work/jpeg/jerror.h" "$work/jpeg/jpegint.h" \
         "$work/jpeg-build/jconfig.h" "$prefix/include/") >"$work/jpeg.log" 2>&1 \
    || { tail -n 30 "$work/jpeg.log" >&2; fail "could not cross-build libjpeg-turbo"; }
  rm -rf "$work"
  touch "$prefix/.jpeg-complete"
fi
# cross_build_cmake NAME DEBIAN-SOURCE [CMAKE OPTION...]: a static library from Debian's source
# package, built with its own CMake project and installed into third_party/mingw64 (fetched with
# $fetch, by default the whole source package with Debian's changes).
cross_build_cmake() {
  local name=$1 source=$2 work
  shift 2
  [ -f "$prefix/.$name-complete" ] && return 0
  work=$(mktemp -d)
  "${fetch:-fetch_debian_source}" "$suite" "$source" "$work/src" || fail "could not fetch Debian's $source source"
  (cmake -S "$work/src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
       -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=AMD64 \
       -DCMAKE_C_COMPILER=$triple-gcc-posix -DCMAKE_CXX_COMPILER=$triple-g++-posix \
       -DCMAKE_RC_COMPILER=$triple-windres -DCMAKE_FIND_ROOT_PATH="/usr/$triple;$prefix" \
       -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY \
       -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY -DCMAKE_PREFIX_PATH="$prefix" \
       -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF "$@" \
    && cmake --build "$work/build" && cmake --install "$work/build") >"$work/$name.log" 2>&1 \
    || { tail -n 30 "$work/$name.log" >&2; fail "could not cross-build $source"; }
  rm -rf "$work"
  touch "$prefix/.$name-complete"
}
cross_build_cmake ogg libogg -DINSTALL_DOCS=OFF
# Debian builds libvorbis for Linux with the flags of its configure script for that system and
# Debian's own (-O2 -ffast-math -fsigned-char); built with the same, its decoder gives the same
# samples on Windows, bit for bit.
cross_build_cmake vorbis libvorbis -DCMAKE_BUILD_TYPE=None -DCMAKE_C_FLAGS="-O2 -ffast-math -fsigned-char -D_REENTRANT"
cross_build_cmake flac flac -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOCS=OFF \
    -DBUILD_CXXLIBS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=OFF -DWITH_STACK_PROTECTOR=OFF
# zunbel check's loudness. The archive serves only the upstream part of Debian's libebur128 1.2.6-1
# (its Debian part, packaging alone, answers 404); MinGW has no sys/queue.h, so its own is used.
fetch=fetch_debian_upstream_source cross_build_cmake ebur128 libebur128 -DENABLE_INTERNAL_QUEUE_H=ON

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
