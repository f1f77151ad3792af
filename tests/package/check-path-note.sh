#!/usr/bin/env bash
# What scripts/build.sh tells the user at the end about the folder zunbel went into, for a
# folder on the PATH, one that a Debian ~/.profile adds at the next login, and any other.
# usage: check-path-note.sh SCRIPT
set -euo pipefail
note=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT

expect() {   # expect DESCRIPTION TEXT OUTPUT
  case "$3" in
    *"$2"*) echo "ok: $1" ;;
    *) printf 'FAIL: %s: expected "%s" in:\n%s\n' "$1" "$2" "$3"; exit 1 ;;
  esac
}

out=$(HOME="$home" PATH="/usr/bin:$home/.local/bin:/bin" bash "$note" "$home/.local/bin")
expect "a folder on the PATH" "zunbel is in $home/.local/bin, which is on your PATH" "$out"

out=$(HOME="$home" PATH="/usr/bin:/bin" bash "$note" "$home/.local/bin/")
expect "a folder off the PATH" "which is not on your PATH" "$out"
expect "how to add it" "export PATH=\"$home/.local/bin:\$PATH\"" "$out"

printf 'if [ -d "$HOME/.local/bin" ] ; then\n    PATH="$HOME/.local/bin:$PATH"\nfi\n' > "$home/.profile"
out=$(HOME="$home" PATH="/usr/bin:/bin" bash "$note" "$home/.local/bin")
expect "a folder the login profile adds" "Your ~/.profile adds that folder when you next log in" "$out"

out=$(HOME="$home" PATH="/usr/bin:/bin" bash "$note" /opt/zunbel/bin)
expect "another prefix" "Run /opt/zunbel/bin/zunbel, or add the folder to your PATH" "$out"
