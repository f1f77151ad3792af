#!/usr/bin/env bash
# Tells where zunbel was installed and whether the shell finds it there by name.
# usage: path-note.sh BIN_DIR
bin=${1%/}
case ":$PATH:" in
  *":$bin:"* | *":$bin/:"*)
    echo "zunbel is in $bin, which is on your PATH: try 'zunbel --help' or 'man zunbel'."
    exit 0
    ;;
esac
echo "zunbel is in $bin, which is not on your PATH, so the shell does not find 'zunbel' by name yet."
if [ "$bin" = "$HOME/.local/bin" ] && grep -qs '\.local/bin' "$HOME/.profile"; then
  echo "Your ~/.profile adds that folder when you next log in. Until then run $bin/zunbel, or:"
else
  echo "Run $bin/zunbel, or add the folder to your PATH (for example in ~/.profile):"
fi
echo "    export PATH=\"$bin:\$PATH\""
