#!/usr/bin/env bash
# Sprite throughput of the element tree against the plain sprite program of
# SDL2's own tests (Debian package libsdl2-tests, drawn through SDL's OpenGL
# ES 2.0 renderer), side by side in one run:
#   - frames per second with 1,000 and 10,000 moving blended sprites: the two
#     programs alternate (the order flips every round) and each round gives
#     the ratio ours / reference; min, median and max of the ratios;
#   - the largest sprite count held at 60 frames per second, searched for
#     both programs step by step in turn; the ratio of the two counts, each
#     search repeated.
#
#   bench/compare-sprites.sh [build-dir (build-bench)] [rounds (5)] [seconds per run (11)]
#
# Needs bench_sprites (configure with -DLF_BUILD_BENCHMARKS=ON) and
# libsdl2-tests. Headless: SDL_VIDEODRIVER=offscreen unless set. The machine
# is shared: the script prints the load average before and after.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build-bench}
ROUNDS=${2:-5}
SECONDS_PER_RUN=${3:-11}
OURS="$BUILD/bench/bench_sprites"
REFDIR=/usr/libexec/installed-tests/SDL2
REF="$REFDIR/testsprite2"
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
[[ -x $OURS ]] || { echo "missing $OURS (build with -DLF_BUILD_BENCHMARKS=ON)" >&2; exit 2; }
[[ -x $REF ]] || { echo "missing $REF (apt-get install libsdl2-tests)" >&2; exit 2; }

ours_fps() {  # sprites seconds
  "$OURS" "$1" "$2" | sed -n 's/.*: \([0-9.]*\) frames per second/\1/p'
}
ref_fps() {  # sprites seconds; the program prints its rate every 5 s until it is stopped: the mean of those
  { timeout -s TERM "$2" "$REF" --renderer opengles2 --geometry 640x960 --blend blend "$1" "$REFDIR/icon.bmp" 2>&1 || true; } \
    | sed -n 's/.*INFO: \([0-9.]*\) frames per second/\1/p' \
    | python3 -c 'import sys; v=[float(x) for x in sys.stdin.read().split()]; print("%.2f" % (sum(v)/len(v)) if v else "nan")'
}
stats() {  # numbers on stdin -> "min/median/max" (rounds without a figure left out)
  python3 -c 'import sys,statistics as s; v=sorted(x for x in map(float, sys.stdin.read().split()) if x == x); print("%.2f/%.2f/%.2f (%d rounds)" % (v[0], s.median(v), v[-1], len(v)) if v else "no figures")'
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for n in 1000 10000; do
  ratios=()
  for ((r = 0; r < ROUNDS; ++r)); do
    if ((r % 2 == 0)); then a=$(ours_fps "$n" "$SECONDS_PER_RUN"); b=$(ref_fps "$n" "$SECONDS_PER_RUN")
    else b=$(ref_fps "$n" "$SECONDS_PER_RUN"); a=$(ours_fps "$n" "$SECONDS_PER_RUN"); fi
    ratio=$(python3 -c "a, b = float('$a'), float('$b'); print('%.3f' % (a / b) if a == a and b > 0 else 'nan')")
    echo "  $n sprites, round $((r + 1)): element tree $a fps, reference $b fps, ratio $ratio"
    ratios+=("$ratio")
  done
  echo "$n sprites: frames per second, ours / reference (min/median/max): $(printf '%s\n' "${ratios[@]}" | stats)"
done

# Largest count at or above 60 fps: double from 1,000 until a count falls
# below, then halve the bracket down to 2 %. The two searches step in turn.
# The reference reports every 5 s of drawing, and on a loaded machine its
# start can take seconds: its steps run 11 s, and a step that still got no
# report is run again, longer, rather than counted as a miss.
SEARCH_SECONDS=${SEARCH_SECONDS:-6}
REF_SEARCH_SECONDS=${REF_SEARCH_SECONDS:-11}
ref_search_fps() {  # sprites
  local fps secs
  for secs in "$REF_SEARCH_SECONDS" $((REF_SEARCH_SECONDS + 10)); do
    fps=$(ref_fps "$1" "$secs")
    [[ $fps != nan ]] && break
  done
  echo "$fps"
}
held_search() {  # prints "ours ref"
  local lo=(0 0) hi=(0 0) n=(1000 1000) done=(0 0) k fps
  while ((done[0] == 0 || done[1] == 0)); do
    for k in 0 1; do
      ((done[k])) && continue
      if ((k == 0)); then fps=$(ours_fps "${n[k]}" "$SEARCH_SECONDS"); else fps=$(ref_search_fps "${n[k]}"); fi
      if python3 -c "import sys; sys.exit(0 if float('$fps') >= 60 else 1)"; then lo[k]=${n[k]}; else hi[k]=${n[k]}; fi
      if ((hi[k] == 0)); then n[k]=$((n[k] * 2)); continue; fi
      if ((hi[k] - lo[k] <= hi[k] / 50)); then done[k]=1; continue; fi
      n[k]=$(((lo[k] + hi[k]) / 2))
    done
  done
  echo "${lo[0]} ${lo[1]}"
}
held_ratios=()
for ((r = 0; r < ${HELD_ROUNDS:-3}; ++r)); do
  read -r a b < <(held_search)
  ratio=$(python3 -c "print('%.3f' % ($a / max($b, 1)))")
  echo "  held at 60 fps, search $((r + 1)): element tree $a sprites, reference $b sprites, ratio $ratio"
  held_ratios+=("$ratio")
done
echo "largest count held at 60 fps, ours / reference (min/median/max): $(printf '%s\n' "${held_ratios[@]}" | stats)"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
