#!/usr/bin/env bash
# Applies the framework fixes in patches/juce/ to a JUCE 8 source tree (default: the one
# scripts/setup.sh fetches). Each patch file says at its top what it fixes and why. A patch that
# is already in the tree is left alone, so running this again changes nothing. A patch with
# "Applies-when: FILE | TEXT" lines mends something only some trees have (Debian's changes, say):
# it is applied only where FILE holds TEXT ("(missing)": where FILE does not exist).
#   bash scripts/patch-juce.sh [JUCE_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
juce_dir="${1:-$root/third_party/juce}"
[ -f "$juce_dir/CMakeLists.txt" ] || { echo "patch-juce: no JUCE tree at $juce_dir" >&2; exit 1; }
command -v patch >/dev/null || { echo "patch-juce: the 'patch' program is needed (apt-get install patch)" >&2; exit 1; }

# applies_here PATCH: true when every "Applies-when:" line of the patch holds for the tree.
applies_here() {
  local line file text
  while IFS= read -r line; do
    line=${line%$'\r'}
    file=${line#Applies-when: }; file=${file%% | *}
    text=${line#* | }
    if [ "$text" = "(missing)" ]; then
      [ ! -e "$juce_dir/$file" ] || return 1
    else
      grep -qF -- "$text" "$juce_dir/$file" 2>/dev/null || return 1
    fi
  done < <(grep '^Applies-when: ' "$1" || true)
}

# already_in_tree PATCH: true when the tree holds every text the patch's "Check:" lines name. A
# later fix may touch the lines around an earlier one, so undoing it is no test of its presence.
already_in_tree() {
  local line file text
  while IFS= read -r line; do
    line=${line%$'\r'}
    file=${line#Check: }; file=${file%% | *}
    text=${line#* | }
    grep -qF -- "$text" "$juce_dir/$file" 2>/dev/null || return 1
  done < <(grep '^Check: ' "$1")
}

for p in "$root"/patches/juce/*.patch; do
  name=$(basename "$p")
  if already_in_tree "$p" || patch -d "$juce_dir" -p1 -R --dry-run --force --silent < "$p" >/dev/null 2>&1; then
    continue
  fi
  if ! applies_here "$p"; then
    echo "patch-juce: $name is not needed by this tree"
    continue
  fi
  if ! patch -d "$juce_dir" -p1 --forward --batch --silent --no-backup-if-mismatch < "$p"; then
    echo "patch-juce: $name does not apply to $juce_dir" >&2
    exit 1
  fi
  echo "patch-juce: applied $name"
done
