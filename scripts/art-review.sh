#!/usr/bin/env bash
# Writes the pictures for reviewing the game's art by eye:
#   <out>/atlases/<atlas>_640_960.png, <atlas>_1536_2048.png  every atlas entry on a checkerboard
#   <out>/trees/<tree>_<timeline>_{start,middle,end}.png      every element tree, 640 x 960
#   <out>/trees/revive_pair_*.png, result_pair_*.png          the two-clone trees as the game pairs them
# Usage: scripts/art-review.sh [build-dir] [out-dir]   (defaults: build, <build-dir>/art-review)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=${2:-$build/art-review}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" ${LF_CMAKE_EXTRA:-}
fi
cmake --build "$build" -j"${LF_JOBS:-4}" --target lf_art_review
mkdir -p "$out"
out=$(cd "$out" && pwd)
SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null LF_BUNDLE_DIR="$(cd "$build/bundle" && pwd)" LF_ART_REVIEW_DIR="$out" \
  "$build/tests/lf_art_review" --gtest_brief=1
echo "review pictures in $out"
