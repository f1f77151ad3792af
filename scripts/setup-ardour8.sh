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
packages=(ardour)
stamp="suite=trixie packages=${packages[*]}"
if [ -f "$tree/.zunbel-tree" ] && [ "$(cat "$tree/.zunbel-tree")" = "$stamp" ]; then
  exit 0
fi

install_debian_packages mmdebstrap
uri=$(_debian_archive_uri)
part="$tree.part"
# A run interrupted here leaves no mount behind: mmdebstrap mounts in a namespace of its own.
rm -rf --one-file-system "$part"
echo "making the Debian 13 tree for Ardour 8 in $tree (some minutes, about 700 MB)"
# Documentation, manual pages and translations are left out: the tests never read them.
unshare --mount --propagation private mmdebstrap --quiet --variant=apt --include="$(IFS=,; echo "${packages[*]}")" \
    --dpkgopt='path-exclude=/usr/share/doc/*' --dpkgopt='path-exclude=/usr/share/man/*' \
    --dpkgopt='path-exclude=/usr/share/locale/*' \
    trixie "$part" "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri trixie main"
echo "$stamp" > "$part/.zunbel-tree"
rm -rf --one-file-system "$tree"
mv "$part" "$tree"
