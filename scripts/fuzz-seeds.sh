#!/usr/bin/env bash
# Writes a seed corpus of small files in all six formats, made by ImageMagick,
# into the folder given as the first argument.
set -euo pipefail
out=$1
mkdir -p "$out"
src=$(mktemp -d)
trap 'rm -rf "$src"' EXIT
convert -size 7x5 gradient:red-blue -rotate 90 "$src/base.ppm"
c() { convert "$src/base.ppm" "$@" 2>/dev/null || true; }
c bmp3:"$out/rgb24.bmp"
c bmp:"$out/rgb24_v5.bmp"
c -type palette bmp3:"$out/pal8.bmp"
c -type palette -compress rle bmp3:"$out/pal8_rle.bmp"
c -colors 16 bmp3:"$out/pal4.bmp"
c -monochrome bmp3:"$out/mono.bmp"
c -define bmp:format=bmp3 -alpha on -type truecolormatte bmp:"$out/rgb32.bmp"
c pcx:"$out/rgb24.pcx"
c -type palette pcx:"$out/pal8.pcx"
c -monochrome pcx:"$out/mono.pcx"
c gif:"$out/plain.gif"
c -interlace line gif:"$out/interlaced.gif"
c -compress none tiff:"$out/rgb.tif"
c -compress lzw tiff:"$out/rgb_lzw.tif"
c -compress zip tiff:"$out/rgb_zip.tif"
c -type palette -compress packbits tiff:"$out/pal.tif"
c -type grayscale tiff:"$out/grey.tif"
c -monochrome tiff:"$out/mono.tif"
c sun:"$out/rgb.ras"
c -type palette sun:"$out/pal.ras"
c -monochrome sun:"$out/mono.ras"
c -compress none sgi:"$out/rgb.sgi"
c -compress rle sgi:"$out/rgb_rle.sgi"
c -type grayscale sgi:"$out/grey.sgi"
