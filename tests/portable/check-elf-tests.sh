#!/usr/bin/env bash
# The ELF check (check-elf.py) on a library made here to break every rule of the floor, built for
# ARCH by this machine's compiler for it against its newer C library: it must fail and name each
# fault; and on the same code with none of them, it must pass. For another architecture than this
# machine's, a library of this machine's must fail as built for another machine.
#   check-elf-tests.sh CHECK-ELF ARCH TREE
set -euo pipefail
check=$1 arch=$2 tree=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bad" "$work/good" "$work/stubs" "$work/native"

cc=gcc page=0x1000
if [ "$arch" != "$(uname -m)" ]; then cc="$arch-linux-gnu-gcc"; fi
[ "$arch" = aarch64 ] && page=0x10000
# Below the architecture's page: half of it.
small_page=$(printf '%#x' $((page / 2)))

# Stand-ins for a newer libpng (which not every system has) and a newer freetype (whose
# FT_Get_Color_Glyph_ClipBox came after Debian 11's).
cat > "$work/png.c" <<'EOF'
const char* png_get_libpng_ver (const void* p) { (void) p; return "1.6.39"; }
EOF
cat > "$work/freetype.c" <<'EOF'
int FT_Get_Color_Glyph_ClipBox (void* face, unsigned index, void* box) { (void) face; (void) index; (void) box; return 0; }
EOF
$cc -fPIC -shared -o "$work/stubs/libpng16.so.16" -Wl,-soname,libpng16.so.16 "$work/png.c"
$cc -fPIC -shared -o "$work/stubs/libfreetype.so.6" -Wl,-soname,libfreetype.so.6 "$work/freetype.c"

cat > "$work/faults.c" <<'EOF'
#include <dlfcn.h>
const char* png_get_libpng_ver (const void*);
int FT_Get_Color_Glyph_ClipBox (void*, unsigned, void*);
int counter;
void* open_it (const char* name) { return dlopen (name, RTLD_NOW); }
const char* png_version (void) { return png_get_libpng_ver (0); }
int clip_box (void* face, void* box) { return FT_Get_Color_Glyph_ClipBox (face, 1, box); }
EOF
cat > "$work/textrel.c" <<'EOF'
extern int counter;
int* where (void) { return &counter; }
EOF
cat > "$work/good.c" <<'EOF'
int twice (int x) { return 2 * x; }
EOF
$cc -fPIC -c "$work/faults.c" -o "$work/faults.o"
$cc -fno-pic -mcmodel=large -c "$work/textrel.c" -o "$work/textrel.o"
$cc -shared -o "$work/bad/libfaults.so" "$work/faults.o" "$work/textrel.o" -Wl,-z,notext \
    -L"$work/stubs" -l:libpng16.so.16 -l:libfreetype.so.6 -Wl,-rpath,/opt/somewhere -Wl,-z,execstack \
    -Wl,-z,max-page-size="$small_page" -Wl,-z,common-page-size="$small_page"
$cc -fPIC -shared -o "$work/good/libgood.so" "$work/good.c" -Wl,-z,max-page-size="$page"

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
expect "a segment aligned below the page" "aligned to $small_page, below the page size $page"

if python3 "$check" --arch "$arch" --tree "$tree" "$work/good" > "$work/said"; then
  echo "ok: passes a library within the floor"
else
  sed 's/^/    /' "$work/said"; echo "FAIL: a library within the floor does not pass"; failed=1
fi

if [ "$arch" != "$(uname -m)" ]; then
  gcc -fPIC -shared -o "$work/native/libgood.so" "$work/good.c"
  status=0
  python3 "$check" --arch "$arch" --tree "$tree" "$work/native" > "$work/said" || status=$?
  sed 's/^/    /' "$work/said"
  [ "$status" -eq 1 ] || { echo "FAIL: a library of this machine's passes as $arch (exit status $status)"; failed=1; }
  expect "a library of another machine" "libgood.so is built for $(readelf -h "$work/native/libgood.so" | sed -n 's/^ *Machine: *//p')"
fi
exit "$failed"
