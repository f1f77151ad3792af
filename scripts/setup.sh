#!/usr/bin/env bash
# Prepares a Debian 12 machine to build the plug-in, and with options to test it:
#   1. Debian packages: what the build needs, and what each option adds
#   2. JUCE 8.0.6, from Debian's source package (with Debian's patches), into third_party/
#   3. the two editor fonts from npm, pinned and checked, into third_party/fonts/
# Options (any of them, in any order):
#   --tests        what the tests and benchmarks need: GoogleTest, Google Benchmark, lilv, a
#                  virtual display, lame, flac, oggenc, python3, lintian, gdb
#   --daw          Ardour, for the DAW stage: Debian 12's Ardour 7.3 installed, and Debian 13's
#                  Ardour 8 in a tree of its own in third_party/ardour8 (scripts/setup-ardour8.sh)
#   --sanitizers   clang and its sanitizer runtimes
#   --windows      the MinGW-w64 cross toolchain, Wine and the Windows libraries
#                  (scripts/setup-windows.sh)
#   --linux-release  the portable Linux build's Debian 11 tree and static libraries
#                  (scripts/setup-linux.sh)
#   --linux-trees  the Debian 11 and 13 trees the portable stage tests the release in
#                  (scripts/setup-linux.sh --trees)
#   --linux-aarch64  the ARM64 build's: Debian's cross compiler and qemu-user, the Debian 11 ARM64
#                  tree it builds against with its static libraries, and the Debian 11 ARM64 tree
#                  its tests run in (ZUNBEL_LINUX_ARCH=aarch64 scripts/setup-linux.sh [--trees]); the
#                  latter only with --linux-trees
# Safe to run again: finished steps are skipped.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
third="$root/third_party"
mkdir -p "$third"

step=""
fail() { echo "setup: step '$step' failed: $*" >&2; exit 1; }
trap '[ $? -ne 0 ] && echo "setup: stopped during step: $step" >&2' EXIT

source "$root/scripts/debian-archive.sh"

# ---------------------------------------------------------------- packages
step="Debian packages"
packages=(
  build-essential cmake ninja-build ccache pkg-config git ca-certificates
  dpkg-dev patch rsync
  libasound2-dev libfreetype-dev libfontconfig1-dev libcurl4-openssl-dev
  libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev
  libxrandr-dev libxrender-dev libgl-dev
  libpng-dev libjpeg-dev zlib1g-dev libflac-dev libvorbis-dev libogg-dev
  libebur128-dev
)
windows=0 daw=0 linux_release=0 linux_trees=0 linux_aarch64=0
for option in "$@"; do
  case "$option" in
    --tests)
      packages+=(libgtest-dev libgmock-dev libbenchmark-dev liblilv-dev lv2-dev libxtst-dev
                 xvfb xauth imagemagick fonts-dejavu-core lame flac vorbis-tools python3 lintian gdb) ;;
    --daw) packages+=(ardour gdb mmdebstrap); daw=1 ;;
    --sanitizers) packages+=(clang libclang-rt-14-dev) ;;
    --windows) windows=1 ;;
    --linux-release) linux_release=1 ;;
    --linux-trees) linux_trees=1 ;;
    --linux-aarch64) linux_aarch64=1 ;;
    *) fail "unknown option $option (--tests, --daw, --sanitizers, --windows, --linux-release, --linux-trees, --linux-aarch64)" ;;
  esac
done
# npm may already come with a Node.js of another origin; Debian's would conflict with it.
command -v npm >/dev/null 2>&1 || packages+=(npm)
install_debian_packages "${packages[@]}" \
  || fail "apt-get could not install the packages; check the network and /etc/apt sources"

# ---------------------------------------------------------------- JUCE
step="JUCE 8.0.6 source"
juce_version="8.0.6+ds-2"
# The source package as fetched, never changed; the build uses third_party/juce, made from it
# and the framework fixes by scripts/patch-juce.sh. The listing of its files (.zunbel-pristine,
# scripts/juce-tree.sh) is taken when it is unpacked, after dpkg-source has checked the package's
# checksums, and it is held to that listing: a tree changed since is fetched again.
juce_source="$third/juce-source"
source "$root/scripts/juce-tree.sh"
if [ -f "$juce_source/.complete" ]; then
  if [ ! -f "$juce_source/.zunbel-pristine" ]; then
    echo "setup: $juce_source has no listing of its files (an older set-up unpacked it); fetching it again"
    rm -f "$juce_source/.complete"
  else
    differences=$(juce_tree_differences "$juce_source/.zunbel-pristine" <(juce_tree_listing "$juce_source"))
    if [ -n "$differences" ]; then
      echo "setup: $juce_source differs from what was unpacked ($(juce_tree_summary "$differences")); fetching it again"
      rm -f "$juce_source/.complete"
    fi
  fi
