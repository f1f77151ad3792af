#!/usr/bin/env bash
# The ELF check (check-elf.py) on a library made here to break every rule of the floor, built
# against this machine's newer libraries: it must fail and name each fault; and on the same code
# with none of them, it must pass.
#   check-elf-tests.sh CHECK-ELF ARCH TREE
set -euo pipefail
check=$1 arch=$2 tree=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bad" "$work/good"

cat > "$work/faults.c" <<'EOF'
#include <dlfcn.h>
#include <png.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_COLOR_H
int counter;
void* open_it (const char* name) { return dlopen (name, RTLD_NOW); }
const char* png_version (void) { return png_get_libpng_ver (0); }
int clip_box (FT_Face face, FT_ClipBox* box) { return FT_Get_Color_Glyph_ClipBox (face, 1, box); }
EOF
cat > "$work/textrel.c" <<'EOF'
extern int counter;
int* where (void) { return &counter; }
EOF
cat > "$work/good.c" <<'EOF'
int twice (int x) { return 2 * x; }
EOF
gcc -fPIC -c "$work/faults.c" -o "$work/faults.o" $(pkg-config --cflags libpng freetype2)
gcc -fno-pic -mcmodel=large -c "$work/textrel.c" -o "$work/textrel.o"
gcc -shared -o "$work/bad/libfaults.so" "$work/faults.o" "$work/textrel.o" -Wl,-z,notext \
    $(pkg-config --libs libpng freetype2) -Wl,-rpath,/opt/somewhere -Wl,-z,execstack \
    -Wl,-z,max-page-size=0x200 -Wl,-z,common-page-size=0x200
gcc -fPIC -shared -o "$work/good/libgood.so" "$work/good.c"

failed=0
expect() {   # expect WHAT TEXT: the check's output names it
  if grep -qF -- "$2" "$work/said"; then echo "ok: names $1"; else echo "FAIL: does not name $1 ('$2')"; failed=1; fi
}
status=0
python3 "$check" --arch "$arch" --tree "$tree" "$work/bad" > "$work/said" || status=$?
sed 's/^/    /' "$work/said"
[ "$status" -eq 1 ] && echo "ok: fails" || { echo "FAIL: exit status $status, not 1"; failed=1; }
expect "a library beyond the allowed ones" "needs libpng16.so.16, which not every system has"
expect "a C-library version beyond 2.31" "from libc.so.6 at GLIBC_2.34, beyond GLIBC_2.31 (dlopen)"
expect "a symbol none of Debian 11's libraries has" "that none of the libraries it needs has in Debian 11 (FT_Get_Color_Glyph_ClipBox)"
expect "text relocations" "has text relocations"
expect "a run-time search path" "has a RUNPATH (/opt/somewhere)"
expect "an executable stack" "asks for an executable stack"
expect "a segment aligned below the page" "aligned to 0x200, below the page size 0x1000"

if python3 "$check" --arch "$arch" --tree "$tree" "$work/good" > "$work/said"; then
  echo "ok: passes a library within the floor"
else
  sed 's/^/    /' "$work/said"; echo "FAIL: a library within the floor does not pass"; failed=1
fi
exit "$failed"
