#!/usr/bin/env bash
# The portable Linux build's part of the set-up (scripts/setup.sh --linux-release runs it, and
# --linux-aarch64 with ZUNBEL_LINUX_ARCH=aarch64):
#   1. a Debian 11 tree to build against, third_party/linux-sysroot-<arch>: glibc 2.31's headers and
#      link libraries, the headers of freetype, fontconfig and the X11 libraries (which the framework
#      loads at run time), and for the tests lilv and libXtst; made by mmdebstrap, with its links
#      made relative so that this machine's compilers can use it from outside
#   2. in its /usr/local, built from Debian 12's source packages by Debian 12's compiler (the one the
#      build uses, cmake/linux/PortableCompiler.cmake), static and position-independent: zlib,
#      libpng, libjpeg-turbo, libogg, libvorbis, libFLAC and libebur128, which the release's binaries
#      carry; Google Benchmark for the benchmarks (x86-64); each one's copyright file in
#      /usr/local/share/licences, with the C++ runtime's
#   3. libglibc-floor.a (cmake/linux/glibc-floor.c): what Debian 12's static C++ library asks of the
#      C library beyond glibc 2.31
# With --trees, it also makes the systems the release is tested in (made while the build runs:
# scripts/test.sh starts it beside the build):
#   third_party/debian11-<arch> and third_party/debian13-<arch>: Debian 11 and 13 with what a desktop
#   has (C and C++ runtimes, freetype, fontconfig and a font, the X11 client libraries) and lilv
#   for the LV2 test host; nothing else (for aarch64, Debian 11 alone)
# ZUNBEL_LINUX_ARCH picks the architecture: x86_64 (the default) or aarch64. A tree of another
# architecture than this machine's is unpacked, never configured (its programs cannot run here
# but through qemu-user, which the set-up installs with the cross compiler). Safe to run again:
# finished steps are skipped; a tree is made again when its package list changes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
third="$root/third_party"
source "$root/scripts/debian-archive.sh"
fail() { echo "setup-linux: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "needs root (mmdebstrap makes its trees in mount namespaces)"

arch=${ZUNBEL_LINUX_ARCH:-x86_64}
case "$arch" in
  x86_64) triplet=x86_64-linux-gnu debian_arch=amd64 ;;
  aarch64) triplet=aarch64-linux-gnu debian_arch=arm64 ;;
  *) fail "no portable build for '$arch' (x86_64, aarch64)" ;;
esac
sysroot="$third/linux-sysroot-$arch"
# Another architecture's trees are made for it (make_debian_tree), its libraries by Debian's cross
# compiler, and its programs run through qemu-user.
foreign=0
if [ "$arch" != "$(uname -m)" ]; then
  foreign=1
  export tree_arch=$debian_arch
  install_debian_packages "g++-$triplet" qemu-user || fail "apt-get could not install the cross compiler and qemu-user"
fi

# Absolute links inside a tree point into this machine's root; the compilers and linkers follow them
# from outside the tree, so they are made relative.
relative_links() {
  local tree=$1 link target
  while IFS= read -r -d '' link; do
    target=$(readlink "$link")
    ln -sfn "$(realpath -m --relative-to="$(dirname "$link")" "$tree$target")" "$link"
  done < <(find "$tree" -type l -lname '/*' -print0)
}

if [ "${1:-}" = --trees ]; then
  # What a desktop has, and the LV2 test host's lilv; fontconfig's configuration and one font, as on
  # any desktop. No -dev package, no FLAC, no libebur128: libpng and zlib only as freetype needs them.
  desktop=(libstdc++6 libgcc-s1 libfreetype6 libfontconfig1 fontconfig-config fonts-dejavu-core
           libx11-6 libxext6 libxrandr2 libxinerama1 libxcursor1 libxrender1 libxcomposite1 liblilv-0-0)
  if [ "$foreign" = 1 ]; then
    # Entered through qemu-user with the tree as the root its files come from (qemu-aarch64 -L), not
    # with chroot: its absolute links would point into this machine's root, so they are made relative.
    tree_hook=relative_links make_debian_tree "$third/debian11-$arch" bullseye "${desktop[@]}" \
      || fail "could not make the Debian 11 tree"
    echo "setup-linux: tree ready (third_party/debian11-$arch)"
    exit 0
  fi
  make_debian_tree "$third/debian11-$arch" bullseye "${desktop[@]}" || fail "could not make the Debian 11 tree"
  make_debian_tree "$third/debian13-$arch" trixie "${desktop[@]}" || fail "could not make the Debian 13 tree"
  echo "setup-linux: trees ready (third_party/debian11-$arch, third_party/debian13-$arch)"
  exit 0
