# Static libraries built from Debian's source packages, for the binaries that must carry them: the
# Windows build's (scripts/setup-windows.sh) and the portable Linux build's (scripts/setup-linux.sh).
# Sourced after scripts/debian-archive.sh. The caller sets:
#   suite             the Debian release whose source packages are built
#   prefix            the prefix the libraries are built for
#   destdir           where that prefix is on this machine when it lies in a tree (a sysroot), else ""
#   cmake_target      (array) CMake options naming the compilers and the system built for
#   licences          a folder for each library's copyright file, or "" for none
#   library_stamp     what the libraries are built with (flags), if a change of it must build
#                     them again; "" otherwise
# and calls:
#   static_library_cmake NAME SOURCE-PACKAGE [CMAKE OPTION...]
#       built with the package's own CMake project; fetched with $fetch, by default the whole
#       source package with Debian's changes (fetch=fetch_debian_upstream_source for one whose
#       Debian part the archive no longer serves)
#   static_library_configure NAME SOURCE-PACKAGE BUILD-TARGET INSTALL-TARGETS [CONFIGURE OPTION...]
#       built with the package's configure script (INSTALL-TARGETS: make targets, space-separated)
#   static_library_jpeg
#       libjpeg-turbo's static library and headers, without its programs and SIMD code
# Each library is built once: a stamp in the prefix marks it done (with $library_stamp in it).

_static_library_done() {
  [ -f "$destdir$prefix/.$1-complete" ] && [ "$(cat "$destdir$prefix/.$1-complete")" = "${library_stamp:-}" ]
}

# _static_library_finish NAME SOURCE-PACKAGE SOURCE-FOLDER WORK: keeps the copyright file (under
# the source package's name), stamps, cleans up.
_static_library_finish() {
  local name=$1 package=$2 src=$3 work=$4 file
  if [ -n "$licences" ]; then
    mkdir -p "$licences"
    for file in debian/copyright COPYING LICENSE LICENSE.md; do
      if [ -f "$src/$file" ]; then cp "$src/$file" "$licences/$package"; break; fi
    done
    [ -f "$licences/$package" ] || { echo "no copyright file in the $package source" >&2; return 1; }
  fi
  rm -rf "$work"
  printf '%s' "${library_stamp:-}" > "$destdir$prefix/.$name-complete"
}

_static_library_failed() {
  tail -n 30 "$2/$1.log" >&2
  echo "could not build $1 from Debian's source" >&2
  return 1
}

static_library_cmake() {
  local name=$1 source=$2 work
  shift 2
  _static_library_done "$name" && return 0
  work=$(mktemp -d)
  "${fetch:-fetch_debian_source}" "$suite" "$source" "$work/src" || { echo "could not fetch Debian's $source source" >&2; return 1; }
  (cmake -S "$work/src" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${cmake_target[@]}" \
       -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF "$@" \
    && cmake --build "$work/build" && DESTDIR="$destdir" cmake --install "$work/build") >"$work/$name.log" 2>&1 \
    || { _static_library_failed "$name" "$work"; return 1; }
  _static_library_finish "$name" "$source" "$work/src" "$work"
}

static_library_configure() {
  local name=$1 source=$2 build_target=$3 install_targets=$4 work
  shift 4
  _static_library_done "$name" && return 0
  work=$(mktemp -d)
  fetch_debian_source "$suite" "$source" "$work/src" || { echo "could not fetch Debian's $source source" >&2; return 1; }
  # shellcheck disable=SC2086 # the install targets are words
  (cd "$work/src" \
    && ./configure -q --prefix="$prefix" --disable-shared --enable-static "$@" \
    && make -s -j"$(nproc)" $build_target && make -s DESTDIR="$destdir" $install_targets) >"$work/$name.log" 2>&1 \
    || { _static_library_failed "$name" "$work"; return 1; }
  _static_library_finish "$name" "$source" "$work/src" "$work"
}

static_library_jpeg() {
  local work include="$destdir$prefix/include" lib="$destdir$prefix/lib"
  _static_library_done jpeg && return 0
  work=$(mktemp -d)
  fetch_debian_source "$suite" libjpeg-turbo "$work/jpeg" || { echo "could not fetch Debian's libjpeg-turbo source" >&2; return 1; }
  (cmake -S "$work/jpeg" -B "$work/jpeg-build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${cmake_target[@]}" \
       -DCMAKE_INSTALL_PREFIX="$prefix" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
       -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF \
    && cmake --build "$work/jpeg-build" --target jpeg-static \
    && install -D -m 644 "$work/jpeg-build/libjpeg.a" "$lib/libjpeg.a" && mkdir -p "$include" \
    && install -m 644 "$work/jpeg/jpeglib.h" "$work/jpeg/jmorecfg.h" "$work/jpeg/jerror.h" "$work/jpeg/jpegint.h" \
         "$work/jpeg-build/jconfig.h" "$include/" \
    && if [ -f "$work/jpeg-build/pkgscripts/libjpeg.pc" ]; then
         install -D -m 644 "$work/jpeg-build/pkgscripts/libjpeg.pc" "$lib/pkgconfig/libjpeg.pc"
       fi) >"$work/jpeg.log" 2>&1 \
    || { _static_library_failed jpeg "$work"; return 1; }
  _static_library_finish jpeg libjpeg-turbo "$work/jpeg" "$work"
}
