#!/bin/sh
# Draws the pictures of the material chooser (folder icons, the four type
# buttons in their normal and chosen look) and the arrows of the notes
# window. Run it from this folder after changing a colour or size; the
# results are committed so that a build needs no ImageMagick.
set -eu
IM=${IM_CONVERT:-/usr/bin/convert}
BLUE='#3A78E5'
GREY='#98A4AF'
YELLOW='#F5B937'

# Folders: a tab and a body; the recent one carries a clock face.
"$IM" -size 96x96 xc:none -fill "$YELLOW" -draw 'roundrectangle 8,18 44,34 5,5' \
    -draw 'roundrectangle 8,26 88,80 7,7' material/dir_icon_default.png
"$IM" -size 96x96 xc:none -fill "$BLUE" -draw 'roundrectangle 8,18 44,34 5,5' \
    -draw 'roundrectangle 8,26 88,80 7,7' -fill white -draw 'circle 48,53 48,35' \
    -fill none -stroke "$BLUE" -strokewidth 5 -draw 'stroke-linecap round stroke-linejoin round polyline 48,42 48,54 58,60' \
    material/dir_icon_recent.png

# Type buttons: a rounded tile with the kind's sign, grey and chosen (blue).
tile() { # colour draw file
    "$IM" -size 64x64 xc:none -fill none -stroke "$1" -strokewidth 4 -draw 'roundrectangle 6,6 57,57 8,8' \
        -fill "$1" -stroke none -draw "$2" "$3"
}
for look in normal chosen; do
    c=$GREY; s=""
    [ $look = chosen ] && { c=$BLUE; s=_s; }
    tile "$c" 'rectangle 17,17 29,29 rectangle 35,17 47,29 rectangle 17,35 29,47 rectangle 35,35 47,47' \
        material/material_type_all$s.png
    tile "$c" 'rectangle 18,18 46,22 rectangle 18,29 46,33 rectangle 18,40 38,44' \
        material/material_type_normal$s.png
    tile "$c" 'polygon 24,18 24,46 46,32' material/material_type_video$s.png
    tile "$c" 'polygon 14,46 26,28 36,40 42,32 50,46 circle 40,20 40,15' material/material_type_image$s.png
done

# Notes window arrows: a chevron on a dark disc, lighter at rest.
arrow() { # disc points file
    "$IM" -size 96x96 xc:none -fill "$1" -draw 'circle 48,48 48,2' \
        -fill none -stroke white -strokewidth 9 -draw "stroke-linecap round stroke-linejoin round polyline $2" \
        -resize 64x64 "$3"
}
arrow 'rgba(0,0,0,0.4)' '55,28 35,48 55,68' live_menu/go_to_left_bg.png
arrow 'rgba(58,120,229,0.8)' '55,28 35,48 55,68' live_menu/go_to_left.png
arrow 'rgba(0,0,0,0.4)' '41,28 61,48 41,68' live_menu/go_to_right_bg.png
arrow 'rgba(58,120,229,0.8)' '41,28 61,48 41,68' live_menu/go_to_right.png
