#!/bin/sh
# Regenerates the PNGs in this folder from their SVG sources (needs rsvg-convert and ImageMagick).
set -eu
cd "$(dirname "$0")"

# Every PNG is written as 8-bit RGBA without metadata so rebuilds stay byte-stable.
render() { # source.svg output.png [rsvg-convert options...]
    source=$1
    output=$2
    shift 2
    rsvg-convert "$@" "$source" | convert - -strip PNG32:"$output"
}

# The window's pictures, and each drawn at twice the size for high-density screens, where Qt
# takes the @2x file.
for picture in banner facebook tweet donate; do
    render "$picture.svg" "$picture.png"
    render "$picture.svg" "$picture@2x.png" --zoom=2
done
# 16 px has its own pixel-fitted drawing; the larger sizes scale the main icon.
render icon-16.svg icon-16.png
for size in 32 48 256; do
    render icon.svg "icon-$size.png" --width="$size" --height="$size"
done
