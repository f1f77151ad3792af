#!/usr/bin/env bash
# Runs a program inside a Debian tree of the set-up's (the DAW stage's Debian 13 tree with Ardour 8,
# scripts/setup-ardour8.sh; the portable stage's Debian 11 and 13 trees, scripts/setup-linux.sh),
# with the given host folders visible there at their own paths:
#   in-tree.sh TREE FOLDER... -- PROGRAM [ARGUMENT]...
# The program becomes this process (its pid, its exit status, its signal), in a mount namespace of
# its own: every mount made here (the tree seen through a writable layer kept in memory, proc, dev,
# sys, the folders) belongs to that namespace alone and vanishes with its last process, however
# the run ends. Nothing is written into the tree, and the program is killed when the process that
# started this one ends (by its parent-death signal), so an interrupted test leaves nothing behind.
set -euo pipefail
[ "$(id -u)" -eq 0 ] || { echo "in-tree.sh: needs root (mount namespaces and chroot)" >&2; exit 126; }
tree=$1; shift
folders=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do folders+=("$1"); shift; done
[ $# -gt 1 ] || { echo "in-tree.sh: usage: in-tree.sh TREE FOLDER... -- PROGRAM [ARGUMENT]..." >&2; exit 2; }
shift
[ -f "$tree/.zunbel-tree" ] || { echo "in-tree.sh: no finished tree in $tree (the set-up makes it: bash scripts/setup.sh --daw or --linux-trees)" >&2; exit 127; }

if [ -z "${ZUNBEL_IN_TREE_NAMESPACE:-}" ]; then
  exec setpriv --pdeathsig KILL env ZUNBEL_IN_TREE_NAMESPACE=1 \
      unshare --mount --propagation private "$0" "$tree" "${folders[@]}" -- "$@"
fi
unset ZUNBEL_IN_TREE_NAMESPACE

# The tree, read-only beneath a layer in memory; the mount points live in that memory as well.
scratch="$tree/mnt"
mount -t tmpfs -o mode=0755 zunbel-in-tree "$scratch"
mkdir "$scratch/changes" "$scratch/work" "$scratch/root"
mount -t overlay -o "lowerdir=$tree,upperdir=$scratch/changes,workdir=$scratch/work" zunbel-in-tree "$scratch/root"
new_root="$scratch/root"
mount -t proc proc "$new_root/proc"
mount --rbind /dev "$new_root/dev"
mount -t tmpfs -o mode=1777 zunbel-in-tree "$new_root/dev/shm"
mount --rbind /sys "$new_root/sys"
for folder in "${folders[@]}"; do
  mkdir -p "$new_root$folder"
  mount --bind "$folder" "$new_root$folder"
done
exec chroot "$new_root" "$@"
