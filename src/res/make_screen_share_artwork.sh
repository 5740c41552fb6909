#!/bin/sh
# Draws the icons of the screen share frame: 64 x 64 pictures for its tool
# bar (white on the blue title bar; yellow when hovered or chosen), the
# divider, the quit icon and the resize grip. Run it from this folder after
# changing a colour or a shape; the results are committed so that a build
# needs no ImageMagick.
set -eu
IM=${IM_CONVERT:-/usr/bin/convert}
FONT=${CJK_FONT:-/usr/share/fonts/truetype/wqy/wqy-microhei.ttc}
WHITE='#FFFFFF'
YELLOW='#FFD24A'
OUT=screen_share_menu
mkdir -p "$OUT" live_menu

icon() {
    file=$1; colour=$2; shift 2
    "$IM" -size 128x128 xc:none -fill none -stroke "$colour" -strokewidth 8 \
        -draw "stroke-linecap round stroke-linejoin round $*" -resize 64x64 "$OUT/$file"
}

# A letter or word in a rounded square: the question tools.
word() {
    file=$1; colour=$2; text=$3
    "$IM" -size 128x128 xc:none -fill none -stroke "$colour" -strokewidth 7 \
        -draw 'roundrectangle 14,14 114,114 16,16' \
        -stroke none -fill "$colour" -font "$FONT" -pointsize 54 -gravity center -annotate +0+2 "$text" \
        -resize 64x64 "$OUT/$file"
}

tool() {
    name=$1; shift
    icon "${name}_n.png" "$WHITE" "$@"
    icon "${name}_s.png" "$YELLOW" "$@"
}

# A pen whose nib is filled with its colour.
pen() {
    name=$1; ink=$2
    for state in n s; do
        colour=$WHITE; [ $state = s ] && colour=$YELLOW
        "$IM" -size 128x128 xc:none -fill none -stroke "$colour" -strokewidth 8 \
            -draw 'stroke-linejoin round polygon 84,20 108,44 48,104 22,106 24,80' \
            -stroke none -fill "$ink" -draw 'polygon 30,84 44,98 26,100' \
            -resize 64x64 "$OUT/${name}_$state.png"
    done
}

tool ic_start_draw 'path "M 20,100 C 36,40 56,40 62,72 S 86,104 108,30"'
tool ic_exit_draw 'path "M 20,100 C 36,40 56,40 62,72 S 86,104 108,30" line 24,24 104,104'
pen ic_pen_red '#F03C3C'
pen ic_pen_blue '#3A78E6'
tool ic_rubber 'polygon 20,84 70,34 108,72 70,110 40,110 line 44,60 84,100 line 70,110 112,110'
word ic_single_choice_n.png "$WHITE" '单'
word ic_single_choice_s.png "$YELLOW" '单'
word ic_multiple_choice_n.png "$WHITE" '多'
word ic_multiple_choice_s.png "$YELLOW" '多'
tool ic_countdown 'circle 64,70 64,26 line 64,70 64,46 line 64,70 82,80 line 50,14 78,14'
tool ic_fullscreen 'polyline 18,46 18,18 46,18 polyline 82,18 110,18 110,46 polyline 110,82 110,110 82,110 polyline 46,110 18,110 18,82'

"$IM" -size 8x64 xc:none -fill '#FFFFFF80' -draw 'rectangle 3,0 4,63' "$OUT/ic_dividerline.png"
"$IM" -size 128x128 xc:none -fill '#F03C3C' -draw 'circle 64,64 64,8' \
    -stroke white -strokewidth 10 -draw 'stroke-linecap round line 44,44 84,84 line 84,44 44,84' \
    -resize 64x64 "$OUT/ic_quit.png"
# The resize grip: three diagonal lines in the bottom-right corner.
"$IM" -size 128x128 xc:none -fill none -stroke '#377FFF' -strokewidth 10 \
    -draw 'stroke-linecap round line 116,40 40,116 line 116,74 74,116 line 116,104 104,116' \
    -resize 64x64 live_menu/type_input_scale.png
