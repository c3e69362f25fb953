#!/bin/sh
# Regenerates the PNGs in this folder from their SVG sources (needs rsvg-convert and ImageMagick).
set -eu
cd "$(dirname "$0")"

# Every PNG is written as 8-bit RGBA without metadata so rebuilds stay byte-stable.
render() { # source.svg output.png [size]
    if [ $# -eq 3 ]; then
        rsvg-convert -w "$3" -h "$3" "$1"
    else
        rsvg-convert "$1"
    fi | convert - -strip PNG32:"$2"
}

render banner.svg banner.png
render facebook.svg facebook.png
render tweet.svg tweet.png
render donate.svg donate.png
# 16 px has its own pixel-fitted drawing; the larger sizes scale the main icon.
render icon-16.svg icon-16.png
for size in 32 48 256; do
    render icon.svg "icon-$size.png" "$size"
done
