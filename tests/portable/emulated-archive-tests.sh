#!/usr/bin/env bash
# The release archive of another architecture (ARM64) as a user of such a machine gets it, on this
# machine: the installer runs here, and the programs it installs run through qemu-user with the
# Debian 11 tree of their architecture as the root their libraries and files come from.
#   emulated-archive-tests.sh ARCHIVE ARCH TREE INPUTS
#     - on this machine, which is not ARCH, install.sh refuses the archive in one line, naming the
#       archive this machine needs, and installs nothing; so it does on a 32-bit system running on
#       an ARCH kernel
#     - on a machine that says it is ARCH (uname -m), install.sh installs; the installed zunbel
#       starts, loads the installed VST3 module (its ARCH binary, also from a bundle that holds
#       this machine's kind of module beside it) and renders cases of the
#       reference table (tests/references) from every input format to the reference's samples
#     - install.sh --uninstall leaves the home as it was
set -euo pipefail
[ $# -eq 4 ] || { sed -n '2,/^set -e/p' "$0" | sed '$d' >&2; exit 2; }
archive=$1 arch=$2 tree=$3 inputs=$4
here=$(cd "$(dirname "$0")" && pwd)
references="$(cd "$here/../references" && pwd)"
qemu=$(command -v "qemu-$arch") || { echo "FAIL: no qemu-$arch (bash scripts/setup.sh --linux-$arch installs it)"; exit 1; }
[ -f "$tree/.zunbel-tree" ] || { echo "FAIL: no tree in $tree (bash scripts/setup.sh --linux-$arch --linux-trees makes it)"; exit 1; }
[ "$(uname -m)" != "$arch" ] || { echo "FAIL: this machine is $arch itself"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home="$work/home"
mkdir -p "$home" "$work/unpacked" "$work/machine" "$work/out"
tar -xzf "$archive" -C "$work/unpacked"
unpacked=$(echo "$work"/unpacked/*)
failed=0
fail() { echo "FAIL: $*"; failed=1; }
snapshot() { (cd "$home" && find . -mindepth 1 -printf '%y %p\n' | LC_ALL=C sort); }
# (The framework asks gsettings for the desktop's theme; the tree has none, and qemu-user then
# runs this machine's, which would keep its settings cache in the home: in memory instead.)
as_user() { env -i HOME="$home" USER=tester PATH="${machine_path:-}/usr/bin:/bin" LANG=C.UTF-8 GSETTINGS_BACKEND=memory "$@"; }
# An installed program of the archive, run by this user through qemu-user in the tree.
emulated() { as_user "$qemu" -L "$tree" "$@"; }
before=$(snapshot)

# expect_refusal WHERE EXPECTED-START EXPECTED-END: install.sh, on the machine WHERE describes,
# fails in one line that starts and ends so, and leaves the home as it was.
expect_refusal() {
  local where=$1 start=$2 end=$3 said status=0
  said=$(as_user "$unpacked/install.sh" 2>&1) || status=$?
  if [ "$status" -ne 1 ] || [[ "$said" != *"$start"*"$end" ]] || [ "$(echo "$said" | wc -l)" -ne 1 ]; then
    fail "install.sh on $where: exit status $status, said: $said"
  elif [ "$(snapshot)" != "$before" ]; then
    fail "install.sh refused the archive on $where, but left files in the home"
  else
    echo "ok: on $where, install.sh refuses the $arch archive in one line: $said"
  fi
}

# On this machine: the archive this machine needs is named.
expect_refusal "this $(uname -m) machine" "this archive is for $arch machines and this one is $(uname -m): get kestrune-zunbel-" \
  "-linux-$(uname -m).tar.gz; nothing was installed"

# On a machine of the archive's kind...
printf '#!/bin/sh\nif [ "$1" = -m ]; then echo %s; else exec /bin/uname "$@"; fi\n' "$arch" > "$work/machine/uname"
chmod 755 "$work/machine/uname"
# ... but running a 32-bit system on its 64-bit kernel.
mkdir "$work/machine32"
printf '#!/bin/sh\nif [ "$1" = LONG_BIT ]; then echo 32; else exec /usr/bin/getconf "$@"; fi\n' > "$work/machine32/getconf"
chmod 755 "$work/machine32/getconf"
machine_path="$work/machine32:$work/machine:"
expect_refusal "a 32-bit system with a 64-bit $arch kernel" "this system is a 32-bit one (on a 64-bit $arch kernel)" \
  "nothing was installed"
machine_path="$work/machine:"
as_user "$unpacked/install.sh" > "$work/install.log" 2>&1 || { cat "$work/install.log"; fail "install.sh on an $arch machine"; exit 1; }
zunbel="$home/.local/bin/zunbel"
bundle="$home/.vst3/Kestrune Zunbel.vst3"
version=$(emulated "$zunbel" --version) || fail "the installed zunbel does not start"
echo "ok: installed; the installed zunbel says: $version"
emulated "$zunbel" info --plugin "$bundle" > "$work/info.txt" 2>&1 \
  && grep -q 'Kestrune Zunbel' "$work/info.txt" || { cat "$work/info.txt"; fail "the installed zunbel does not load the installed module"; }

# A bundle holding both kinds of module, as one shared between machines of both kinds may: the
# installed zunbel loads and describes its own kind's, whichever folder comes first.
both="$work/both/Kestrune Zunbel.vst3"
mkdir -p "$work/both"
cp -r "$bundle" "$work/both/"
mkdir "$both/Contents/$(uname -m)-linux"
cp "/lib/$(uname -m)-linux-gnu/libc.so.6" "$both/Contents/$(uname -m)-linux/Kestrune Zunbel.so"
if emulated "$zunbel" info --plugin "$both" > "$work/info-both.txt" 2>&1 \
   && [ "$(grep -c '  Kestrune Zunbel$' "$work/info-both.txt")" -eq 3 ]; then
  echo "ok: from a bundle that also holds a module for $(uname -m), the installed zunbel loads its own and lists its three classes"
else
  cat "$work/info-both.txt"
  fail "the installed zunbel does not load its own module from a bundle that also holds one for $(uname -m)"
fi

# Cases of the reference table, every input format, by the installed zunbel through the installed module.
for name in swap-wide-left default-wav16 default-aiff24-44k default-flac24 default-ogg default-mp3-vbr-48k auto-all-at-once; do
  IFS='|' read -r _ input ext options < <(grep -E "^$name +\|" "$references/cases.txt")
  input=$(echo "$input" | tr -d ' ') ext=$(echo "$ext" | tr -d ' ')
  # shellcheck disable=SC2086 # the options are words
  (cd "$inputs" && emulated "$zunbel" render "$input" "$work/out/$name.$ext" $options \
     --plugin "$bundle") > /dev/null 2>&1 || { fail "the installed zunbel could not render $name"; continue; }
  if bash "$references/references.sh" same "$work/out/$name.$ext"; then
    echo "ok: $name ($input) rendered as the reference, sample for sample"
  else
    fail "$name ($input) differs from the reference render"
  fi
done

as_user "$unpacked/install.sh" --uninstall > "$work/uninstall.log" 2>&1 || { cat "$work/uninstall.log"; fail "install.sh --uninstall"; }
after=$(snapshot)
if [ "$before" != "$after" ]; then
  diff <(echo "$before") <(echo "$after") || true
  fail "the home is not as it was before the install"
else
  echo "ok: uninstalled; the home is as it was"
fi
exit "$failed"
