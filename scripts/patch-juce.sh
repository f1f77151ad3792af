#!/usr/bin/env bash
# Makes the JUCE tree the build uses: a pristine JUCE 8 source tree plus every framework fix in
# patches/juce/, applied in order. Each patch file says at its top what it mends and why.
#   bash scripts/patch-juce.sh [--patches DIR] [PRISTINE_DIR [JUCE_DIR]]
# By default PRISTINE_DIR is third_party/juce-source (what scripts/setup.sh fetches, never
# changed) and JUCE_DIR is third_party/juce. To build against your own JUCE 8 checkout, pass it as
# PRISTINE_DIR with a JUCE_DIR of your choice, and configure with -DZUNBEL_JUCE_DIR=JUCE_DIR.
#
# Every hunk must apply exactly where the patch says (no fuzz, no offset); a patch that does not
# stops the run, naming it. So does a patch whose "Check: FILE | TEXT" lines do not show it: the
# text must be new with the patch (not in FILE before it) and in FILE after it.
#
# JUCE_DIR then holds a stamp, .zunbel-patches: the framework's version, the fingerprint of the
# pristine tree it was made from, the SHA-256 of every patch file, and the SHA-256 of every file
# of the tree made (scripts/juce-tree.sh). A run whose stamp matches the pristine tree, the patches
# and every file of JUCE_DIR changes nothing. Any other run makes the tree afresh from PRISTINE_DIR
# in a folder beside it and then brings JUCE_DIR to it, touching only the files that differ (so the
# build recompiles only what changed, and a file changed by hand is put back); the stamp is taken
# away first and written last, so an interrupted run leaves a tree that the build refuses and the
# next run makes again. CMake (cmake/JucePatches.cmake) refuses a tree that differs from its stamp,
# or whose stamp does not match the patches in the checkout.
#
# A pristine tree that holds .zunbel-pristine (the set-up writes it when it unpacks Debian's
# source package, whose checksums dpkg-source checked) is held to that listing: a run stops when a
# file of it was changed, added or removed since. Any other pristine tree (your own checkout) is
# fingerprinted when the tree is made from it; when it changes, the next run makes the tree again.
#
# A patch with "Applies-when: FILE | TEXT" lines mends something only some trees have (Debian's
# changes, say): it is applied only where FILE holds TEXT ("(missing)": where FILE does not
# exist), and the stamp says it was not needed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/juce-tree.sh"
patches_dir="$root/patches/juce"
if [ "${1:-}" = "--patches" ]; then
  patches_dir=$(cd "${2:?--patches needs a folder}" && pwd)
  shift 2
fi
pristine="${1:-$root/third_party/juce-source}"
juce_dir="${2:-$root/third_party/juce}"
stamp_name=.zunbel-patches
pristine_mark=.zunbel-pristine

fail() { echo "patch-juce: $*" >&2; exit 1; }
[ -f "$pristine/CMakeLists.txt" ] || fail "no JUCE source tree at $pristine"
[ "$(cd "$pristine" && pwd)" != "$(mkdir -p "$juce_dir" && cd "$juce_dir" && pwd)" ] \
  || fail "the patched tree must be another folder than the pristine source"
for tool in patch rsync sha256sum; do
  command -v "$tool" >/dev/null || fail "the '$tool' program is needed (apt-get install $tool)"
done

version=$(sed -n 's/.*project *( *JUCE *VERSION *\([0-9.]*\).*/\1/p' "$pristine/CMakeLists.txt" | head -n 1)
[ -n "$version" ] || fail "$pristine/CMakeLists.txt names no JUCE version"

