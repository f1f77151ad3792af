#!/usr/bin/env bash
# How the JUCE tree is made from the pristine source and the framework fixes, on a scratch tree:
# scripts/patch-juce.sh makes it, cmake/JucePatches.cmake accepts or refuses it.
#   bash tests/patching/patch-set-tests.sh REPO_ROOT
set -uo pipefail
root=$(cd "${1:?the project folder}" && pwd)
script="$root/scripts/patch-juce.sh"
check="$root/cmake/JucePatches.cmake"
source "$root/scripts/juce-tree.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0 passes=0

pass() { passes=$((passes + 1)); echo "ok: $1"; }
failed() { failures=$((failures + 1)); echo "FAILED: $1" >&2; }

# A small framework: a version, two sources the patches change and a header they do not.
make_pristine() {
  local dir=$1
  mkdir -p "$dir/modules/core" "$dir/modules/gui"
  echo 'project(JUCE VERSION 8.0.6 LANGUAGES C CXX)' > "$dir/CMakeLists.txt"
  printf '%s\n' 'int first()' '{' '    return 1;' '}' '' 'int second()' '{' '    return 2;' '}' > "$dir/modules/core/core.cpp"
  printf '%s\n' 'void paint()' '{' '    fill();' '}' > "$dir/modules/gui/gui.cpp"
  printf '%s\n' '#pragma once' 'int first();' 'int second();' > "$dir/modules/core/core.h"
  unpacked "$dir"
}

# What the set-up does once it has unpacked the source: the listing it is held to afterwards.
unpacked() {
  juce_tree_listing "$1" > "$scratch/listing.part" && mv "$scratch/listing.part" "$1/.zunbel-pristine"
  touch "$1/.complete"
}

# write_patch DIR NAME FILE OLD NEW CHECK [APPLIES_WHEN]: a fix made the way the project makes
# them, a header and a unified diff taken against the tree it follows.
write_patch() {
  local dir=$1 name=$2 file=$3 old=$4 new=$5 check=$6 when=${7:-} tree=$scratch/diffbase
  rm -rf "$tree"; mkdir -p "$tree/a" "$tree/b"
  cp -a "$scratch/current/." "$tree/a/"
  cp -a "$scratch/current/." "$tree/b/"
  sed -i "s/$old/$new/" "$tree/b/$file"
  {
    echo "Framework fix: $name."
    echo
    [ -z "$when" ] || echo "Applies-when: $when"
    echo "Check: $file | $check"
    (cd "$tree" && diff -u "a/$file" "b/$file")
  } > "$dir/$name.patch"
  cp "$tree/b/$file" "$scratch/current/$file"
}

# A fresh set of three patches against a fresh pristine tree.
fresh_set() {
  rm -rf "$scratch/pristine" "$scratch/patches" "$scratch/juce" "$scratch/current"
  make_pristine "$scratch/pristine"
  mkdir -p "$scratch/patches" "$scratch/current"
  cp -a "$scratch/pristine/." "$scratch/current/"
  write_patch "$scratch/patches" 0001-first modules/core/core.cpp 'return 1;' 'return 10;' 'return 10;'
  write_patch "$scratch/patches" 0002-second modules/core/core.cpp 'return 2;' 'return 20;' 'return 20;'
  write_patch "$scratch/patches" 0003-paint modules/gui/gui.cpp 'fill();' 'fill(); flush();' 'flush();'
}

