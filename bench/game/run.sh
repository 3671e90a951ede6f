#!/usr/bin/env bash
# A game played in real time at phone and tablet size, two builds side by
# side, alternating run by run.
#   bash bench/game/run.sh BUILD [OTHER_BUILD] [RUNS] [SECONDS]
# Each build holds bench/bench_game_frames and its bundle (configure with
# -DLF_BUILD_BENCHMARKS=ON, Release or -O2). Every run starts from fresh
# data folders. Prints one line per run (frame time p50, p99, max, frames
# over 33 and 50 ms after the game screen's first second, box tap to the
# game screen) and the load average before and after.
# Settings (environment):
#   GAME_CACHE  "cold" (default): every run starts from a fresh cache folder
#               too, so the driver's shader cache is empty, as on a
#               player's first game; "warm": the cache folder of each build
#               and size is kept across runs, filled by two short games
#               before the first run (not counted); time every build under
#               the same processor affinity, on which the driver's cache
#               keys depend
set -euo pipefail
BUILD=${1:?build folder}
OTHER=${2:-}
RUNS=${3:-3}
SECONDS_PLAYED=${4:-30}
CACHE=${GAME_CACHE:-cold}
case "$CACHE" in cold | warm) ;; *) echo "GAME_CACHE must be cold or warm" >&2; exit 2 ;; esac
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null LF_NETWORK=down LF_GAME_SERVICE=off LF_CLOUD_STORE=off
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
BUILDS=("$BUILD")
[ -n "$OTHER" ] && BUILDS+=("$OTHER")

# play BUILD_INDEX SIZE SECONDS: one game; its cache folder is kept only
# with a warm cache.
play() {
  local b=$1 size=$2 secs=$3 cache="$TMP/cache-$1-$2"
  rm -rf "$TMP/data"
  [ "$CACHE" = cold ] && rm -rf "$cache"
  XDG_DATA_HOME="$TMP/data" XDG_CACHE_HOME="$cache" LF_BUNDLE_DIR="${BUILDS[$b]}/bundle" \
    "${BUILDS[$b]}/bench/bench_game_frames" "$secs" "$size" 2>/dev/null | tail -1
}

echo "cache: $CACHE; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
if [ "$CACHE" = warm ]; then
  for b in "${!BUILDS[@]}"; do
    for size in 640x960 1536x2304; do
      for _ in 1 2; do play "$b" "$size" 3 >/dev/null; done
    done
  done
fi
for i in $(seq "$RUNS"); do
  for size in 640x960 1536x2304; do
    for b in "${!BUILDS[@]}"; do
      printf '%-40s ' "${BUILDS[$b]}"
      play "$b" "$size" "$SECONDS_PLAYED"
    done
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
