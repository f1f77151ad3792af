#!/bin/bash
# The archive's installer (packaging/linux/install.sh), case by case, inside a Debian 11 tree where
# tree-tests.sh runs it as root (installer-cases.sh ARCHIVE): each case as a user of its own with
# an empty home, the --system ones against the tree's /usr/local. Prints "ok: CASE" or
# "FAIL: CASE: what"; exits 1 if any failed.
set -uo pipefail
archive=$1
failures=0
uid=1000
home=/home/tester
version_here=""

as_user() {
  setpriv --reuid=$uid --regid=$uid --clear-groups \
    env -i HOME="$home" USER=tester PATH="${user_path:-$home/.local/bin:/usr/bin:/bin}" LANG=C.UTF-8 "$@"
}
# Every file and folder under a folder, with its kind and, for files, their contents' sum.
snapshot() {
  (cd "$1" 2>/dev/null && find . -mindepth 1 -printf '%y %p\n' | LC_ALL=C sort | while read -r kind path; do
     if [ "$kind" = f ]; then echo "f $path $(sha256sum "$path" | cut -c1-16)"; else echo "$kind $path"; fi
   done)
}
fresh_home() { rm -rf "$home"; mkdir -p "$home"; chown $uid:$uid "$home"; }
# Runs the installer of ARCHIVE-FOLDER as the user: its output in $said, its status in $status.
run() { local folder=$1; shift; said=$(as_user "$folder/install.sh" "$@" 2>&1); status=$?; }
check() {   # check CASE CONDITION-DESCRIPTION COMMAND...
  local name=$1 what=$2; shift 2
  if ! "$@"; then echo "FAIL: $name: $what"; echo "$said" | sed 's/^/    /'; failures=$((failures + 1)); return 1; fi
}
ok() { echo "ok: $1"; }
says() { [[ "$said" == *"$1"* ]]; }
one_line() { [ "$(echo "$said" | wc -l)" -eq 1 ]; }
same_as_archive() {   # every file the installer put in place is the archive's, byte for byte
  local folder=$1
  cmp -s "$folder/zunbel" "$home/.local/bin/zunbel" \
    && cmp -s "$folder/Kestrune Zunbel.vst3/Contents/x86_64-linux/Kestrune Zunbel.so" "$home/.vst3/Kestrune Zunbel.vst3/Contents/x86_64-linux/Kestrune Zunbel.so" \
    && diff -r "$folder/Kestrune Zunbel.vst3" "$home/.vst3/Kestrune Zunbel.vst3" >/dev/null \
    && diff -r "$folder/Kestrune Zunbel.lv2" "$home/.lv2/Kestrune Zunbel.lv2" >/dev/null \
    && diff -r "$folder/presets" "$home/.vst3/presets/Kestrune/Kestrune Zunbel" >/dev/null \
    && cmp -s "$folder/zunbel.1.gz" "$home/.local/share/man/man1/zunbel.1.gz"
}
no_leftovers() { [ -z "$(find "$home" /usr/local -name '*.zunbel-new' -o -name 'manifest.new*' 2>/dev/null)" ]; }

# The archive, unpacked where every user can read it; and an older version made from it: another
# version number, a preset the newer one no longer has, and a preset with other contents.
mkdir -p /tmp/archives && tar -xzf "$archive" -C /tmp/archives
new=$(echo /tmp/archives/kestrune-zunbel-*)
version_here=$(sed -n 's/^version="\(.*\)"$/\1/p' "$new/install.sh")
old=/tmp/archives/older
cp -R "$new" "$old"
sed -i 's/^version=".*"$/version="0.0.9"/' "$old/install.sh"
echo "an older preset" > "$old/presets/Gone in the newer.vstpreset"
first_preset=$(cd "$new/presets" && ls | head -n 1)
echo "older contents" > "$old/presets/$first_preset"
(cd "$old" && find . -type f ! -name SHA256SUMS | sed 's#^\./##' | LC_ALL=C sort | xargs -d '\n' sha256sum > SHA256SUMS)
chmod -R a+rX /tmp/archives

# --------------------------------------------------------------------------------------------
name="a user's install puts every file in its place, as in the archive, and uninstalls to nothing"
fresh_home; before=$(snapshot "$home")
run "$new"
check "$name" "install exit status 0" [ "$status" -eq 0 ] \
  && check "$name" "files as in the archive" same_as_archive "$new" \
  && check "$name" "zunbel runs from ~/.local/bin" as_user zunbel --version \
  && check "$name" "a manifest" [ -f "$home/.local/share/kestrune-zunbel/manifest" ] \
  && check "$name" "the README and licences" [ -f "$home/.local/share/doc/kestrune-zunbel/licences/kestrune-zunbel" ] \
  && { run "$new" --uninstall; check "$name" "uninstall exit status 0" [ "$status" -eq 0 ]; } \
  && check "$name" "the home as it was" [ "$(snapshot "$home")" = "$before" ] \
  && ok "$name"

