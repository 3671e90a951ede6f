#!/usr/bin/env bash
# Writes the pictures for reviewing the game's art by eye:
#   <out>/atlases/<atlas>_640_960.png, <atlas>_1536_2048.png  every atlas entry on a checkerboard
#   <out>/trees/<tree>_<timeline>_{start,middle,end}.png      every element tree, 640 x 960
#   <out>/trees/revive_pair_*.png, result_pair_*.png          the two-clone trees as the game pairs them
# Usage: bash scripts/art-review.sh [build-dir] [out-dir]   (defaults: build, <build-dir>/art-review)
# Configures the build folder when it is not yet; JOBS bounds the build.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/common.sh "$@"
build=${1:-build}
out=${2:-$build/art-review}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" ${LF_CMAKE_EXTRA:-}
fi
require_build "$build" tests
cmake --build "$build" -j "$JOBS" --target lf_art_review
mkdir -p "$out"
out=$(cd "$out" && pwd)
SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null LF_BUNDLE_DIR="$(cd "$build/bundle" && pwd)" LF_ART_REVIEW_DIR="$out" \
  "$build/tests/lf_art_review" --gtest_brief=1
cat <<NOTE
review pictures in $out
What to look at first:
  trees/bubble_0_middle.png         the idle bubble: a clear film with its twinkle, nothing inside it
  trees/bubble_{1,2,3}_middle.png   the three bursts (ring, drops); *_end.png must be empty
  trees/nibblo_*.png, spider_*.png  the puppets: idle, fall, chew, collisions (parts move about their pivots)
  trees/result_pair_*.png           the result card and the falling, then sleeping character as the game pairs them
  trees/revive_pair_*.png           the revive character in its bubble
  atlases/candies_*.png             nine candies, three shapes per box, at both resolutions
  atlases/back*_walls_*.png         wall tiles (they stack without a seam; the odd-width 1536 entries too)
  atlases/levels_*.png              the box cards with each box's own candies
  atlases/main_menu_*.png, promo_*.png  menu places and the curtain pieces
For the pictures in place: scripts/screenshots.sh (menu, settings, popup) and the play field of each box
(LF_PLAYFIELD_SHOTS, see docs/play-tuning.md).
NOTE
