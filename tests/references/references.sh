#!/usr/bin/env bash
# Reference renders: what zunbel makes of a table of real-sounding inputs, kept as checksums so
# that any other build (another compiler, another system's libraries, the portable release in an
# older or newer Linux) can be held to the same bits.
#   references.sh inputs DIR                     makes the input files (python3, flac, oggenc, lame)
#                                                and checks them against inputs.sha256
#   references.sh run ZUNBEL INPUTS OUT [BUNDLE] renders every case of cases.txt into OUT and
#                                                checks a few of the inputs, OUT/printed.txt holding
#                                                what zunbel printed; needs only bash, coreutils and
#                                                sed, so it also runs inside another system
#   references.sh compare OUT                    OUT against renders.sha256 and printed.txt
#   references.sh same FILE...                   each render (named as in cases.txt) against its
#                                                checksum in renders.sha256
#   references.sh check ZUNBEL [BUNDLE]          all three, in a scratch folder
#   references.sh write ZUNBEL [BUNDLE]          makes inputs.sha256, renders.sha256 and printed.txt
#                                                anew
# BUNDLE is the VST3 module zunbel loads (--plugin); without it, zunbel's own choice.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

usage() { sed -n '2,/^set -e/p' "$0" | sed '$d' >&2; exit 2; }

# make_inputs DIR [new]: with "new", inputs.sha256 is written from them instead.
make_inputs() {
  local dir=$1 new=${2:-} work
  mkdir -p "$dir"
  work=$(mktemp -d)
  python3 "$here/material.py" 48000 3 \
    "$dir/mix-48k-16.wav:16" "$dir/mix-48k-24.wav:24" "$dir/mix-48k-f32.wav:32" \
    "$dir/mono-48k-24.wav:24:mono" "$dir/inverted-48k-24.wav:24:inverted" \
    "$work/mix-48k-24.aif:24" "$work/lopsided-48k-24.aif:24:lopsided"
  python3 "$here/material.py" 44100 3 \
    "$dir/mix-44k-24.aif:24" "$dir/clipped-44k-16.wav:16:clipped" "$work/mix-44k-16.wav:16" \
    "$work/mix-44k-16.aif:16"
  python3 "$here/material.py" 96000 3 "$dir/mix-96k-16.aif:16"
  # (flac is given AIFF: it calls 24-bit WAV without the extensible header "legacy")
  flac --silent --force -8 -o "$dir/mix-48k-24.flac" "$work/mix-48k-24.aif"
  flac --silent --force -5 -o "$dir/mix-44k-16.flac" "$work/mix-44k-16.aif"
  flac --silent --force -5 -o "$dir/lopsided-48k-24.flac" "$work/lopsided-48k-24.aif"
  # A fixed stream serial number: oggenc picks a random one otherwise.
  oggenc --quiet --serial 4242 -q 5 -o "$dir/mix-48k.ogg" "$dir/mix-48k-24.wav"
  oggenc --quiet --serial 4343 -q 2 -o "$dir/mix-44k.ogg" "$work/mix-44k-16.wav"
  lame --quiet -b 192 "$work/mix-44k-16.wav" "$dir/mix-44k-cbr.mp3"
  lame --quiet -V 2 "$dir/mix-48k-16.wav" "$dir/mix-48k-vbr.mp3"
  rm -rf "$work"
  if [ "$new" = new ]; then
    (cd "$dir" && LC_ALL=C ls | xargs -d '\n' sha256sum) > "$here/inputs.sha256"
    return 0
  fi
  # Lossy inputs are made by this machine's encoders: another encoder would make other inputs,
  # and a difference in the renders would then say nothing about zunbel.
  (cd "$dir" && sha256sum --quiet -c "$here/inputs.sha256") \
    || { echo "references: the inputs differ from inputs.sha256 (another encoder or material.py changed)" >&2; return 1; }
}

# What zunbel printed, less how long the render took, which is the machine's.
printed() { sed -E 's/[0-9.]+ s for ([0-9.]+ s of audio) \([0-9]+x real time\)/N s for \1 (Nx real time)/'; }

