# What the scripts take from Debian's archive.
#   install_debian_packages NAME...   installs those not yet installed (as root, or through sudo)
# and, through a private apt configuration that knows only one suite (its index checked against
# Debian's archive key), leaving the machine's own apt set-up alone; the archive address is the
# one this machine already uses for its packages:
#   fetch_debian_source SUITE PACKAGE[=VERSION] DEST   source package, unpacked with Debian's patches
#   fetch_debian_package SUITE PACKAGE DEST            binary package's files, unpacked (not installed)
#   fetch_debian_upstream_source SUITE PACKAGE DEST    a source package's upstream tarball alone, unpacked
# and, with mmdebstrap (as root, in a mount namespace of its own), a Debian system in a folder:
#   make_debian_tree TREE SUITE PACKAGE...             see below

install_debian_packages() {
  local p missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "installing ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq \
    && "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

_debian_archive_uri() {
  local uri
  uri=$(grep -h -E '^\s*URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '{print $2}' | grep -v -i security | head -n 1 || true)
  if [ -z "$uri" ]; then
    uri=$(grep -h -E '^\s*deb\s' /etc/apt/sources.list 2>/dev/null | awk '{print $2}' | grep -v -i security | head -n 1 || true)
  fi
  [ -n "$uri" ] || { echo "no Debian archive address found in /etc/apt/sources.list(.d)" >&2; return 1; }
  echo "$uri"
}

# _private_apt KIND SUITE WORK: writes the configuration under WORK and sets _apt_opts.
_private_apt() {
  local kind=$1 suite=$2 work=$3 uri
  uri=$(_debian_archive_uri) || return 1
  mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/apt/etc/sources.list.d" \
           "$work/apt/etc/preferences.d"
  echo "$kind [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri $suite main" > "$work/apt/etc/sources.list"
  _apt_opts=(
    -o "Dir::Etc::SourceList=$work/apt/etc/sources.list"
    -o "Dir::Etc::SourceParts=$work/apt/etc/sources.list.d"
    -o "Dir::Etc::Preferences=$work/apt/etc/preferences"
    -o "Dir::Etc::PreferencesParts=$work/apt/etc/preferences.d"
    -o "Dir::State::Lists=$work/apt/lists"
    -o "Dir::State::status=/dev/null"
    -o "Dir::Cache=$work/apt/cache"
    -o "APT::Sandbox::User=root"
  )
  apt-get "${_apt_opts[@]}" update -qq
}

fetch_debian_source() {
  local suite=$1 package=$2 dest=$3 work
  work=$(mktemp -d)
  mkdir -p "$work/src"
  if _private_apt deb-src "$suite" "$work" \
     && (cd "$work/src" && apt-get "${_apt_opts[@]}" source --download-only "$package" >/dev/null) \
     && (cd "$work/src" && dpkg-source -x ./*.dsc unpacked >/dev/null 2>&1); then
    rm -rf "$dest"
    mv "$work/src/unpacked" "$dest"
    rm -rf "$work"
    return 0
  fi
  rm -rf "$work"
  return 1
}

fetch_debian_package() {
  local suite=$1 package=$2 dest=$3 work
  work=$(mktemp -d)
  mkdir -p "$work/deb"
  if _private_apt deb "$suite" "$work" \
     && (cd "$work/deb" && apt-get "${_apt_opts[@]}" download "$package" >/dev/null) \
     && rm -rf "$dest" && dpkg-deb -x "$work"/deb/*.deb "$dest"; then
    rm -rf "$work"
    return 0
  fi
  rm -rf "$work"
  return 1
}

# For source packages whose Debian part the archive no longer serves (it answers 404 for it while
# the upstream tarball is there): the upstream tarball apt fetched, which it checked against the
# signed index, checked once more against the package's .dsc, and unpacked without Debian's changes.
fetch_debian_upstream_source() {
  local suite=$1 package=$2 dest=$3 work dsc orig sum
  work=$(mktemp -d)
  mkdir -p "$work/src"
  if _private_apt deb-src "$suite" "$work"; then
    (cd "$work/src" && apt-get "${_apt_opts[@]}" source --download-only "$package" >/dev/null 2>&1) || true
    dsc=$(ls "$work"/src/*.dsc 2>/dev/null | head -n 1)
    orig=$(ls "$work"/src/*.orig.tar.* 2>/dev/null | head -n 1)
    if [ -n "$dsc" ] && [ -n "$orig" ]; then
      sum=$(sha256sum "$orig" | cut -d ' ' -f 1)
      if grep -q "^ $sum [0-9]* $(basename "$orig")\$" "$dsc"; then
        rm -rf "$dest" && mkdir -p "$dest" && tar -xf "$orig" -C "$dest" --strip-components=1 && rm -rf "$work" && return 0
      fi
    fi
  fi
  rm -rf "$work"
  return 1
}

# make_debian_tree TREE SUITE PACKAGE...: a Debian system of that release in TREE, holding the
# essential packages, apt and these packages with what they depend on, checked against Debian's
# archive key (bullseye with its bullseye-updates suite); without documentation, manual pages or
# translations. The machine's own packages are not touched. Made once: made again only when the
# suite or the package list changes, or when a run was interrupted. $tree_arch picks another
# architecture (Debian's name, e.g. arm64), whose tree holds only these packages and what they
# depend on, unpacked and never configured (their scripts cannot run here); $tree_hook, if set, is
# run with the new tree's folder before it is taken into use.
make_debian_tree() {
  local tree=$1 suite=$2 uri part stamp variant=apt sources=()
  shift 2
  stamp="suite=$suite packages=$*"
  if [ -n "${tree_arch:-}" ]; then
    stamp="$stamp arch=$tree_arch"
    [ "$tree_arch" = "$(dpkg --print-architecture)" ] || variant=extract
  fi
  if [ -f "$tree/.zunbel-tree" ] && [ "$(cat "$tree/.zunbel-tree")" = "$stamp" ]; then
    return 0
  fi
  install_debian_packages mmdebstrap || return 1
  uri=$(_debian_archive_uri) || return 1
  sources=("deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri $suite main")
  [ "$suite" = bullseye ] \
    && sources+=("deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $uri bullseye-updates main")
  part="$tree.part"
  echo "making a Debian $suite tree in $tree (some minutes)"
  # A run interrupted here leaves no mount behind: mmdebstrap mounts in a namespace of its own.
  rm -rf --one-file-system "$part"
  unshare --mount --propagation private mmdebstrap --quiet --variant="$variant" \
      ${tree_arch:+--architectures="$tree_arch"} --include="$(IFS=,; echo "$*")" \
      --dpkgopt='path-exclude=/usr/share/doc/*' --dpkgopt='path-exclude=/usr/share/man/*' \
      --dpkgopt='path-exclude=/usr/share/locale/*' \
      "$suite" "$part" "${sources[@]}" || return 1
  if [ -n "${tree_hook:-}" ]; then "$tree_hook" "$part" || return 1; fi
  echo "$stamp" > "$part/.zunbel-tree"
  rm -rf --one-file-system "$tree"
  mv "$part" "$tree"
}
