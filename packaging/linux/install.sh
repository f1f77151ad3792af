#!/usr/bin/env bash
# Installs Kestrune Zunbel @VERSION@ for Linux (@ARCH@) from the folder this script is in.
#   ./install.sh                   for you: ~/.vst3, ~/.lv2, ~/.local/bin, ~/.local/share
#   sudo ./install.sh --system     for everyone: /usr/local/lib/vst3, /usr/local/lib/lv2,
#                                  /usr/local/bin, /usr/local/share
#   ./install.sh --uninstall [--system]
#                                  removes what this installer installed there, and nothing else
#   --force                        replaces files in the way that the installer did not put there,
#                                  and a newer version
# It keeps a list of what it installed (share/kestrune-zunbel/manifest): an upgrade replaces the
# older version's files and removes those this one no longer has. An install that was stopped
# half way is finished by running the same command again. It installs only on a machine of the
# archive's kind (uname -m: @ARCH@), and says which archive another needs.
set -euo pipefail
version="@VERSION@"
here=$(cd "$(dirname "$0")" && pwd)
me="install.sh"

fail() { echo "$me: $*" >&2; exit 1; }
trap 'echo "$me: interrupted; run the same command again to finish" >&2; exit 130' INT TERM HUP

system=0 uninstall=0 force=0
for option in "$@"; do
  case "$option" in
    --system) system=1 ;;
    --uninstall) uninstall=1 ;;
    --force) force=1 ;;
    -h|--help) sed -n '2,/^set -e/p' "$0" | sed -e '$d' -e 's/^# \{0,1\}//'; exit 0 ;;
    *) fail "unknown option '$option' (--system, --uninstall, --force, --help)" ;;
  esac
done

# The programs in this archive are for one kind of processor; the other kind's archive is another.
machine=$(uname -m)
if [ "$uninstall" = 0 ] && [ "$machine" != "@ARCH@" ]; then
  case "$machine" in
    x86_64|aarch64) fail "this archive is for @ARCH@ machines and this one is $machine: get kestrune-zunbel-$version-linux-$machine.tar.gz; nothing was installed" ;;
    *) fail "this archive is for @ARCH@ machines and this one is $machine, for which there is none (x86_64 and aarch64, 64-bit systems only); nothing was installed" ;;
  esac
fi
# A 64-bit kernel may run a 32-bit system (32-bit Raspberry Pi OS on a Raspberry Pi 4 or 5 does):
# uname names the kernel's kind, and the system's programs and hosts could not load these.
if [ "$uninstall" = 0 ] && [ "$(getconf LONG_BIT 2>/dev/null || echo 64)" = 32 ]; then
  fail "this system is a 32-bit one (on a 64-bit $machine kernel), and this archive's programs and plug-ins are 64-bit ones, which its hosts cannot load; install a 64-bit system (such as the 64-bit Raspberry Pi OS); nothing was installed"
fi

[ -n "${USER:-}" ] || USER=$(id -un 2>/dev/null || echo "this user")
if [ "$system" = 1 ]; then
  vst3=/usr/local/lib/vst3 lv2=/usr/local/lib/lv2 bin=/usr/local/bin share=/usr/local/share
  where="for all users"
  needs_root=$([ "$(id -u)" -ne 0 ] && echo 1 || echo 0)
