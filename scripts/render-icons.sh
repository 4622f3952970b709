#!/usr/bin/env bash
# Renders the application icon's PNG sizes from resources/icons/lanternfield.svg (ImageMagick).
set -euo pipefail
cd "$(dirname "$0")/../resources/icons"
for size in 16 32 48 64 128 256; do
    convert -background none -density 384 lanternfield.svg -resize "${size}x${size}" \
        "lanternfield-${size}.png"
done
cp lanternfield-256.png lanternfield.png
