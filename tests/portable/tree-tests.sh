#!/usr/bin/env bash
# The release as a user of another Linux gets it, in a Debian tree of the set-up's
# (scripts/setup-linux.sh --trees), entered through tests/support/in-tree.sh: nothing is written
# into the tree, and every run starts from it as it was made.
#   tree-tests.sh archive TREE ARCHIVE INPUTS TREE-HOST
#       as a user with a home of their own: the archive unpacked and installed; zunbel --version;
#       every reference render and check (tests/references) by the installed zunbel, which finds
#       the installed VST3 module by itself, the same bits and text as the references; the
#       installed LV2 plug-in run through the tree's lilv (TREE-HOST), the same bits as zunbel's
#       renders of the same settings; uninstalled, the home as it was before
#   tree-tests.sh editor TREE ARCHIVE TREE-HOST REFERENCE-PNG
#       installed as above, the VST3 module's editor opened by TREE-HOST on this machine's virtual
#       display (run under xvfb-run): the same pixels as REFERENCE-PNG
#   tree-tests.sh installer TREE ARCHIVE
#       the installer's cases (installer-cases.sh): upgrade, files in the way, an unwritable folder,
#       --system with and without root, an install stopped half way, a damaged archive
#   tree-tests.sh deb TREE DEB INPUTS
#       the package installed with the tree's apt, zunbel and the plug-in used from where it put
#       them, removed again with apt: nothing of it left
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_root=$(cd "$here/../.." && pwd)
in_tree="$source_root/tests/support/in-tree.sh"
references="$source_root/tests/references"

mode=${1:-}
[ $# -ge 3 ] || { sed -n '2,/^set -e/p' "$0" | sed '$d' >&2; exit 2; }
tree=$2
[ -f "$tree/.zunbel-tree" ] || { echo "FAIL: no tree in $tree (bash scripts/setup.sh --linux-trees makes it)"; exit 1; }

# What the tree sees: one folder of its own, readable by the test user, with a place for results.
scratch=$(mktemp -d /tmp/zunbel-tree.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
mkdir -m 777 "$scratch/out"
mkdir "$scratch/references"
cp "$references/references.sh" "$references/cases.txt" "$scratch/references/"
cp "$here/in-tree-steps.sh" "$here/installer-cases.sh" "$scratch/"

case "$mode" in
  archive|editor|installer)
    archive=$3
    cp "$archive" "$scratch/archive.tar.gz"
    if [ "$mode" = installer ]; then
      :
    elif [ "$mode" = archive ]; then
      inputs=$4 host=$5
      cp -R "$inputs" "$scratch/inputs"
    else
      host=$4
      cp "$5" "$scratch/reference.png"
    fi
    [ "$mode" = installer ] || cp "$host" "$scratch/zunbel_tree_host"
    chmod -R a+rX "$scratch"
    folders=("$scratch")
    if [ "$mode" = editor ]; then
      [ -n "${DISPLAY:-}" ] || { echo "FAIL: no display (run under xvfb-run)"; exit 1; }
      folders+=(/tmp/.X11-unix)
      [ -n "${XAUTHORITY:-}" ] && folders+=("$(dirname "$XAUTHORITY")")
    fi
    status=0
    "$in_tree" "$tree" "${folders[@]}" -- /bin/bash "$scratch/in-tree-steps.sh" "$mode" "$scratch" || status=$?
    cat "$scratch/out/log" 2>/dev/null || true
    [ "$status" -eq 0 ] || { echo "FAIL: the steps in the tree stopped (exit status $status)"; exit 1; }
    case "$mode" in
      editor) echo "ok: the editor shows the reference picture's pixels in $(basename "$tree")"; exit 0 ;;
      installer) exit 0 ;;
    esac
    # The renders against the references, and the LV2 plug-in's against the same renders.
    bash "$references/references.sh" compare "$scratch/out/renders" || { echo "FAIL: the installed zunbel's renders in $(basename "$tree")"; exit 1; }
    for render in "$scratch"/out/lv2/*.wav; do
      name=$(basename "$render")
      bash "$references/references.sh" same "$render" \
        || { echo "FAIL: the LV2 plug-in's render $name differs from zunbel's reference render"; exit 1; }
      echo "ok: the installed LV2 plug-in renders $name as the reference render, bit for bit"
    done
    echo "ok: $(basename "$tree"): installed, the same renders and checks, both plug-in formats hosted, uninstalled to nothing" ;;
  deb)
    deb=$3 inputs=$4
    cp "$deb" "$scratch/"
    cp -R "$inputs" "$scratch/inputs"
    chmod -R a+rX "$scratch"
    status=0
    "$in_tree" "$tree" "$scratch" -- /bin/bash "$scratch/in-tree-steps.sh" deb "$scratch" || status=$?
    cat "$scratch/out/log" 2>/dev/null || true
    [ "$status" -eq 0 ] || { echo "FAIL: the steps in the tree stopped (exit status $status)"; exit 1; }
    cp "$scratch/out/deb-render.wav" "$scratch/out/swap-wide-left.wav"
    bash "$references/references.sh" same "$scratch/out/swap-wide-left.wav" \
      || { echo "FAIL: the packaged zunbel's render differs from the reference"; exit 1; }
    echo "ok: $(basename "$tree"): apt installs the package, its zunbel renders as the reference, apt removes it all" ;;
  *) sed -n '2,/^set -e/p' "$0" | sed '$d' >&2; exit 2 ;;
esac