run_cases() {
  local zunbel=$1 inputs=$2 out=$3 bundle=${4:-} plugin=() name input ext options
  [ -n "$bundle" ] && plugin=(--plugin "$bundle")
  rm -rf "$out"
  mkdir -p "$out"
  out=$(cd "$out" && pwd)
  inputs=$(cd "$inputs" && pwd)
  {
    echo "== zunbel --version"
    "$zunbel" --version
    while IFS='|' read -r name input ext options; do
      name=$(echo "$name" | tr -d ' '); input=$(echo "$input" | tr -d ' '); ext=$(echo "$ext" | tr -d ' ')
      case "$name" in ''|'#'*) continue ;; esac
      echo "== render $name: $input ->$ext $options"
      # shellcheck disable=SC2086 # the options are words
      (cd "$inputs" && "$zunbel" render "$input" "$out/$name.$ext" $options "${plugin[@]}") 2>&1 | printed
    done < "$here/cases.txt"
    # check, in text and as JSON, on files with and without faults
    for input in mix-48k-24.wav inverted-48k-24.wav clipped-44k-16.wav lopsided-48k-24.flac mono-48k-24.wav \
                 mix-44k-cbr.mp3 mix-48k.ogg; do
      echo "== check $input"
      (cd "$inputs" && "$zunbel" check "$input" --fail-on none "${plugin[@]}") 2>&1
      echo "== check $input --json"
      (cd "$inputs" && "$zunbel" check "$input" --json --fail-on none "${plugin[@]}") 2>&1
    done
    echo "== check inverted-48k-24.wav --fix --plot"
    mkdir "$out/fixed" "$out/pictures"
    (cd "$inputs" && "$zunbel" check inverted-48k-24.wav mix-48k-24.wav --fail-on none --fix "$out/fixed" \
                      --plot "$out/pictures" "${plugin[@]}") 2>&1
  } | sed "s|$inputs/||g; s|$out/||g" > "$out/printed.txt"
}

compare() {
  local out=$1 status=0
  if ! (cd "$out" && sha256sum --quiet -c "$here/renders.sha256"); then
    echo "references: the renders above differ from renders.sha256" >&2
    status=1
  fi
  if ! diff -u "$here/printed.txt" "$out/printed.txt" >&2; then
    echo "references: what zunbel printed differs from printed.txt (above)" >&2
    status=1
  fi
  [ "$status" -eq 0 ] && echo "references: every render, check and report is the same as the reference"
  return "$status"
}

same() {
  local file expected status=0
  for file in "$@"; do
    expected=$(awk -v name="$(basename "$file")" '$2 == name { print $1 }' "$here/renders.sha256")
    if [ -z "$expected" ] || [ "$(sha256sum "$file" | cut -d ' ' -f 1)" != "$expected" ]; then
      echo "references: $file differs from the reference render $(basename "$file")" >&2
      status=1
    fi
  done
  return "$status"
}

command=${1:-}
[ $# -gt 0 ] && shift
case "$command" in
  same) [ $# -ge 1 ] || usage; same "$@" ;;
  inputs) [ $# -eq 1 ] || usage; make_inputs "$1" ;;
  run) [ $# -ge 3 ] && [ $# -le 4 ] || usage; run_cases "$@" ;;
  compare) [ $# -eq 1 ] || usage; compare "$1" ;;
  check|write)
    [ $# -ge 1 ] && [ $# -le 2 ] || usage
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    make_inputs "$work/inputs" "$([ "$command" = write ] && echo new)"
    run_cases "$1" "$work/inputs" "$work/out" "${2:-}"
    if [ "$command" = check ]; then
      compare "$work/out"
    else
      (cd "$work/out" && find . -type f ! -name printed.txt | sed 's|^\./||' | LC_ALL=C sort | xargs -d '\n' sha256sum) \
        > "$here/renders.sha256"
      cp "$work/out/printed.txt" "$here/printed.txt"
      echo "references: wrote $(wc -l < "$here/renders.sha256") checksums to renders.sha256, and printed.txt"
    fi ;;
  *) usage ;;
esac