# applies_here PATCH TREE: true when every "Applies-when:" line of the patch holds for the tree.
applies_here() {
  local line file text
  while IFS= read -r line; do
    line=${line%$'\r'}
    file=${line#Applies-when: }; file=${file%% | *}
    text=${line#* | }
    if [ "$text" = "(missing)" ]; then
      [ ! -e "$2/$file" ] || return 1
    else
      grep -qF -- "$text" "$2/$file" 2>/dev/null || return 1
    fi
  done < <(grep '^Applies-when: ' "$1" || true)
}

# check_texts PATCH TREE WANTED: fails unless each "Check:" text of the patch is in its file
# (WANTED yes) or in none of them (WANTED no).
check_texts() {
  local line file text found
  while IFS= read -r line; do
    line=${line%$'\r'}
    file=${line#Check: }; file=${file%% | *}
    text=${line#* | }
    found=no
    grep -qF -- "$text" "$2/$file" 2>/dev/null && found=yes
    [ "$found" = "$3" ] || return 1
  done < <(grep '^Check: ' "$1")
}

shopt -s nullglob
patch_files=("$patches_dir"/*.patch)
[ ${#patch_files[@]} -gt 0 ] || fail "no patches in $patches_dir"
for p in "${patch_files[@]}"; do
  grep -q '^Check: ' "$p" || fail "$(basename "$p") has no 'Check:' line"
done

declare -A patch_sums
while read -r sum path; do patch_sums["$path"]=$sum; done < <(sha256sum "${patch_files[@]}")

scratch=$(mktemp -d)
work=""
trap 'rm -rf "$scratch" ${work:+"$work"}' EXIT

# The pristine tree as it is, held to the listing the set-up took when it unpacked it.
juce_tree_listing "$pristine" > "$scratch/pristine"
if [ -f "$pristine/$pristine_mark" ]; then
  differences=$(juce_tree_differences "$pristine/$pristine_mark" "$scratch/pristine")
  [ -z "$differences" ] || fail "the pristine JUCE source at $pristine differs from what was unpacked ($(juce_tree_summary "$differences")): unpack it again (scripts/setup.sh fetches it again)"
fi
pristine_sum=$(sha256sum < "$scratch/pristine" | cut -d ' ' -f 1)

# The stamp's lines that do not depend on the made tree.
expected_stamp() {
  echo "framework $version"
  echo "pristine $pristine_sum"
  local p
  for p in "${patch_files[@]}"; do
    echo "patch $(basename "$p") ${patch_sums[$p]}"
  done
}
stamp_key() { grep -E '^(framework|pristine|patch) ' "$1" | cut -d ' ' -f 1-3; }
# The files a stamp lists, as a listing.
stamp_files() { sed -n 's/^file \([0-9a-f]\{64\}\) /\1  /p' "$1"; }

if [ -f "$juce_dir/$stamp_name" ] && [ "$(stamp_key "$juce_dir/$stamp_name")" = "$(expected_stamp)" ]; then
  stamp_files "$juce_dir/$stamp_name" > "$scratch/stamped"
  juce_tree_listing "$juce_dir" > "$scratch/tree"
  differences=$(juce_tree_differences "$scratch/stamped" "$scratch/tree")
  if [ -z "$differences" ]; then
    echo "patch-juce: $juce_dir holds JUCE $version with the ${#patch_files[@]} patches as they are; nothing to do"
    exit 0
  fi
  echo "patch-juce: $juce_dir differs from its stamp ($(juce_tree_summary "$differences")); making it again"
fi

# What an interrupted run left beside the tree goes first.
rm -rf "$(dirname "$juce_dir")"/.juce-patching.*
work=$(mktemp -d "$(dirname "$juce_dir")/.juce-patching.XXXXXX")
tree="$work/tree"
rsync -a --exclude "/$stamp_name" --exclude "/$pristine_mark" --exclude /.complete "$pristine/" "$tree/"
expected_stamp > "$work/stamp"
applied=()
for p in "${patch_files[@]}"; do
  name=$(basename "$p")
  sum=${patch_sums[$p]}
  if ! applies_here "$p" "$tree"; then
    sed -i "s/^patch $name $sum\$/& not-needed/" "$work/stamp"
    echo "patch-juce: $name is not needed by this tree"
    continue
  fi
  check_texts "$p" "$tree" no \
    || fail "$name: a 'Check:' text is in its file before the patch, so it cannot show the fix is there; choose a text the fix adds"
  # --fuzz=0 refuses a hunk whose context differs; an offset is refused below.
  if ! out=$(patch -d "$tree" -p1 --forward --batch --fuzz=0 --no-backup-if-mismatch < "$p" 2>&1); then
    printf '%s\n' "$out" >&2
    fail "$name does not apply to JUCE $version from $pristine"
  fi
  if grep -qE 'offset|fuzz|Hunk #' <<<"$out"; then
    printf '%s\n' "$out" >&2
    fail "$name applies only at other lines than it names; make it again against the tree it follows"
  fi
  check_texts "$p" "$tree" yes || fail "$name: a 'Check:' text is not in its file after the patch"
  sed -i "s/^patch $name $sum\$/& applied/" "$work/stamp"
  applied+=("$p")
done
# A later patch must not undo what an earlier one's check shows.
for p in "${applied[@]}"; do
  check_texts "$p" "$tree" yes || fail "$(basename "$p"): a 'Check:' text is gone from the tree after the later patches"
done

# The stamp goes first and comes back last: a tree caught half-way has none.
rm -f "$juce_dir/$stamp_name"
rsync -rlp --checksum --delete --exclude "/$stamp_name" "$tree/" "$juce_dir/"
juce_tree_listing "$juce_dir" | sed 's/^\([0-9a-f]\{64\}\)  /file \1 /' >> "$work/stamp"
cp "$work/stamp" "$juce_dir/$stamp_name.part"
mv "$juce_dir/$stamp_name.part" "$juce_dir/$stamp_name"
echo "patch-juce: $juce_dir is JUCE $version with ${#applied[@]} of the ${#patch_files[@]} patches applied"
