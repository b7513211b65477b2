#!/usr/bin/env bash
# Writes the BMP files of this folder with other programs, so that the reader is tested on
# files it did not write itself. Needs ImageMagick and Python's PIL (Debian: imagemagick,
# python3-pil). The files are committed; run this only to make them anew.
set -euo pipefail
cd "$(dirname "$0")"

# 5 x 30, 30 colours (a red-to-blue gradient, top row red), 8 bits, 40-byte header.
convert -size 5x30 gradient:red-blue -type Palette -compress none BMP3:imagemagick-bmp3.bmp
# The same picture with a 124-byte header and the pixel data after it.
convert -size 5x30 gradient:red-blue -type Palette -compress none BMP:imagemagick-v5.bmp
# The same picture run-length encoded (refused).
convert -size 5x30 gradient:red-blue -type Palette -compress RLE BMP3:imagemagick-rle.bmp
# A 24-bit picture (refused).
convert -size 6x4 xc:black -fill red -draw 'point 1,1' -type TrueColor BMP3:imagemagick-24bit.bmp

# 5 x 3, palette entry i = (red i, green 255 - i, blue i / 2); pixels (1,0)=9, (4,2)=200,
# (0,1)=255, the rest 0.
/usr/bin/python3 - <<'PY'
from PIL import Image
im = Image.new('P', (5, 3), 0)
pal = []
for i in range(256):
    pal += [i, 255 - i, i // 2]
im.putpalette(pal)
im.putpixel((1, 0), 9)
im.putpixel((4, 2), 200)
im.putpixel((0, 1), 255)
im.save('pil-8bit.bmp')
PY
