#!/usr/bin/env bash
# A game played in real time at phone and tablet size, two builds side by
# side, alternating run by run.
#   bash bench/game/run.sh BUILD [OTHER_BUILD] [RUNS] [SECONDS]
# Each build holds bench/bench_game_frames and its bundle (configure with
# -DLF_BUILD_BENCHMARKS=ON, Release or -O2). Every run starts from fresh
# data folders. Prints one line per run (frame time p50, p99, max, frames
# over 33 and 50 ms after the game screen's first second, box tap to the
# game screen) and the load average before and after.
set -euo pipefail
BUILD=${1:?build folder}
OTHER=${2:-}
RUNS=${3:-3}
SECONDS_PLAYED=${4:-30}
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null LF_NETWORK=down LF_GAME_SERVICE=off LF_CLOUD_STORE=off
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for i in $(seq "$RUNS"); do
  for size in 640x960 1536x2304; do
    for build in "$BUILD" $OTHER; do
      rm -rf "$TMP/data" "$TMP/cache"
      printf '%-40s ' "$build"
      XDG_DATA_HOME="$TMP/data" XDG_CACHE_HOME="$TMP/cache" LF_BUNDLE_DIR="$build/bundle" \
        "$build/bench/bench_game_frames" "$SECONDS_PLAYED" "$size" 2>/dev/null | tail -1
    done
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
