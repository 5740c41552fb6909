#!/bin/sh
# Draws the icons of the screenshot tool bar: 64 x 64 line pictures for the
# drawing tools, undo and cancel (grey; blue when hovered or chosen; light
# grey for a disabled undo) and 128 x 64 buttons for the two pastes. Run it
# from this folder after changing a colour or a shape; the results are
# committed so that a build needs no ImageMagick.
set -eu
IM=${IM_CONVERT:-/usr/bin/convert}
FONT=${CJK_FONT:-/usr/share/fonts/truetype/wqy/wqy-microhei.ttc}
GREY='#4A4F55'
BLUE='#3A78E6'
LIGHT='#C4C8CC'
OUT=screen_shot

# icon file colour draw-commands...: strokes 4 wide, round ends.
icon() {
    file=$1; colour=$2; shift 2
    "$IM" -size 64x64 xc:none -fill none -stroke "$colour" -strokewidth 4 \
        -draw "stroke-linecap round stroke-linejoin round $*" "$OUT/$file"
}

# tool name draw-commands: the normal and the focus picture.
tool() {
    name=$1; shift
    icon "$name.png" "$GREY" "$@"
    icon "${name}_focus.png" "$BLUE" "$@"
}

tool ss_draw_rectangle 'roundrectangle 12,16 52,48 4,4'
tool ss_draw_ellipse 'ellipse 32,32 21,15 0,360'
tool ss_draw_arrow 'line 14,50 46,18 polyline 30,16 48,16 48,34'
tool ss_free_draw 'path "M 10,44 C 18,20 26,20 30,34 S 42,50 54,20"'
tool ss_mosaic 'polyline 12,40 34,18 52,36 30,58 20,58 12,50 12,40 line 22,30 42,48 line 30,58 54,58'
tool ss_draw_text 'line 16,14 48,14 line 32,14 32,52 line 24,52 40,52'
tool ss_move_back 'polyline 22,14 10,26 22,38 path "M 10,26 L 38,26 A 13,13 0 0 1 38,52 L 26,52"'
icon ss_move_back_disable.png "$LIGHT" 'polyline 22,14 10,26 22,38 path "M 10,26 L 38,26 A 13,13 0 0 1 38,52 L 26,52"'
tool ss_close 'line 18,18 46,46 line 46,18 18,46'

# paste file fill text-colour word: a clipboard and the place it pastes to.
paste() {
    file=$1; fill=$2; ink=$3; word=$4
    "$IM" -size 256x128 xc:none \
        -fill "$fill" -stroke none -draw 'roundrectangle 4,14 252,114 20,20' \
        -fill none -stroke "$ink" -strokewidth 7 \
        -draw 'stroke-linejoin round roundrectangle 24,34 70,98 6,6 roundrectangle 36,26 58,40 4,4' \
        -draw 'stroke-linecap round line 36,62 58,62 line 36,78 52,78' \
        -stroke none -fill "$ink" -font "$FONT" -pointsize 46 -gravity west -annotate +86+2 "$word" \
        -resize 128x64 "$OUT/$file"
}
paste past_blackboard.png none "$GREY" '小黑板'
paste past_blackboard_s.png "$BLUE" white '小黑板'
paste past_drawarea.png none "$GREY" '讲义区'
paste past_drawarea_s.png "$BLUE" white '讲义区'
