#!/usr/bin/env bash
# A laid-out paragraph drawn again every frame (eight copies per frame, see
# bench/TextBench.cpp) against the same paragraph rendered once with
# SDL2_ttf into a texture and copied through SDL's OpenGL ES 2.0 renderer
# (bench/reference/TtfParagraphReference.cpp): the two alternate, the order
# flips every round, and each round gives the frame-time ratio
# ours / reference; min, median and max of the ratios.
#
#   bench/compare-text.sh [build-dir (build-bench)] [rounds (5)] [seconds per run (4)]
#
# Needs bench_text and bench_text_reference (-DLF_BUILD_BENCHMARKS=ON with
# libsdl2-ttf-dev installed) and the DejaVu Sans font.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build-bench}
ROUNDS=${2:-5}
SECS=${3:-4}
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
FONT=$(fc-match -f '%{file}' "DejaVu Sans")
for p in bench_text bench_text_reference; do
  [[ -x $BUILD/bench/$p ]] || { echo "missing $BUILD/bench/$p" >&2; exit 2; }
done
fps() { "$BUILD/bench/$1" "$FONT" 16 "$SECS" | sed -n 's/.*: \([0-9.]*\) frames per second/\1/p'; }
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
ratios=()
for ((r = 0; r < ROUNDS; ++r)); do
  if ((r % 2 == 0)); then a=$(fps bench_text); b=$(fps bench_text_reference)
  else b=$(fps bench_text_reference); a=$(fps bench_text); fi
  # Time per frame is the inverse of the rate: ours / reference = b / a.
  ratio=$(python3 -c "print('%.3f' % ($b / $a))")
  echo "  round $((r + 1)): element tree $a fps, reference $b fps, frame-time ratio $ratio"
  ratios+=("$ratio")
done
printf '%s\n' "${ratios[@]}" | python3 -c 'import sys,statistics as s; v=sorted(float(x) for x in sys.stdin.read().split()); print("frame time, ours / reference (min/median/max): %.2f/%.2f/%.2f" % (v[0], s.median(v), v[-1]))'
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