fi
if [ ! -f "$juce_source/.complete" ]; then
  # Debian's trixie suite holds JUCE 8.0.6; only its source package is used.
  fetch_debian_source trixie "juce=$juce_version" "$juce_source" \
    || fail "apt-get source juce=$juce_version did not work; check the network and /etc/apt sources"
  grep -q 'VERSION 8.0.6' "$juce_source/CMakeLists.txt" || fail "unpacked JUCE is not version 8.0.6"
  juce_tree_listing "$juce_source" > "$third/.juce-source-listing.part"
  mv "$third/.juce-source-listing.part" "$juce_source/.zunbel-pristine"
  touch "$juce_source/.complete"
fi

step="framework fixes"
bash "$root/scripts/patch-juce.sh" "$juce_source" "$third/juce" || fail "the framework fixes in patches/juce did not apply"

# ---------------------------------------------------------------- fonts
step="fonts from npm"
fonts_dir="$third/fonts"
fonts=(
  "@expo-google-fonts/chakra-petch@0.4.1|400Regular/ChakraPetch_400Regular.ttf|ChakraPetch-Regular.ttf|75a36533799a5354f59fe4263fdb5c4077d80c0284d9c68ca9d518a6a4cf0333"
  "@expo-google-fonts/vt323@0.4.1|400Regular/VT323_400Regular.ttf|VT323-Regular.ttf|cee34b1d391e4b77b07b514f2c9c98fb2f60b49d4936fde107d212cceac5e012"
)
mkdir -p "$fonts_dir"
for entry in "${fonts[@]}"; do
  IFS='|' read -r pkg inner name sum <<<"$entry"
  target="$fonts_dir/$name"
  if [ -f "$target" ] && echo "$sum  $target" | sha256sum -c --status; then continue; fi
  tmp=$(mktemp -d)
  (cd "$tmp" && npm pack --silent "$pkg" >/dev/null 2>&1) || { rm -rf "$tmp"; fail "npm pack $pkg did not work; check the npm registry settings"; }
  tar -xzf "$tmp"/*.tgz -C "$tmp" || { rm -rf "$tmp"; fail "could not unpack $pkg"; }
  cp "$tmp/package/$inner" "$target.part"
  rm -rf "$tmp"
  if ! echo "$sum  $target.part" | sha256sum -c --status; then
    rm -f "$target.part"
    fail "$name from $pkg does not have the expected SHA-256 sum"
  fi
  mv "$target.part" "$target"
done

if [ "$daw" = 1 ]; then
  step="Ardour 8 in a Debian 13 tree"
  bash "$root/scripts/setup-ardour8.sh" "$third/ardour8" || fail "the Debian 13 tree for Ardour 8 could not be made"
fi

if [ "$windows" = 1 ]; then
  step="Windows cross-build tools"
  bash "$root/scripts/setup-windows.sh" || fail "the Windows set-up did not work"
fi

if [ "$linux_release" = 1 ]; then
  step="portable Linux build"
  bash "$root/scripts/setup-linux.sh" || fail "the portable Linux build's tree and libraries could not be made"
fi

if [ "$linux_aarch64" = 1 ]; then
  step="portable Linux build for ARM64"
  ZUNBEL_LINUX_ARCH=aarch64 bash "$root/scripts/setup-linux.sh" \
    || fail "the ARM64 build's cross compiler, tree and libraries could not be made"
fi

if [ "$linux_trees" = 1 ]; then
  step="Debian 11 and 13 trees"
  bash "$root/scripts/setup-linux.sh" --trees || fail "the trees the release is tested in could not be made"
  if [ "$linux_aarch64" = 1 ]; then
    step="Debian 11 ARM64 tree"
    ZUNBEL_LINUX_ARCH=aarch64 bash "$root/scripts/setup-linux.sh" --trees || fail "the ARM64 tree the release is tested in could not be made"
  fi
fi

step="done"
echo "setup: ready (JUCE in third_party/juce, fonts in third_party/fonts$([ "$daw" = 1 ] && echo ", Ardour 8 in third_party/ardour8"))"
