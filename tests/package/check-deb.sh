#!/usr/bin/env bash
# Makes the .deb from this build as a packager does (cpack) and holds it to Debian's rules:
# lintian finds no error and no warning; every binary in it is stripped, with its symbols kept
# in the build tree under its build ID; the stripped zunbel still loads the stripped module; the
# LV2 bundle is complete and its stripped library still offers its descriptors.
# usage: check-deb.sh BUILD_DIR WORK_DIR [EMULATOR...]
# A cross-built package's zunbel runs through the EMULATOR command (qemu-user with its tree).
set -euo pipefail
build=$1
work=$2
shift 2
emulator=("$@")
rm -rf "$work"
mkdir -p "$work"

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  exit 1
fi
deb=$(find "$work" -maxdepth 1 -name '*.deb')
echo "== lintian $(basename "$deb")"
lintian --fail-on error,warning "$deb"
# What is overridden, and why (lintian counts an overridden error it shows in its exit status).
lintian --show-overrides "$deb" | grep -E '^(O|N):' || true

root="$work/root"
dpkg-deb -x "$deb" "$root"
# (The listing is read whole: "| grep -q" under pipefail fails when grep leaves before readelf
# has written its last lines, as it does for a listing longer than one stdio buffer.)
has_symbol_table() { local sections; sections=$(readelf -S --wide "$1" 2>/dev/null) && [[ $sections == *" .symtab "* ]]; }

binaries=0
while IFS= read -r -d '' file; do
  readelf -h "$file" >/dev/null 2>&1 || continue
  binaries=$((binaries + 1))
  name=${file#"$root"}
  if has_symbol_table "$file"; then
    echo "FAIL: $name still has its symbol table"
    exit 1
  fi
  id=$(readelf -n "$file" | sed -n 's/.*Build ID: \([0-9a-f]*\).*/\1/p')
  symbols="$build/debug/.build-id/${id:0:2}/${id:2}.debug"
  if [ -z "$id" ] || ! has_symbol_table "$symbols"; then
    echo "FAIL: no symbols for $name (build ID '${id}') in $build/debug"
    exit 1
  fi
  echo "ok: $name is stripped; its symbols are in ${symbols#"$build/"}"
done < <(find "$root" -type f -print0)
if [ "$binaries" -ne 3 ]; then
  echo "FAIL: expected the VST3 module, the LV2 library and zunbel in the package, found $binaries binaries"
  exit 1
fi
lv2="$root/usr/lib/lv2/Kestrune Zunbel.lv2"
for file in manifest.ttl dsp.ttl ui.ttl "Kestrune Zunbel.so"; do
  [ -f "$lv2/$file" ] || { echo "FAIL: the LV2 bundle has no $file"; exit 1; }
done
if [ "$(nm -D --defined-only "$lv2/Kestrune Zunbel.so" | awk '{print $3}' | sort | tr '\n' ' ')" != "lv2_descriptor lv2ui_descriptor " ]; then
  echo "FAIL: the stripped LV2 library does not offer exactly its two descriptors"
  exit 1
fi

"${emulator[@]}" "$root/usr/bin/zunbel" --version
info=$("${emulator[@]}" "$root/usr/bin/zunbel" info --plugin "$root/usr/lib/vst3/Kestrune Zunbel.vst3")
head -n 3 <<< "$info"
