#!/usr/bin/env bash
# Renders the application icon's PNG sizes from data/icons/example.quorvel.checkin.svg (needs
# rsvg-convert: apt install librsvg2-bin). The PNGs are kept in the repository, so builds do not
# need it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
icons=$root/data/icons
for size in 16 22 24 32 48 64 128 256 512; do
  mkdir -p "$icons/hicolor/${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" "$icons/example.quorvel.checkin.svg" \
    -o "$icons/hicolor/${size}x${size}/apps/example.quorvel.checkin.png"
done