fi

install_debian_packages mmdebstrap googletest || fail "apt-get could not install mmdebstrap and googletest"

# 1. The tree built against. The machine's own zlib and libpng development files in it are removed
#    (freetype's brings them): nothing can link them in place of the static ones below.
sysroot_packages=(libc6-dev libfreetype-dev libfontconfig-dev libx11-dev libxext-dev libxrandr-dev
                  libxinerama-dev libxcursor-dev libxrender-dev libxcomposite-dev libxtst-dev liblilv-dev)
sysroot_hook() {
  relative_links "$1"
  rm -f "$1/usr/lib/$triplet"/{libz,libpng,libpng16}.{so,a}
}
tree_hook=sysroot_hook make_debian_tree "$sysroot" bullseye "${sysroot_packages[@]}" \
  || fail "could not make the Debian 11 tree to build against"

# 2. The libraries, from the machine's own Debian release (its compiler builds them and the plug-in).
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
prefix=/usr/local
destdir="$sysroot"
licences="$sysroot$prefix/share/licences"
cmake_target=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/linux-portable.cmake" -DZUNBEL_LINUX_ARCH="$arch"
              -DCMAKE_POSITION_INDEPENDENT_CODE=ON)
source "$root/scripts/static-libraries.sh"
# Debian's own flags for its packages (optimisation, hardening), as its builds of them use, without
# assertions, as their release builds (and Debian's) are made.
debian_cflags="$(DEB_HOST_ARCH=$debian_arch dpkg-buildflags --get CPPFLAGS) $(DEB_HOST_ARCH=$debian_arch dpkg-buildflags --get CFLAGS | sed 's/-ffile-prefix-map=[^ ]*//') -fPIC -DNDEBUG"
# The compiler, with what it cannot work without (on aarch64: no contraction, and the tree's headers
# alone), as the build's: cmake/linux/PortableCompiler.cmake says which.
compiler=$(cmake -DLANGUAGE=C -DARCH="$arch" -DSYSROOT="$sysroot" -P "$root/cmake/linux/PortableCompiler.cmake") \
  || fail "no compiler for $arch"
# A change of them builds every library again.
library_stamp="cflags=$debian_cflags"
[ "$arch" = x86_64 ] || library_stamp="$library_stamp compiler=$compiler"
sysroot_cc="$compiler --sysroot=$sysroot"
sysroot_ldflags="-B$sysroot/usr/lib/$triplet/ -L$sysroot$prefix/lib -L$sysroot/usr/lib/$triplet -L$sysroot/lib/$triplet"

# 3 first: every link against the tree, the libraries' own checks included, takes it in.
floor_source="$root/cmake/linux/glibc-floor.c"
floor_stamp="$sysroot$prefix/lib/.glibc-floor-$(sha256sum "$floor_source" | cut -c1-16)"
if [ ! -f "$floor_stamp" ]; then
  mkdir -p "$sysroot$prefix/lib"
  work=$(mktemp -d)
  $sysroot_cc $debian_cflags -c "$floor_source" -o "$work/glibc-floor.o" \
    && ar rcs "$work/libglibc-floor.a" "$work/glibc-floor.o" \
    && mv "$work/libglibc-floor.a" "$sysroot$prefix/lib/" || fail "could not build $floor_source"
  rm -rf "$work" "$sysroot$prefix/lib"/.glibc-floor-*
  touch "$floor_stamp"
fi