name="installing the same version again changes nothing and keeps one manifest"
fresh_home; run "$new"; first=$(snapshot "$home")
run "$new"
check "$name" "exit status 0" [ "$status" -eq 0 ] && check "$name" "the same files" [ "$(snapshot "$home")" = "$first" ] \
  && ok "$name"

name="an older version is upgraded: its files replaced, the ones no longer shipped removed"
fresh_home; before=$(snapshot "$home")
run "$old"; check "$name" "the older version installs" [ "$status" -eq 0 ] \
  && { run "$new"; check "$name" "exit status 0" [ "$status" -eq 0 ]; } \
  && check "$name" "says it upgraded" says "upgraded from 0.0.9 to $version_here" \
  && check "$name" "the older-only preset is gone" [ ! -e "$home/.vst3/presets/Kestrune/Kestrune Zunbel/Gone in the newer.vstpreset" ] \
  && check "$name" "files as in the newer archive" same_as_archive "$new" \
  && check "$name" "the manifest says the new version" grep -qx "version $version_here" "$home/.local/share/kestrune-zunbel/manifest" \
  && { run "$new" --uninstall; check "$name" "the home as it was after uninstalling" [ "$(snapshot "$home")" = "$before" ]; } \
  && ok "$name"

name="a newer version stays unless --force"
fresh_home; run "$new"; installed=$(snapshot "$home")
run "$old"
check "$name" "refused with exit status 1" [ "$status" -eq 1 ] && check "$name" "one line naming both versions" one_line \
  && check "$name" "names the versions" says "version $version_here is installed" \
  && check "$name" "nothing changed" [ "$(snapshot "$home")" = "$installed" ] \
  && { run "$old" --force; check "$name" "--force installs the older" [ "$status" -eq 0 ]; } \
  && check "$name" "the older's preset is there" [ -e "$home/.vst3/presets/Kestrune/Kestrune Zunbel/Gone in the newer.vstpreset" ] \
  && ok "$name"

name="a file in the way that the installer did not put there stays unless --force"
fresh_home; mkdir -p "$home/.local/bin"; echo "someone else's zunbel" > "$home/.local/bin/zunbel"
chown -R $uid:$uid "$home"; before=$(snapshot "$home")
run "$new"
check "$name" "refused with exit status 1" [ "$status" -eq 1 ] && check "$name" "one line" one_line \
  && check "$name" "names the file" says "$home/.local/bin/zunbel" \
  && check "$name" "nothing installed or changed" [ "$(snapshot "$home")" = "$before" ] \
  && { run "$new" --force; check "$name" "--force installs" [ "$status" -eq 0 ]; } \
  && check "$name" "files as in the archive" same_as_archive "$new" \
  && ok "$name"

name="a file of someone else's inside the bundle's folder is in the way too"
fresh_home; mkdir -p "$home/.lv2/Kestrune Zunbel.lv2"; echo "stale" > "$home/.lv2/Kestrune Zunbel.lv2/old.ttl"
chown -R $uid:$uid "$home"; before=$(snapshot "$home")
run "$new"
check "$name" "refused" [ "$status" -eq 1 ] && check "$name" "nothing changed" [ "$(snapshot "$home")" = "$before" ] \
  && { run "$new" --force; check "$name" "--force installs" [ "$status" -eq 0 ]; } \
  && check "$name" "the stale file is gone and the bundle is the archive's" same_as_archive "$new" \
  && ok "$name"

name="an unwritable folder gives one line and leaves nothing half installed"
fresh_home; mkdir -p "$home/.lv2"; chown -R $uid:$uid "$home"; chmod 555 "$home/.lv2"; before=$(snapshot "$home")
run "$new"
check "$name" "exit status 1" [ "$status" -eq 1 ] && check "$name" "one line" one_line \
  && check "$name" "names the folder" says "cannot write to $home/.lv2" \
  && check "$name" "nothing installed anywhere" [ "$(snapshot "$home")" = "$before" ] \
  && ok "$name"
chmod 755 "$home/.lv2"

