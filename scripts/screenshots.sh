#!/usr/bin/env bash
# Screenshots of the game from the real program, headless, at 640 x 960 and
# 1536 x 2304: the start-up screen, the menu, the settings screen and the
# menu's exit popup.
# Usage: bash scripts/screenshots.sh [build-dir] [out-dir]
# Defaults: build (else build-release, the folder scripts/play.sh makes, when
# only it is there), <build-dir>/screenshots. The script builds the game in
# it first (JOBS bounds the build).
# The inputs follow the menu's layout (fractions of the window): after a
# change to it, update the positions below.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/common.sh "$@"
# shellcheck source=scripts/lib/headless-game.sh
source scripts/lib/headless-game.sh
for size in 640x960 1536x2304; do
  cat > "$TMP/inputs.txt" <<SCRIPT
# the start-up screen while its packs load
1 shot $OUT/startup_$size.png
# the menu, once loaded
420 shot $OUT/menu_$size.png
# the settings button of the top bar
440 tap 0.925 0.1
520 shot $OUT/settings_$size.png
# back to the menu, then back again: the exit popup
540 back
600 back
660 shot $OUT/popup_$size.png
680 quit
SCRIPT
  rm -rf "$TMP/data" "$TMP/cache"
  run_game "$size" 700 "$TMP/inputs.txt"
done
ls "$OUT"
