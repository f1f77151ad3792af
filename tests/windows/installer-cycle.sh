#!/usr/bin/env bash
# The installer as an administrator runs it, silently, in a Wine prefix of its own:
#   installer-cycle.sh install PREFIX OLDER_MSI MSI [INSTALLED=BUILT]...
#       makes PREFIX afresh, installs the older version and then the release over it (and then
#       the older one again, which must be refused), and checks that one version is in the list of
#       programs, with its publisher, version and uninstall command, and that the installed files
#       are exactly those named, each byte for byte the build's (INSTALLED is a path under C:\,
#       written with forward slashes)
#   installer-cycle.sh uninstall PREFIX MSI
#       uninstalls silently and checks that no file, folder or entry in the list of programs is left
# WINE names the wine program; msiinfo (msitools) reads the packages' versions.
set -euo pipefail
step=$1 prefix=$2
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=${WINE:-wine}
drive="$prefix/drive_c"
# The folders the installer makes, and the one entry it adds to the list of programs.
made_folders=("$drive/Program Files/Kestrune" "$drive/Program Files/Common Files/VST3" "$drive/ProgramData/VST3 Presets")
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'

fail() { echo "installer-cycle: $*" >&2; exit 1; }

windows_path() { echo "Z:${1//\//\\}"; }
version_of() { msiinfo export "$1" Property | tr -d '\r' | awk '$1 == "ProductVersion" { print $2 }'; }

msiexec() {
  local status=0
  "$wine" msiexec "$@" /qn || status=$?
  wineserver -w
  [ "$status" -eq 0 ] || fail "msiexec $* exited with $status"
}

# The entries of the list of programs naming Kestrune Zunbel, as "VERSION|PUBLISHER|UNINSTALL".
program_entries() {
  "$wine" reg query "$uninstall_key" /s 2>/dev/null | tr -d '\r' | awk '
    /^HKEY_/ { if (name == "Kestrune Zunbel") print version "|" publisher "|" remove; name = version = publisher = remove = "" }
    $1 == "DisplayName" { sub(/^ *DisplayName +REG_SZ +/, ""); name = $0 }
    $1 == "DisplayVersion" { sub(/^ *DisplayVersion +REG_SZ +/, ""); version = $0 }
    $1 == "Publisher" { sub(/^ *Publisher +REG_SZ +/, ""); publisher = $0 }
    $1 == "UninstallString" { sub(/^ *UninstallString +REG_EXPAND_SZ +/, ""); remove = $0 }
    END { if (name == "Kestrune Zunbel") print version "|" publisher "|" remove }'
}

expect_one_entry() {
  local entries
  entries=$(program_entries)
  [ "$(printf '%s\n' "$entries" | grep -c .)" -eq 1 ] || fail "expected one Kestrune Zunbel in the list of programs, found: ${entries:-none}"
  [[ "$entries" =~ ^"$1"\|Kestrune\|MsiExec.exe\ /X\{[0-9A-F-]+\}$ ]] \
    || fail "the list of programs shows '$entries', not version $1 by Kestrune with an uninstall command"
}

case $step in
  install)
    older=$3 msi=$4
    shift 4
    rm -rf "$prefix"
    "$wine" wineboot --init >/dev/null 2>&1
    wineserver -w
    for folder in "${made_folders[@]}"; do
      [ ! -e "$folder" ] || fail "a fresh prefix already has $folder"
    done

    msiexec /i "$(windows_path "$older")"
    expect_one_entry "$(version_of "$older")"
    msiexec /i "$(windows_path "$msi")"
    expect_one_entry "$(version_of "$msi")"
    # Going back to the older version is refused and changes nothing.
    if "$wine" msiexec /i "$(windows_path "$older")" /qn; then fail "the older version installed over the newer one"; fi
    wineserver -w
    expect_one_entry "$(version_of "$msi")"

    expected=()
    for pair in "$@"; do
      installed="$drive/${pair%%=*}" built="${pair#*=}"
      cmp -s "$installed" "$built" || fail "C:/${pair%%=*} is missing or differs from $built"
      expected+=("$installed")
    done
    found=$(find "${made_folders[@]}" -type f | sort)
    [ "$found" = "$(printf '%s\n' "${expected[@]}" | sort)" ] || fail "the installed files are:
$found"
    echo "installer-cycle: the older version, then this one: one entry, ${#expected[@]} files as built"
    ;;
  uninstall)
    msi=$3
    msiexec /x "$(windows_path "$msi")"
    for folder in "${made_folders[@]}"; do
      [ ! -e "$folder" ] || fail "left behind: $(find "$folder")"
    done
    entries=$(program_entries)
    [ -z "$entries" ] || fail "the list of programs still shows Kestrune Zunbel: $entries"
    echo "installer-cycle: uninstalled; no file, folder or entry left"
    ;;
  *) fail "unknown step '$step'" ;;
esac
