# The release build's configuration, shared by scripts/test.sh, scripts/benchmark.sh and
# scripts/build-linux-release.sh: the portable Linux build (cmake/toolchains/linux-portable.cmake)
# in build/, whose binaries run on every Linux with glibc 2.31 or newer, this machine included.
# Sourced from the checkout's root folder:
#   configure_release_build [CMAKE OPTION...]
# A build/ configured otherwise (a plain "cmake -S . -B build") is configured afresh.
configure_release_build() {
  local toolchain
  toolchain="$(pwd)/cmake/toolchains/linux-portable.cmake"
  if [ -f build/CMakeCache.txt ] && ! grep -qxF "CMAKE_TOOLCHAIN_FILE:FILEPATH=$toolchain" build/CMakeCache.txt \
     && ! grep -qxF "CMAKE_TOOLCHAIN_FILE:UNINITIALIZED=$toolchain" build/CMakeCache.txt; then
    echo "build/ holds a build for this machine alone; configuring the release build there afresh"
    rm -rf build/CMakeCache.txt build/CMakeFiles
  fi
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" "$@"
}