else
  case "${HOME:-}" in /*) ;; *) fail "HOME is not set to a folder; it says where to install" ;; esac
  home=${HOME%/}
  vst3="$home/.vst3" lv2="$home/.lv2" bin="$home/.local/bin" share="$home/.local/share"
  where="for you ($USER)"
  needs_root=0
fi
presets_parent="$([ "$system" = 1 ] && echo "$share/vst3/presets" || echo "$vst3/presets")/Kestrune"
presets="$presets_parent/Kestrune Zunbel"
record="$share/kestrune-zunbel"
manifest="$record/manifest"
pending="$record/manifest.new"     # the install under way: its whole outcome, written first
root_hint() { [ "$needs_root" = 1 ] && echo ": $1 for all users needs root (sudo ./install.sh $2)" || true; }

# The manifest: a line "version V", then a line per file ("file<TAB>SHA-256<TAB>path") and per
# folder the installer made or owns ("folder<TAB>-<TAB>path"). Both lists, the one installed and
# the one of an install under way, are read into: the files' sums, the folders, the version.
declare -A installed_sum=() pending_sum=()
installed_folders=() pending_folders=() installed_version=""
read_manifest() {   # read_manifest FILE SUMS-ARRAY FOLDERS-ARRAY
  local -n sums=$2 folders=$3
  local kind sum path
  [ -f "$1" ] || return 0
  while IFS=$'\t' read -r kind sum path; do
    case "$kind" in
      file) sums["$path"]=$sum ;;
      folder) folders+=("$path") ;;
      "version "*) [ "$2" = installed_sum ] && installed_version=${kind#version } ;;
    esac
  done < "$1"
}
read_manifest "$manifest" installed_sum installed_folders
read_manifest "$pending" pending_sum pending_folders
is_ours() { [ -n "${installed_sum[$1]+x}" ] || [ -n "${pending_sum[$1]+x}" ]; }
# "sum<TAB>path" for each of the given files (one call, however many files).
sums_of() { [ $# -gt 0 ] && sha256sum -- "$@" | sed -E 's/^([0-9a-f]+)  /\1\t/' || true; }

# ------------------------------------------------------------------ uninstall
if [ "$uninstall" = 1 ]; then
  if [ ! -f "$manifest" ] && [ ! -f "$pending" ]; then
    other="--system"; [ "$system" = 1 ] && other="without --system"
    echo "$me: Kestrune Zunbel is not installed $where by this installer (no $manifest; installed $other?)"
    exit 0
  fi
  [ -w "$record" ] || fail "cannot change $record$(root_hint "removing it" "--uninstall --system")"
  existing=()
  for path in "${!installed_sum[@]}" "${!pending_sum[@]}"; do
    [ -f "$path" ] && [ ! -L "$path" ] && existing+=("$path")
    rm -f "$path.zunbel-new"
  done
  removed=0 kept=0
  declare -A seen=()
  while IFS=$'\t' read -r sum path; do
    [ -n "$path" ] && [ -z "${seen[$path]+x}" ] || continue
    seen["$path"]=1
    if [ "$sum" = "${installed_sum[$path]:-}" ] || [ "$sum" = "${pending_sum[$path]:-}" ]; then
      rm -f "$path"; removed=$((removed + 1))
    else
      echo "$me: kept $path: it was changed after it was installed"; kept=$((kept + 1))
    fi
  done < <(sums_of "${existing[@]}")
  # Folders, deepest first, once empty: the bundles' and the others the installer made or owns.
  rm -f "$manifest" "$pending" "$pending.part"
  printf '%s\n' "${installed_folders[@]}" "${pending_folders[@]}" | awk 'NF { print length($0) "\t" $0 }' \
    | sort -rn | cut -f 2- | while IFS= read -r folder; do rmdir "$folder" 2>/dev/null || true; done
  echo "Kestrune Zunbel removed $where: $removed files$([ "$kept" -gt 0 ] && echo ", $kept changed ones kept" || true)."
  exit 0
fi

# ------------------------------------------------------------------ install
# The archive first: every file there, as made. Its sums are the new files' sums.
(cd "$here" && sha256sum --quiet -c SHA256SUMS >/dev/null 2>&1) \
  || fail "the files beside install.sh are not all there or not as made (SHA256SUMS); unpack the archive again"
declare -A new_sum=()
while read -r sum source; do new_sum["$source"]=$sum; done < "$here/SHA256SUMS"

# What goes where.
sources=() targets=()
add() { sources+=("$1"); targets+=("$2"); }
while IFS= read -r file; do
  case "$file" in
    *.vst3/*) add "$file" "$vst3/$file" ;;
    *) add "$file" "$lv2/$file" ;;
  esac
done < <(cd "$here" && find "Kestrune Zunbel.vst3" "Kestrune Zunbel.lv2" -type f | LC_ALL=C sort)
add zunbel "$bin/zunbel"
add zunbel.1.gz "$share/man/man1/zunbel.1.gz"
while IFS= read -r file; do add "$file" "$presets/${file#presets/}"; done < <(cd "$here" && find presets -type f | LC_ALL=C sort)
while IFS= read -r file; do add "$file" "$share/doc/kestrune-zunbel/$file"; done \
  < <(cd "$here" && { echo README.txt; find licences -type f; } | LC_ALL=C sort)
declare -A is_target=()
for target in "${targets[@]}"; do is_target["$target"]=1; done

# A newer version stays unless asked.
old=$installed_version
if [ -n "$old" ] && [ "$old" != "$version" ] && [ "$force" = 0 ] \
   && [ "$(printf '%s\n%s\n' "$old" "$version" | sort -V | tail -n 1)" = "$old" ]; then
  fail "version $old is installed $where, newer than this $version; add --force to go back to $version"
fi

# Everything the install will write must be writable before anything is written.
declare -A folder_needed=()
for target in "${targets[@]}" "$manifest"; do folder_needed["$(dirname "$target")"]=1; done
for folder in "${!folder_needed[@]}"; do
  existing=$folder
  while [ ! -e "$existing" ]; do existing=$(dirname "$existing"); done
  [ -d "$existing" ] || fail "$existing is in the way of the folder $folder; nothing was installed"
  if [ ! -w "$existing" ] || [ ! -x "$existing" ]; then
    fail "cannot write to $existing$(root_hint "installing" "--system"); nothing was installed"
  fi
done

# Files in the way that are not the installer's own (nor the same as the new ones) stay unless
# --force; in a bundle's folder, any file that is not the installer's is in the way.
in_the_way=()
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if [ -d "$target" ] && [ ! -L "$target" ]; then
    in_the_way+=("$target")
  elif { [ -e "$target" ] || [ -L "$target" ]; } && ! is_ours "$target" \
       && { [ -L "$target" ] || ! cmp -s "$target" "$here/${sources[$i]}"; }; then
    in_the_way+=("$target")
  fi
done
for bundle in "$vst3/Kestrune Zunbel.vst3" "$lv2/Kestrune Zunbel.lv2"; do
  [ -d "$bundle" ] || continue
  while IFS= read -r -d '' file; do
    [ -n "${is_target[$file]+x}" ] || is_ours "$file" || in_the_way+=("$file")
  done < <(find "$bundle" \( -type f -o -type l \) ! -name '*.zunbel-new' -print0)
done
if [ ${#in_the_way[@]} -gt 0 ] && [ "$force" = 0 ]; then
  fail "${#in_the_way[@]} file(s) that this installer did not put there are in the way, such as ${in_the_way[0]}; add --force to replace them; nothing was installed"
fi

# Folders the installer owns (the bundles and every folder in them, the presets', the documents'
# and its record's) and those it makes to reach them: removed on uninstall once empty.
owned=("$presets" "$share/doc/kestrune-zunbel" "$record")
for target in "${targets[@]}"; do
  case "$target" in
    "$vst3/Kestrune Zunbel.vst3/"*|"$lv2/Kestrune Zunbel.lv2/"*|"$share/doc/kestrune-zunbel/"*) owned+=("$(dirname "$target")") ;;
  esac
done
for folder in "${!folder_needed[@]}" "$record"; do
  while [ ! -e "$folder" ]; do owned+=("$folder"); folder=$(dirname "$folder"); done
done

# The outcome, recorded before anything changes, with the folders of an install that was stopped.
mkdir -p "$record"
{
  echo "version $version"
  for i in "${!targets[@]}"; do printf 'file\t%s\t%s\n' "${new_sum[${sources[$i]}]}" "${targets[$i]}"; done
  printf '%s\n' "${owned[@]}" "${installed_folders[@]}" "${pending_folders[@]}" | sort -u \
    | while IFS= read -r folder; do [ -n "$folder" ] && printf 'folder\t-\t%s\n' "$folder"; done
} > "$pending.part"
mv -f "$pending.part" "$pending"

# What --force replaces goes first, and so do the files of an older version that this one no
# longer has (unless changed since they were installed).
if [ "$force" = 1 ]; then
  for item in "${in_the_way[@]}"; do rm -rf -- "$item"; done
fi
gone=()
for path in "${!installed_sum[@]}"; do
  [ -n "${is_target[$path]+x}" ] || { [ -f "$path" ] && gone+=("$path"); }
done
while IFS=$'\t' read -r sum path; do
  [ -n "$path" ] || continue
  if [ "$sum" = "${installed_sum[$path]}" ]; then rm -f "$path"
  else echo "$me: kept $path: version $old had it, and it was changed after it was installed"; fi
done < <(sums_of "${gone[@]}")

# Each file is written beside its place and renamed into it, so it is never seen half written.
for i in "${!targets[@]}"; do
  source="$here/${sources[$i]}" target=${targets[$i]}
  mkdir -p "$(dirname "$target")"
  cp "$source" "$target.zunbel-new"
  chmod "$([ -x "$source" ] && echo 755 || echo 644)" "$target.zunbel-new"
  mv -f "$target.zunbel-new" "$target"
done
# Folders of an older version that this one no longer has, once empty.
printf '%s\n' "${installed_folders[@]}" | awk 'NF { print length($0) "\t" $0 }' | sort -rn | cut -f 2- \
  | while IFS= read -r folder; do
      grep -qxF -- "$folder" <(printf '%s\n' "${owned[@]}") || rmdir "$folder" 2>/dev/null || true
    done

mv -f "$pending" "$manifest"
if [ -n "$old" ] && [ "$old" != "$version" ]; then did="upgraded from $old to $version"; else did="$version installed"; fi
echo "Kestrune Zunbel $did $where:"
echo "  VST3 plug-in   $vst3/Kestrune Zunbel.vst3"
echo "  LV2 plug-in    $lv2/Kestrune Zunbel.lv2"
echo "  presets        $presets"
echo "  zunbel         $bin/zunbel (man zunbel)"
echo "Let your DAW rescan its plug-ins. To remove it: $here/install.sh --uninstall$([ "$system" = 1 ] && echo " --system" || true)"
bash "$here/path-note.sh" "$bin"
