# The release builds' configuration, shared by scripts/test.sh, scripts/benchmark.sh and
# scripts/build-linux-release.sh: the portable Linux build (cmake/toolchains/linux-portable.cmake),
# whose binaries run on every Linux with glibc 2.31 or newer. Sourced from the checkout's root folder:
#   configure_release_build [CMAKE OPTION...]        in build/, for this machine's architecture (this
#                                                    machine included)
#   configure_cross_release_build ARCH [CMAKE OPTION...]
#                                                    in build-ARCH/, for another (aarch64), cross-built
# A folder configured otherwise (a plain "cmake -S . -B build") is configured afresh.
_configure_portable_build() {
  local dir=$1 toolchain
  shift
  toolchain="$(pwd)/cmake/toolchains/linux-portable.cmake"
  if [ -f "$dir/CMakeCache.txt" ] && ! grep -qxF "CMAKE_TOOLCHAIN_FILE:FILEPATH=$toolchain" "$dir/CMakeCache.txt" \
     && ! grep -qxF "CMAKE_TOOLCHAIN_FILE:UNINITIALIZED=$toolchain" "$dir/CMakeCache.txt"; then
    echo "$dir/ holds a build for this machine alone; configuring the release build there afresh"
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
  fi
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" "$@"
}

configure_release_build() {
  _configure_portable_build build "$@"
}

configure_cross_release_build() {
  local arch=$1
  shift
  _configure_portable_build "build-$arch" -DZUNBEL_LINUX_ARCH="$arch" "$@"
}
