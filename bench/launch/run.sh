#!/usr/bin/env bash
# Launch to an interactive menu, headless, against the floor of any launch
# (bench/launch/MinimalGles.cpp: open a GLES2 context and present once).
#   bash bench/launch/run.sh BUILD RUNS
# BUILD holds nibblo and its bundle (a Release or -O2 build) and
# bench/launch_floor (configure with -DLF_BUILD_BENCHMARKS=ON). Every game
# launch starts from fresh data folders. Prints wall seconds and peak
# memory (maximum resident set) of each run, as /usr/bin/time measures.
set -euo pipefail
BUILD=${1:?build folder}
RUNS=${2:-5}
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null LF_NETWORK=down LF_GAME_SERVICE=off LF_CLOUD_STORE=off
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
for i in $(seq "$RUNS"); do
  rm -rf "$TMP/data" "$TMP/cache"
  XDG_DATA_HOME="$TMP/data" XDG_CACHE_HOME="$TMP/cache" LF_QUIT_AT_MENU=1 \
    /usr/bin/time -f "game  %e s  %M KiB" "$BUILD/nibblo" 2>&1 >/dev/null | grep '^game'
  /usr/bin/time -f "floor %e s  %M KiB" "$BUILD/bench/launch_floor" 2>&1 >/dev/null | grep '^floor'
done
