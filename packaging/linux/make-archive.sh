#!/usr/bin/env bash
# Makes the Linux release archive from a portable build: the two plug-in bundles, zunbel and its
# manual page, the factory presets, the installer, a README and the licences, the binaries
# stripped (their symbols stay in the build's debug folder, filed by build ID), a SHA256SUMS of
# it all, packed the same way every time (names sorted, owner root, dates those of the changelog).
#   make-archive.sh OUT-DIR NAME VERSION ARCH STRIP VST3-BUNDLE LV2-BUNDLE ZUNBEL MAN-PAGE
#                   PRESETS-DIR LICENCES-DIR
# writes OUT-DIR/NAME.tar.gz (the folder NAME inside it), leaving OUT-DIR/NAME unpacked beside it.
set -euo pipefail
[ $# -eq 11 ] || { sed -n '2,/^set -e/p' "$0" | sed '$d' >&2; exit 2; }
out=$1 name=$2 version=$3 arch=$4 strip=$5 vst3=$6 lv2=$7 zunbel=$8 man=$9 presets=${10} licences=${11}
here=$(cd "$(dirname "$0")" && pwd)
source_root=$(cd "$here/../.." && pwd)

stage="$out/$name"
rm -rf "$stage" "$out/$name.tar.gz"
mkdir -p "$stage/presets" "$stage/licences"
cp -R "$vst3" "$stage/Kestrune Zunbel.vst3"
cp -R "$lv2" "$stage/Kestrune Zunbel.lv2"
install -m 755 "$zunbel" "$stage/zunbel"
install -m 644 "$man" "$stage/zunbel.1.gz"
install -m 644 "$presets"/*.vstpreset "$stage/presets/"
for file in install.sh README.txt; do
  sed -e "s/@VERSION@/$version/g" -e "s/@ARCH@/$arch/g" "$here/$file" > "$stage/$file"
done
chmod 755 "$stage/install.sh"
install -m 644 "$source_root/scripts/path-note.sh" "$stage/path-note.sh"
install -m 644 "$source_root/packaging/copyright" "$stage/licences/kestrune-zunbel"
install -m 644 "$licences"/* "$stage/licences/"

while IFS= read -r -d '' file; do
  if [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = "177ELF" ]; then
    "$strip" --strip-unneeded --remove-section=.comment --remove-section=.note "$file"
  fi
done < <(find "$stage" -type f -print0)
find "$stage" -type d -exec chmod 755 {} +

(cd "$stage" && find . -type f ! -name SHA256SUMS | sed 's#^\./##' | LC_ALL=C sort | xargs -d '\n' sha256sum > SHA256SUMS)

# The date of the release, from the changelog's first entry.
when=$(date -d "$(sed -n 's/^ -- .*>  //p' "$source_root/packaging/changelog" | head -n 1)" +%s)
tar -C "$out" --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$when" --format=gnu -cf - "$name" \
  | gzip -9 -n > "$out/$name.tar.gz.part"
mv "$out/$name.tar.gz.part" "$out/$name.tar.gz"
echo "made $out/$name.tar.gz"
