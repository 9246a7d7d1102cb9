#!/usr/bin/env bash
# Renders the program icon (assets/shell/app_icon.svg) at the sizes desktops
# look for, into icons/orvo-<size>.png. The PNGs are committed so that a build
# needs no SVG renderer; rerun this after changing the icon.
# Needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
svg="$here/../shell/app_icon.svg"
mkdir -p "$here/icons"
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" "$svg" -o "$here/icons/orvo-$size.png"
done
