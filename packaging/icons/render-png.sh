#!/bin/sh
# Renders the PNG sizes of the application icon from its SVG; run after changing the SVG and commit the results.
set -eu
cd "$(dirname "$0")"
for size in 16 32 48 64 128 256; do
  rsvg-convert --width "$size" --height "$size" punctara.svg --output "punctara-$size.png"
done
