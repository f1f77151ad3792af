#!/usr/bin/env bash
# Makes the Debian 13 tree that the DAW stage runs Ardour 8 in: Debian's own packages, unpacked
# by mmdebstrap into third_party/ardour8 (nothing of the machine's own packages touched), from
# the archive address this machine already uses, checked against Debian's archive key.
# Made once; made again when the package list below changes, or when a run was interrupted.
#   bash scripts/setup-ardour8.sh [TREE]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/debian-archive.sh"

tree=${1:-$root/third_party/ardour8}
# Ardour 8, its Lua tool and its VST3 scanner. (The stacks of a hung Ardour are taken by this
# machine's gdb, which reads the libraries from the tree.)
# About 700 MB.
make_debian_tree "$tree" trixie ardour