run_patching() { bash "$script" --patches "$scratch/patches" "$scratch/pristine" "$scratch/juce" > "$scratch/out" 2>&1; }
build_accepts() { cmake -DZUNBEL_JUCE_DIR="$scratch/juce" -DZUNBEL_JUCE_PATCHES_DIR="$scratch/patches" -P "$check" > "$scratch/cmake-out" 2>&1; }
tree_snapshot() { (cd "$scratch/juce" && find . -type f -printf '%p %T@ %s\n' | sort && cat modules/*/*.cpp); }
# The tree holds exactly the pristine source with every patch, as the patches were made.
same_as_made() { diff -r -x .zunbel-patches -x .zunbel-pristine -x .complete "$scratch/juce" "$scratch/current" > /dev/null; }

# ---- a fresh tree: pristine plus every patch, and the build takes it
fresh_set
if run_patching && build_accepts && grep -q 'return 10;' "$scratch/juce/modules/core/core.cpp" \
   && grep -q 'flush();' "$scratch/juce/modules/gui/gui.cpp" && grep -q 'return 2;' "$scratch/pristine/modules/core/core.cpp"; then
  pass "a fresh tree is the pristine source plus every patch, the source untouched, and the build takes it"
else
  failed "a fresh tree"; cat "$scratch/out" "$scratch/cmake-out" >&2
fi

# ---- an unchanged set changes nothing: no file touched, so nothing is rebuilt
before=$(tree_snapshot)
sleep 1
if run_patching && grep -q 'nothing to do' "$scratch/out" && [ "$(tree_snapshot)" = "$before" ]; then
  pass "an unchanged patch set changes no file of the tree"
else
  failed "an unchanged patch set touched the tree"; cat "$scratch/out" >&2
fi

# ---- a patch changed after it was applied reaches the tree; only the files it changes are touched
fresh_set
run_patching || failed "setting up for the changed patch"
gui_before=$(stat -c %Y "$scratch/juce/modules/gui/gui.cpp")
sleep 1
cp -a "$scratch/pristine/." "$scratch/current/"
rm "$scratch/patches"/*.patch
write_patch "$scratch/patches" 0001-first modules/core/core.cpp 'return 1;' 'return 11;' 'return 11;'
write_patch "$scratch/patches" 0002-second modules/core/core.cpp 'return 2;' 'return 20;' 'return 20;'
write_patch "$scratch/patches" 0003-paint modules/gui/gui.cpp 'fill();' 'fill(); flush();' 'flush();'
if build_accepts; then
  failed "the build took a tree made with an older version of a patch"
elif ! grep -q '0001-first' "$scratch/cmake-out"; then
  failed "the build's refusal does not name the changed patch"; cat "$scratch/cmake-out" >&2
elif run_patching && build_accepts && grep -q 'return 11;' "$scratch/juce/modules/core/core.cpp" \
     && ! grep -q 'return 10;' "$scratch/juce/modules/core/core.cpp" \
     && [ "$(stat -c %Y "$scratch/juce/modules/gui/gui.cpp")" = "$gui_before" ]; then
  pass "a changed patch is refused by the build until the tree is made again, then reaches it; other files keep their times"
else
  failed "a changed patch did not reach the tree"; cat "$scratch/out" "$scratch/cmake-out" >&2
fi

# ---- a patch that no longer applies fails the run, naming it, and the tree is refused
fresh_set
run_patching || failed "setting up for the stale patch"
sed -i 's/return 2;/return 3;/' "$scratch/pristine/modules/core/core.cpp"
unpacked "$scratch/pristine"   # a newer source, unpacked by the set-up
touch "$scratch/patches/0001-first.patch"   # the set as such is unchanged: the source moved
echo "# a note" >> "$scratch/patches/0003-paint.patch"
if run_patching; then
  failed "a patch that no longer applies was accepted"
elif ! grep -q '0002-second.patch does not apply' "$scratch/out"; then
  failed "the failure does not name the patch"; cat "$scratch/out" >&2
elif build_accepts; then
  failed "the build took the tree after a failed run"
else
  pass "a patch that no longer applies stops the run naming it, and the build refuses the tree"
fi

# ---- a hunk that would land at other lines (an offset) is refused, as is one needing fuzz
for kind in offset fuzz; do
  fresh_set
  if [ "$kind" = offset ]; then
    sed -i '1i // a line above' "$scratch/pristine/modules/gui/gui.cpp"
  else
    sed -i 's/^void paint()$/void paint() \/\/ changed/' "$scratch/pristine/modules/gui/gui.cpp"
  fi
  unpacked "$scratch/pristine"
  if run_patching; then
    failed "a patch needing $kind was accepted"; cat "$scratch/out" >&2
  elif grep -q '0003-paint.patch' "$scratch/out"; then
    pass "a patch that applies only with $kind stops the run, naming it"
  else
    failed "the $kind failure does not name the patch"; cat "$scratch/out" >&2
  fi
done

# ---- an interrupted run leaves no tree the build takes; the next run makes it
fresh_set
run_patching || failed "setting up for the interrupted run"
echo "# changed" >> "$scratch/patches/0002-second.patch"
mkdir -p "$scratch/bin"
real_rsync=$(command -v rsync)
# The run is killed while it brings the tree up to date (its second rsync).
cat > "$scratch/bin/rsync" <<EOF
#!/usr/bin/env bash
count=\$(cat "$scratch/rsync-calls" 2>/dev/null || echo 0); count=\$((count + 1)); echo \$count > "$scratch/rsync-calls"
if [ \$count -eq 2 ]; then kill -KILL \$PPID; exit 1; fi
exec "$real_rsync" "\$@"
EOF
chmod +x "$scratch/bin/rsync"
rm -f "$scratch/rsync-calls"
(PATH="$scratch/bin:$PATH" run_patching) 2>/dev/null
if build_accepts; then
  failed "the build took a tree whose run was interrupted"
elif [ "$(cat "$scratch/rsync-calls")" != 2 ]; then
  failed "the run was not interrupted where meant"
elif run_patching && build_accepts && ! grep -q 'nothing to do' "$scratch/out" \
     && [ -z "$(find "$scratch" -maxdepth 1 -name '.juce-patching.*')" ]; then
  pass "an interrupted run leaves a tree the build refuses, and the next run makes it and clears what was left"
else
  failed "the run after an interrupted one"; cat "$scratch/out" "$scratch/cmake-out" >&2
fi

# ---- the tree is what its stamp says: a change by hand, however small and wherever it is, a file
# added or removed, or another tree's stamp, is refused by the build naming the file; the script,
# which said "nothing to do" only for a tree that is what its stamp says, puts it back.
hand_edit_cases=(
  "an untouched file edited|modules/core/core.h|sed -i 's/int second();/int second (int);/' modules/core/core.h"
  "a patched file edited outside its Check text|modules/core/core.cpp|sed -i 's/^int first()\$/int first (void)/' modules/core/core.cpp"
  "a patched text undone|modules/core/core.cpp|sed -i 's/return 10;/return 1;/' modules/core/core.cpp"
  "a file added|modules/gui/extra.cpp|echo 'int extra();' > modules/gui/extra.cpp"
  "a file removed|modules/gui/gui.cpp|rm modules/gui/gui.cpp"
)
for entry in "${hand_edit_cases[@]}"; do
  IFS='|' read -r what file edit <<<"$entry"
  fresh_set
  run_patching || failed "setting up for: $what"
  good=$(tree_snapshot)
  (cd "$scratch/juce" && eval "$edit")
  if build_accepts; then
    failed "the build took a tree with $what"
  elif ! grep -q "$file" "$scratch/cmake-out"; then
    failed "the build's refusal of $what does not name $file"; cat "$scratch/cmake-out" >&2
  elif ! run_patching || grep -q 'nothing to do' "$scratch/out" || ! grep -q "$file" "$scratch/out"; then
    failed "the script did not see $what"; cat "$scratch/out" >&2
  elif ! build_accepts || ! same_as_made \
       || [ "$(tree_snapshot | grep -v -e "$file" -e .zunbel-patches)" != "$(printf '%s\n' "$good" | grep -v -e "$file" -e .zunbel-patches)" ]; then
    failed "the script did not put the tree back after $what"; cat "$scratch/out" "$scratch/cmake-out" >&2
  else
    pass "$what: the build refuses the tree naming $file, and the script puts the tree back, touching that file alone"
  fi
done

# ---- a stamp copied into another tree (here the pristine one) is refused; the script makes the tree
fresh_set
run_patching || failed "setting up for the copied stamp"
cp "$scratch/juce/.zunbel-patches" "$scratch/juce-stamp"
rm -rf "$scratch/juce"
mkdir -p "$scratch/juce"
rsync -a --exclude /.zunbel-pristine --exclude /.complete "$scratch/pristine/" "$scratch/juce/"
cp "$scratch/juce-stamp" "$scratch/juce/.zunbel-patches"
if build_accepts; then
  failed "the build took another tree with a copied stamp"
elif ! grep -q 'modules/core/core.cpp' "$scratch/cmake-out"; then
  failed "the refusal of a copied stamp does not name the files"; cat "$scratch/cmake-out" >&2
elif run_patching && build_accepts && same_as_made; then
  pass "another tree with a copied stamp is refused, and the script makes it the patched tree"
else
  failed "the script after a copied stamp"; cat "$scratch/out" "$scratch/cmake-out" >&2
fi

# ---- the pristine source is held to the listing taken when it was unpacked: a change stops the
# script naming the file, and the set-up's remedy (unpacking it again) works; the tree made before
# is still what its stamp says, so the build takes it
fresh_set
run_patching || failed "setting up for the changed source"
sed -i 's/#pragma once/#pragma once \/\/ changed/' "$scratch/pristine/modules/core/core.h"
if run_patching; then
  failed "the script took a pristine source changed after it was unpacked"
elif ! grep -q 'modules/core/core.h' "$scratch/out" || ! grep -q 'unpack it again' "$scratch/out"; then
  failed "the changed source is not named, or no remedy given"; cat "$scratch/out" >&2
elif ! build_accepts; then
  failed "the build refused the tree made before the source changed"; cat "$scratch/cmake-out" >&2
else
  make_pristine "$scratch/pristine"
  if run_patching && grep -q 'nothing to do' "$scratch/out" && build_accepts; then
    pass "a pristine source changed after it was unpacked stops the script, naming the file, until it is unpacked again"
  else
    failed "the script after unpacking again"; cat "$scratch/out" >&2
  fi
fi

# ---- a source of one's own (no listing from the set-up) is fingerprinted when the tree is made
# from it: when it changes, the next run makes the tree again from it
fresh_set
rm "$scratch/pristine/.zunbel-pristine"
run_patching || failed "setting up with a source of one's own"
sed -i 's/int second();/int second (int);/' "$scratch/pristine/modules/core/core.h"
if run_patching && ! grep -q 'nothing to do' "$scratch/out" && build_accepts \
   && grep -q 'int second (int);' "$scratch/juce/modules/core/core.h"; then
  pass "a source of one's own that changes is taken into the tree at the next run"
else
  failed "a changed source of one's own"; cat "$scratch/out" "$scratch/cmake-out" >&2
fi

# ---- a Check: text that is in the file before its patch cannot show the fix, and is refused
fresh_set
sed -i 's/^Check: modules\/core\/core.cpp | return 20;$/Check: modules\/core\/core.cpp | return/' "$scratch/patches/0002-second.patch"
if run_patching; then
  failed "a Check: text found before its patch was taken"
elif grep -q '0002-second.patch: a .Check:. text is in its file before the patch' "$scratch/out"; then
  pass "a patch whose Check: text is already in the file before it stops the run, naming it"
else
  failed "the weak Check: text is not named"; cat "$scratch/out" >&2
fi

# ---- a patch for other trees only is skipped and said so; the build takes the tree
fresh_set
cp -a "$scratch/pristine/." "$scratch/current/"
write_patch "$scratch/patches" 0004-only-some-trees modules/gui/gui.cpp 'paint()' 'paint (int)' 'paint (int)' \
  'modules/gui/gui.cpp | no such text'
if run_patching && grep -q 'not-needed' "$scratch/juce/.zunbel-patches" && build_accepts \
   && ! grep -q 'paint (int)' "$scratch/juce/modules/gui/gui.cpp"; then
  pass "a patch whose Applies-when does not hold is left out, and the stamp says so"
else
  failed "the patch for other trees"; cat "$scratch/out" "$scratch/cmake-out" >&2
fi

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