name="--system without root says it needs root and changes nothing"
fresh_home; system_before=$(snapshot /usr/local)
run "$new" --system
check "$name" "exit status 1" [ "$status" -eq 1 ] && check "$name" "one line" one_line \
  && check "$name" "says what to do" says "sudo ./install.sh --system" \
  && check "$name" "/usr/local unchanged" [ "$(snapshot /usr/local)" = "$system_before" ] \
  && ok "$name"

name="--system as root installs for everyone and uninstalls to nothing"
system_before=$(snapshot /usr/local)
said=$("$new/install.sh" --system 2>&1); status=$?
check "$name" "exit status 0" [ "$status" -eq 0 ] \
  && check "$name" "the VST3 module" cmp -s "$new/Kestrune Zunbel.vst3/Contents/x86_64-linux/Kestrune Zunbel.so" "/usr/local/lib/vst3/Kestrune Zunbel.vst3/Contents/x86_64-linux/Kestrune Zunbel.so" \
  && check "$name" "the LV2 bundle" diff -r "$new/Kestrune Zunbel.lv2" "/usr/local/lib/lv2/Kestrune Zunbel.lv2" \
  && check "$name" "zunbel finds the module by itself" as_user sh -c '/usr/local/bin/zunbel info | grep -q "Kestrune Zunbel"' \
  && { said=$("$new/install.sh" --uninstall --system 2>&1); status=$?; check "$name" "uninstall exit status 0" [ "$status" -eq 0 ]; } \
  && check "$name" "/usr/local as it was" [ "$(snapshot /usr/local)" = "$system_before" ] \
  && ok "$name"

# Interrupted: the installer killed at its fifth rename (a mv in front of the system's on its PATH
# kills it there, as a power cut or a kill -9 would), then run again.
mkdir -p /tmp/stopper && cat > /tmp/stopper/mv <<'EOF'
#!/bin/bash
count=$(( $(cat /tmp/stopper/count 2>/dev/null || echo 0) + 1 ))
echo "$count" > /tmp/stopper/count
[ "$count" -eq 5 ] && kill -KILL "$PPID"
exec /bin/mv "$@"
EOF
chmod 755 /tmp/stopper/mv; chmod 777 /tmp/stopper
name="an install stopped half way is finished by running it again"
fresh_home; rm -f /tmp/stopper/count
user_path="/tmp/stopper:$home/.local/bin:/usr/bin:/bin" run "$new"
check "$name" "the first run was killed" [ "$status" -eq 137 ] \
  && check "$name" "it had not finished" [ ! -f "$home/.local/share/kestrune-zunbel/manifest" ] \
  && { run "$new"; check "$name" "the second run succeeds" [ "$status" -eq 0 ]; } \
  && check "$name" "files as in the archive" same_as_archive "$new" \
  && check "$name" "no temporary file left" no_leftovers \
  && ok "$name"

name="an install stopped half way is removed whole by --uninstall"
fresh_home; before=$(snapshot "$home"); rm -f /tmp/stopper/count
user_path="/tmp/stopper:$home/.local/bin:/usr/bin:/bin" run "$new"
check "$name" "the first run was killed" [ "$status" -eq 137 ] \
  && { run "$new" --uninstall; check "$name" "uninstall exit status 0" [ "$status" -eq 0 ]; } \
  && check "$name" "the home as it was" [ "$(snapshot "$home")" = "$before" ] \
  && ok "$name"

name="uninstall keeps a file changed after the install, and says so"
fresh_home; run "$new"
preset="$home/.vst3/presets/Kestrune/Kestrune Zunbel/$first_preset"
echo "my own" > "$preset"
run "$new" --uninstall
check "$name" "exit status 0" [ "$status" -eq 0 ] && check "$name" "the changed file is kept" [ -f "$preset" ] \
  && check "$name" "and named" says "kept $preset" \
  && check "$name" "the rest is gone" [ ! -e "$home/.local/bin/zunbel" ] && check "$name" "the LV2 bundle is gone" [ ! -e "$home/.lv2/Kestrune Zunbel.lv2" ] \
  && ok "$name"

name="a damaged archive is refused before anything is installed"
fresh_home; before=$(snapshot "$home")
cp -R "$new" /tmp/archives/damaged && chmod -R a+rX /tmp/archives/damaged
printf 'x' >> "/tmp/archives/damaged/Kestrune Zunbel.lv2/manifest.ttl"
run /tmp/archives/damaged
check "$name" "exit status 1" [ "$status" -eq 1 ] && check "$name" "one line" one_line \
  && check "$name" "nothing installed" [ "$(snapshot "$home")" = "$before" ] && ok "$name"

[ "$failures" -eq 0 ] && echo "installer: every case passed" || echo "installer: $failures case(s) failed"
exit $((failures > 0))
