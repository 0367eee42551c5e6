#!/bin/sh
# Draws the round guest pictures of the details page (ordinary guest and VIP) from the
# person glyph of the Material Icons font; run again after changing a colour or a shape.
set -eu
cd "$(dirname "$0")/../src/assets/images"
FONT=/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf
PERSON=$(printf '\356\237\275') # U+E7FD "person"
convert -size 256x256 xc:none -fill '#9E9E9E' -draw "circle 128,128 128,2" \
  \( -background none -fill white -font "$FONT" -pointsize 190 label:"$PERSON" -trim +repage \) \
  -gravity center -geometry +0+0 -composite icon-guest.png
convert -size 256x256 xc:none -fill '#FFC107' -draw "circle 128,128 128,2" \
  \( -background none -fill white -font "$FONT" -pointsize 160 label:"$PERSON" -trim +repage \) \
  -gravity center -geometry +0+24 -composite \
  -fill '#FFFFFF' -draw "polygon 94,84 88,44 110,62 128,36 146,62 168,44 162,84" icon-vip.png
