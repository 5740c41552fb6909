#!/bin/sh
# Draws the pictures of the student list and its video tiles (default
# avatars, search glass, writing and muted marks, camera-off and left-room
# pictures). Run it from this folder after changing a colour or size; the
# results are committed so that a build needs no ImageMagick.
set -eu
IM=${IM_CONVERT:-/usr/bin/convert}
mkdir -p default_avatar live_student_menu live_menu

# Ten avatars: a light head and shoulders on a coloured disc.
i=0
for colour in '#F5A623' '#4A90E2' '#7ED321' '#BD10E0' '#50E3C2' '#D0021B' '#9013FE' '#F8E71C' '#8B572A' '#417505'; do
    "$IM" -size 128x128 xc:none -fill "$colour" -draw 'circle 64,64 64,2' \
        -fill '#FFFFFFE0' -draw 'circle 64,50 64,28' -draw 'ellipse 64,112 38,30 180,360' \
        -resize 64x64 "default_avatar/default_avatar_$i.png"
    i=$((i + 1))
done

# Magnifying glass for the search field.
"$IM" -size 96x96 xc:none -fill none -stroke '#e0e0e0' -strokewidth 9 -draw 'circle 40,40 40,14' \
    -draw 'stroke-linecap round line 60,60 84,84' -resize 32x32 live_menu/search.png

# A pen on a green disc: the student may write.
"$IM" -size 96x96 xc:none -fill '#2DBE60' -draw 'circle 48,48 48,2' \
    -fill none -stroke white -strokewidth 8 -draw 'stroke-linecap round line 30,66 64,32' \
    -fill white -stroke none -draw 'polygon 24,72 30,58 38,66' -resize 48x48 live_student_menu/live_tip_write.png

# A microphone crossed out on a red disc: the microphone is off.
"$IM" -size 96x96 xc:none -fill '#E64340' -draw 'circle 48,48 48,2' \
    -fill white -draw 'roundrectangle 38,20 58,56 10,10' \
    -fill none -stroke white -strokewidth 5 -draw 'arc 30,34 66,66 0,180' -draw 'line 48,66 48,76' \
    -strokewidth 7 -draw 'stroke-linecap round line 26,24 70,72' -resize 48x48 live_student_menu/live_audio_muted.png

# A camera crossed out on dark grey: the video is off.
"$IM" -size 320x240 xc:'#3C3C3C' -fill '#9A9A9A' -draw 'roundrectangle 100,90 200,150 8,8' \
    -draw 'polygon 200,110 232,92 232,148 200,130' \
    -fill none -stroke '#9A9A9A' -strokewidth 8 -draw 'stroke-linecap round line 100,70 230,170' video_muted.png

# The user left: a grey figure on a dark veil with a small exit arrow.
"$IM" -size 320x240 xc:'#000000B0' -fill '#BBBBBB' -draw 'circle 160,100 160,70' \
    -draw 'ellipse 160,190 55,40 180,360' \
    -fill none -stroke '#ff6321' -strokewidth 8 -draw 'stroke-linecap round line 220,120 262,120' \
    -draw 'stroke-linecap round stroke-linejoin round polyline 248,104 264,120 248,136' live_class_user_offline.png

# The student card's quality icons. Network: signal bars, as many lit as the
# link is good (grey with a question mark when unknown).
bars() { # file colour lit
    file=$1 colour=$2 lit=$3
    set -- "$IM" -size 96x96 xc:none
    i=0
    for h in 24 44 64 84; do
        x=$((12 + i * 20))
        if [ "$i" -lt "$lit" ]; then c=$colour; else c='#D8D8D8'; fi
        set -- "$@" -fill "$c" -draw "roundrectangle $x,$((88 - h)) $((x + 14)),88 3,3"
        i=$((i + 1))
    done
    "$@" -resize 48x48 "live_student_menu/$file"
}
bars live_network_excellent.png '#2DBE60' 4
bars live_network_ok.png '#2DBE60' 3
bars live_network_poor.png '#F5A623' 2
bars live_network_bad.png '#E64340' 1
"$IM" -size 96x96 xc:none -fill '#D8D8D8' -draw 'roundrectangle 12,64 26,88 3,3' -draw 'roundrectangle 32,44 46,88 3,3' \
    -draw 'roundrectangle 52,24 66,88 3,3' -draw 'roundrectangle 72,4 86,88 3,3' \
    -fill '#888888' -stroke none -font DejaVu-Sans-Bold -pointsize 56 -gravity center -annotate +0+0 '?' \
    -resize 48x48 live_student_menu/live_network_unknown.png

# Video: a camera on a disc; green receiving, blue with a pause mark frozen,
# grey crossed out when off.
camera() { # file disc extra...
    file=$1 disc=$2
    shift 2
    "$IM" -size 96x96 xc:none -fill "$disc" -draw 'circle 48,48 48,2' \
        -fill white -draw 'roundrectangle 20,34 60,62 5,5' -draw 'polygon 60,44 76,34 76,62 60,52' \
        "$@" -resize 48x48 "live_student_menu/$file"
}
camera live_video_unmuted.png '#2DBE60'
camera live_video_frozen.png '#4A90E2' -fill '#4A90E2' -draw 'rectangle 32,40 36,56' -draw 'rectangle 44,40 48,56'
camera live_video_muted.png '#9B9B9B' -fill none -stroke white -strokewidth 7 -draw 'stroke-linecap round line 24,24 72,72'

# Audio: a microphone on a disc coloured by quality; blue with a pause mark
# when frozen (off is live_audio_muted.png above).
microphone() { # file disc extra...
    file=$1 disc=$2
    shift 2
    "$IM" -size 96x96 xc:none -fill "$disc" -draw 'circle 48,48 48,2' \
        -fill white -draw 'roundrectangle 38,20 58,56 10,10' \
        -fill none -stroke white -strokewidth 5 -draw 'arc 30,34 66,66 0,180' -draw 'line 48,66 48,76' \
        "$@" -resize 48x48 "live_student_menu/$file"
}
microphone live_audio_excellent.png '#2DBE60'
microphone live_audio_ok.png '#7ED321'
microphone live_audio_poor.png '#F5A623'
microphone live_audio_bad.png '#E64340'
microphone live_audio_frozen.png '#4A90E2' -stroke none -fill '#4A90E2' -draw 'rectangle 42,30 45,46' -draw 'rectangle 51,30 54,46'
