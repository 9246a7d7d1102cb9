#!/bin/sh
# Draws the 16x16 wait spinner (12 frames, 80 ms each) as assets/shell/wait.gif.
# Needs rsvg-convert (librsvg2-bin) and ImageMagick's convert.
# GIF has no partial transparency, so soft edges are pre-blended with the
# blue of the mini window's badge, on which the spinner is shown.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/../shell/wait.gif}
matte="#1d5fc0"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

frames=12
frame=0
while [ $frame -lt $frames ]; do
    angle=$((frame * 360 / frames))
    # A dark track and an amber 110-degree arc that turns clockwise; small
    # enough to sit inside the ring of the mini window's mark.
    cat > "$work/f$frame.svg" <<SVG
<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<circle cx="8" cy="8" r="4.8" fill="none" stroke="#0a2a66" stroke-opacity=".55" stroke-width="2.2"/>
<path d="M8 3.2A4.8 4.8 0 0 1 12.51 9.64" fill="none" stroke="#fcc53a" stroke-width="2.2" stroke-linecap="round"
 transform="rotate($angle 8 8)"/>
</svg>
SVG
    rsvg-convert "$work/f$frame.svg" -o "$work/a$frame.png"
    # Colour from the picture blended over the matte; shape from where it covers a quarter of a pixel.
    convert "$work/a$frame.png" \( +clone -alpha extract -threshold 25% \) \
        \( -clone 0 -background "$matte" -alpha remove \) -delete 0 +swap \
        -alpha off -compose CopyOpacity -composite "$work/p$(printf %02d $frame).png"
    frame=$((frame + 1))
done
convert -delay 8 -dispose Background -loop 0 "$work"/p*.png "$out"