if [ ! -f "$sysroot$prefix/.zlib-complete" ] || [ "$(cat "$sysroot$prefix/.zlib-complete")" != "$library_stamp" ]; then
  work=$(mktemp -d)
  fetch_debian_source "$suite" zlib "$work/src" || fail "could not fetch Debian's zlib source"
  # (CHOST names a cross compiler's archiver; this machine's own needs none)
  cross=()
  [ "$foreign" = 0 ] || cross=(CHOST="$triplet")
  (cd "$work/src" && env CC="$sysroot_cc" CFLAGS="$debian_cflags" "${cross[@]}" ./configure --static --prefix="$prefix" \
     && make -s -j"$(nproc)" libz.a && make -s DESTDIR="$sysroot" install) >"$work/zlib.log" 2>&1 \
    || { tail -n 30 "$work/zlib.log" >&2; fail "could not build zlib"; }
  mkdir -p "$licences" && cp "$work/src/debian/copyright" "$licences/zlib"
  rm -rf "$work"
  printf '%s' "$library_stamp" > "$sysroot$prefix/.zlib-complete"
fi
static_library_configure png libpng1.6 all install \
    --host="$triplet" --with-pic CC="$sysroot_cc" CFLAGS="$debian_cflags" CPPFLAGS="-I$sysroot$prefix/include" \
    LDFLAGS="$sysroot_ldflags" \
  || fail "could not build libpng"
static_library_jpeg || fail "could not build libjpeg-turbo"
static_library_cmake ogg libogg -DINSTALL_DOCS=OFF -DCMAKE_BUILD_TYPE=None -DCMAKE_C_FLAGS="$debian_cflags" \
  || fail "could not build libogg"
# Debian builds libvorbis with the flags of its configure script for Linux and its own
# (-O2 -ffast-math -fsigned-char): its decoder gives the same samples only when built with the same.
static_library_cmake vorbis libvorbis -DCMAKE_BUILD_TYPE=None -DCMAKE_C_FLAGS="$debian_cflags -ffast-math -fsigned-char -D_REENTRANT" \
  || fail "could not build libvorbis"
static_library_cmake flac flac -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOCS=OFF -DBUILD_CXXLIBS=OFF \
    -DINSTALL_MANPAGES=OFF -DWITH_OGG=OFF -DCMAKE_BUILD_TYPE=None -DCMAKE_C_FLAGS="$debian_cflags" \
  || fail "could not build libFLAC"
fetch=fetch_debian_upstream_source static_library_cmake ebur128 libebur128 -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_C_FLAGS="$debian_cflags" || fail "could not build libebur128"
# (The benchmarks are built for x86-64 alone.)
[ "$arch" != x86_64 ] || licences="" static_library_cmake benchmark benchmark -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
    -DBENCHMARK_ENABLE_WERROR=OFF -DGIT_VERSION=0.0.0 || fail "could not build Google Benchmark"

# In a prefix of static libraries alone, what a library needs privately is needed by whoever links
# it: the private parts of the pkg-config files are made public.
for pc in "$sysroot$prefix"/lib/pkgconfig/*.pc; do
  awk '/^Libs\.private:/ { sub(/^Libs\.private:[ \t]*/, ""); libs = libs " " $0; next }
       /^Requires\.private:/ { sub(/^Requires\.private:[ \t]*/, ""); needs = needs " " $0; next }
       { line[++n] = $0 }
       END {
         for (i = 1; i <= n; i++) {
           if (line[i] ~ /^Libs:/) line[i] = line[i] libs
           else if (line[i] ~ /^Requires:/) { seen = 1; if (needs != "") line[i] = line[i] (line[i] ~ /^Requires:[ \t]*$/ ? "" : ",") needs }
           print line[i]
         }
         if (!seen && needs != "") print "Requires:" needs
       }' "$pc" > "$pc.public" && mv "$pc.public" "$pc"
done

if [ ! -f "$licences/libstdc++" ]; then
  work=$(mktemp -d)
  fetch_debian_package "$suite" "gcc-$(gcc -dumpversion | cut -d. -f1)-base" "$work/gcc" \
    || fail "could not fetch the C++ runtime's copyright file"
  cp "$work"/gcc/usr/share/doc/gcc-*-base/copyright "$licences/libstdc++"
  rm -rf "$work"
fi

echo "setup-linux: ready (the Debian 11 tree to build against, with the static libraries, in third_party/linux-sysroot-$arch)"
