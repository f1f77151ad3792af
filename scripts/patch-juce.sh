#!/usr/bin/env bash
# Makes the JUCE tree the build uses: a pristine JUCE 8 source tree plus every framework fix in
# patches/juce/, applied in order. Each patch file says at its top what it mends and why.
#   bash scripts/patch-juce.sh [--patches DIR] [PRISTINE_DIR [JUCE_DIR]]
# By default PRISTINE_DIR is third_party/juce-source (what scripts/setup.sh fetches, never
# changed) and JUCE_DIR is third_party/juce. To build against your own JUCE 8 checkout, pass it as
# PRISTINE_DIR with a JUCE_DIR of your choice, and configure with -DZUNBEL_JUCE_DIR=JUCE_DIR.
#
# Every hunk must apply exactly where the patch says (no fuzz, no offset); a patch that does not
# stops the run, naming it. JUCE_DIR then holds a stamp, .zunbel-patches: the framework's version
# and the SHA-256 of every patch file. A run whose stamp matches the patches changes nothing. Any
# other run makes the tree afresh from PRISTINE_DIR in a folder beside it and then brings JUCE_DIR
# to it, touching only the files that differ (so the build recompiles only what changed); the
# stamp is taken away first and written last, so an interrupted run leaves a tree that the build
# refuses and the next run makes again. CMake (cmake/JucePatches.cmake) refuses a tree whose
# stamp does not match the patches in the checkout.
#
# A patch with "Applies-when: FILE | TEXT" lines mends something only some trees have (Debian's
# changes, say): it is applied only where FILE holds TEXT ("(missing)": where FILE does not
# exist), and the stamp says it was not needed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
patches_dir="$root/patches/juce"
if [ "${1:-}" = "--patches" ]; then
  patches_dir=$(cd "${2:?--patches needs a folder}" && pwd)
  shift 2
fi
pristine="${1:-$root/third_party/juce-source}"
juce_dir="${2:-$root/third_party/juce}"
stamp_name=.zunbel-patches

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

shopt -s nullglob
patch_files=("$patches_dir"/*.patch)
[ ${#patch_files[@]} -gt 0 ] || fail "no patches in $patches_dir"

declare -A patch_sums
while read -r sum path; do patch_sums["$path"]=$sum; done < <(sha256sum "${patch_files[@]}")

# The stamp's lines that do not depend on the tree: the build compares these.
expected_stamp() {
  echo "framework $version"
  local p
  for p in "${patch_files[@]}"; do
    echo "patch $(basename "$p") ${patch_sums[$p]}"
  done
}
stamp_key() { grep -E '^(framework|patch) ' "$1" | cut -d ' ' -f 1-3; }

if [ -f "$juce_dir/$stamp_name" ] && [ "$(stamp_key "$juce_dir/$stamp_name")" = "$(expected_stamp)" ]; then
  echo "patch-juce: $juce_dir holds JUCE $version with the ${#patch_files[@]} patches as they are; nothing to do"
  exit 0
fi

# What an interrupted run left beside the tree goes first.
rm -rf "$(dirname "$juce_dir")"/.juce-patching.*
work=$(mktemp -d "$(dirname "$juce_dir")/.juce-patching.XXXXXX")
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
rsync -a --exclude "/$stamp_name" --exclude /.complete "$pristine/" "$tree/"
echo "framework $version" > "$work/stamp"
for p in "${patch_files[@]}"; do
  name=$(basename "$p")
  sum=${patch_sums[$p]}
  if ! applies_here "$p" "$tree"; then
    echo "patch $name $sum not-needed" >> "$work/stamp"
    echo "patch-juce: $name is not needed by this tree"
    continue
  fi
  # --fuzz=0 refuses a hunk whose context differs; an offset is refused below.
  if ! out=$(patch -d "$tree" -p1 --forward --batch --fuzz=0 --no-backup-if-mismatch < "$p" 2>&1); then
    printf '%s\n' "$out" >&2
    fail "$name does not apply to JUCE $version from $pristine"
  fi
  if grep -qE 'offset|fuzz|Hunk #' <<<"$out"; then
    printf '%s\n' "$out" >&2
    fail "$name applies only at other lines than it names; make it again against the tree it follows"
  fi
  echo "patch $name $sum applied" >> "$work/stamp"
done

# The stamp goes first and comes back last: a tree caught half-way has none.
rm -f "$juce_dir/$stamp_name"
rsync -rlp --checksum --delete --exclude "/$stamp_name" "$tree/" "$juce_dir/"
cp "$work/stamp" "$juce_dir/$stamp_name.part"
mv "$juce_dir/$stamp_name.part" "$juce_dir/$stamp_name"
echo "patch-juce: $juce_dir is JUCE $version with $(grep -c ' applied$' "$work/stamp") of the ${#patch_files[@]} patches applied"
