#!/usr/bin/env bash
# Draws the cross-promotion's pictures from the SVG files beside this
# script into a folder, each file named by its picture id as the banner
# feed numbers them: 11 and 12 the curtain banners, 21 the interstitial,
# 31 and 32 the more-games icons (needs rsvg-convert).
# Usage: bash scripts/promo/draw-pictures.sh OUT-DIR
set -euo pipefail
HERE="$(dirname "$0")"
# shellcheck source=scripts/lib/common.sh
source "$HERE/../lib/common.sh" "$@"
[ -n "${1:-}" ] || { echo "usage: bash $SCRIPT OUT-DIR" >&2; exit 2; }
command -v rsvg-convert > /dev/null || {
  echo "$SCRIPT: rsvg-convert is missing: install the Debian package librsvg2-bin (bash .ci/install-deps)" >&2
  exit 2
}
OUT="$1"
mkdir -p "$OUT"
rsvg-convert -w 640 -h 400 "$HERE/curtain_banner.svg" -o "$OUT/11"
rsvg-convert -w 640 -h 400 "$HERE/curtain_banner_2.svg" -o "$OUT/12"
rsvg-convert -w 640 -h 1136 "$HERE/interstitial.svg" -o "$OUT/21"
rsvg-convert -w 150 -h 150 "$HERE/icon_1.svg" -o "$OUT/31"
rsvg-convert -w 150 -h 150 "$HERE/icon_2.svg" -o "$OUT/32"
