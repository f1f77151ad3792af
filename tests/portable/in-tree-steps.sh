#!/bin/bash
# What tree-tests.sh runs inside a Debian tree, as root there (in-tree-steps.sh MODE SCRATCH):
# the user steps run as a user of their own (uid 1000, home /home/tester). Everything it says
# goes to SCRATCH/out/log; results to SCRATCH/out.
set -euo pipefail
mode=$1 scratch=$2
out="$scratch/out"
exec >>"$out/log" 2>&1
step() { echo "-- $*"; }
fail() { echo "FAIL: $*"; exit 1; }

home=/home/tester
as_user() {
  setpriv --reuid=1000 --regid=1000 --clear-groups \
    env -i HOME="$home" USER=tester LOGNAME=tester PATH="$home/.local/bin:/usr/local/bin:/usr/bin:/bin" \
        LANG=C.UTF-8 ${DISPLAY:+DISPLAY="$DISPLAY"} ${XAUTHORITY:+XAUTHORITY="$XAUTHORITY"} "$@"
}
# Every file and folder under the home, with its kind; but fontconfig's cache, which any program
# that draws text leaves there (zunbel check --plot does).
snapshot() {
  (cd "$home" && find . -mindepth 1 -printf '%y %p\n' | { grep -v -e '^d ./.cache$' -e ' ./.cache/fontconfig' || true; } | LC_ALL=C sort)
}

echo "== $(. /etc/os-release && echo "$PRETTY_NAME"), $(ldd --version | head -n 1)"

install_archive() {
  mkdir -p "$home" /tmp/unpacked
  chown 1000:1000 "$home" /tmp/unpacked
  before=$(snapshot)
  as_user tar -xzf "$scratch/archive.tar.gz" -C /tmp/unpacked
  unpacked=$(echo /tmp/unpacked/*)
  step "install.sh"
  as_user "$unpacked/install.sh" || fail "install.sh failed"
}

uninstall_archive() {
  step "install.sh --uninstall"
  as_user "$unpacked/install.sh" --uninstall || fail "install.sh --uninstall failed"
  after=$(snapshot)
  if [ "$before" != "$after" ]; then
    diff <(echo "$before") <(echo "$after") || true
    fail "the home is not as it was before the install"
  fi
  echo "ok: uninstalled; the home is as it was"
}

case "$mode" in
  installer)
    bash "$scratch/installer-cases.sh" "$scratch/archive.tar.gz" ;;
  archive)
    install_archive
    step "zunbel --version"
    as_user zunbel --version || fail "zunbel does not start"
    step "the reference renders and checks by the installed zunbel"
    as_user bash "$scratch/references/references.sh" run zunbel "$scratch/inputs" "$out/renders" \
      || fail "the reference renders could not be made"
    step "the installed LV2 plug-in through lilv"
    mkdir -m 777 "$out/lv2"
    lv2="$home/.lv2/Kestrune Zunbel.lv2"
    as_user "$scratch/zunbel_tree_host" lv2 "$lv2" "$scratch/inputs/mix-48k-24.wav" "$out/lv2/swap-wide-left.wav" \
        --set swap=on --set width=150 --set pan=-20 || fail "the LV2 plug-in did not render"
    as_user "$scratch/zunbel_tree_host" lv2 "$lv2" "$scratch/inputs/mix-48k-24.wav" "$out/lv2/auto-width.wav" \
        --automate width=0@1 --automate width=200@2 || fail "the LV2 plug-in did not render"
    uninstall_archive ;;
  editor)
    # The display's key, readable by the user.
    if [ -n "${XAUTHORITY:-}" ]; then
      install -o 1000 -m 600 "$XAUTHORITY" /tmp/tester-xauthority
      XAUTHORITY=/tmp/tester-xauthority
    fi
    install_archive
    step "the installed VST3 module's editor on the display"
    as_user "$scratch/zunbel_tree_host" editor "$home/.vst3/Kestrune Zunbel.vst3" "$scratch/reference.png" "$out/editor.png" \
      || fail "the editor does not show the reference picture's pixels (its picture: $out/editor.png)"
    uninstall_archive ;;
  deb)
    deb=$(echo "$scratch"/*.deb)
    step "apt-get install $(basename "$deb")"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" || fail "apt could not install the package"
    step "zunbel from the package, with the packaged module"
    zunbel --version || fail "the packaged zunbel does not start"
    info=$(zunbel info) || fail "the packaged zunbel does not find the packaged module"
    head -n 3 <<< "$info"
    zunbel render "$scratch/inputs/mix-48k-24.wav" "$out/deb-render.wav" --set swap=on --set width=150 --set pan=-20 \
      || fail "the packaged zunbel could not render"
    chmod 644 "$out/deb-render.wav"
    files=$(dpkg -L kestrune-zunbel | while IFS= read -r path; do [ -f "$path" ] && echo "$path"; done)
    step "apt-get remove --purge kestrune-zunbel"
    DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y -q kestrune-zunbel || fail "apt could not remove the package"
    left=$(echo "$files" | while IFS= read -r path; do [ -e "$path" ] && echo "$path"; done || true)
    [ -z "$left" ] || fail "files of the package are left: $left"
    for folder in "/usr/lib/vst3/Kestrune Zunbel.vst3" "/usr/lib/lv2/Kestrune Zunbel.lv2" /usr/share/doc/kestrune-zunbel; do
      [ ! -e "$folder" ] || fail "$folder is left"
    done
    echo "ok: removed; none of its $(echo "$files" | wc -l) files is left" ;;
esac
