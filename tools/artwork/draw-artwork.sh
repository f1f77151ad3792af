#!/usr/bin/env bash
# Draws the maker's two pictures that the editor shows in its header:
#   resources/wordmark.png  895 x 232, light lettering on transparent
#   resources/dog.png       900 x 1017, a round black badge with a dog's head and the maker's name
# Needs ImageMagick and the Chakra Petch font fetched by scripts/setup.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
font="$root/third_party/fonts/ChakraPetch-Regular.ttf"
out="$root/resources"
convert=/usr/bin/convert
[ -f "$font" ] || { echo "draw-artwork: run scripts/setup.sh first (font missing)" >&2; exit 1; }
mkdir -p "$out"

light='#E9F0FA'

"$convert" -size 895x232 xc:none \
    -font "$font" -pointsize 136 -fill "$light" -kerning 10 \
    -gravity center -annotate +0+0 'KESTRUNE' \
    -strip PNG32:"$out/wordmark.png"

"$convert" -size 900x1017 xc:none \
    -fill '#000000' -stroke '#2a2e3d' -strokewidth 10 -draw 'circle 450,430 450,15' \
    -fill none -stroke "$light" -strokewidth 6 -draw 'circle 450,430 450,60' \
    -stroke none -fill "$light" \
    -draw 'polygon 270,250 330,120 400,250' \
    -draw 'polygon 500,250 570,120 630,250' \
    -draw 'ellipse 450,390 190,170 0,360' \
    -draw 'ellipse 450,560 110,90 0,360' \
    -fill '#000000' \
    -draw 'circle 385,370 385,395' \
    -draw 'circle 515,370 515,395' \
    -draw 'ellipse 450,505 38,26 0,360' \
    -stroke '#000000' -strokewidth 8 -fill none \
    -draw 'line 450,530 450,575' \
    -draw 'bezier 400,590 425,615 450,575' \
    -draw 'bezier 450,575 475,615 500,590' \
    -stroke none -fill "$light" \
    -font "$font" -pointsize 120 -gravity south -annotate +0+20 'KESTRUNE' \
    -strip PNG32:"$out/dog.png"

identify "$out/wordmark.png" "$out/dog.png"
