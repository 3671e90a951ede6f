#!/usr/bin/env bash
# Long frames of the idle menu and of a played game, paced as the program
# paces them (the swap, then a sleep to the display's period; no glFinish),
# at 640 x 960, on the machine as it is and beside busy loops.
#   bash bench/game/hitches.sh BUILD [OTHER_BUILD] [RUNS] [FRAMES]
# BUILD (and OTHER_BUILD, e.g. an older commit's) holds
# bench/bench_game_frames and its bundle (configure with
# -DLF_BUILD_BENCHMARKS=ON, Release or -O2). Each run times FRAMES frames
# (default 600): the menu's after its first 300, left untouched, or the
# game's after its first second, box 1 played by taps. Prints one line per
# run (frame time p50, p99, max, frames over 33, 50 and 100 ms) with the
# 1-minute load average at its end, builds alternating run by run.
# Settings (environment):
#   HITCH_LOAD  "quiet" (default): no load of its own; "loaded": busy
#               loops run beside every run, enough to bring the 1-minute
#               load average up to three times the processors (the
#               machine's other work counts); "both"
#               The loops run in the script's session at the game's nice
#               level: the kernel shares the session's processor time
#               between them and the game, and other sessions' work
#               shrinks that time (see bench/README.md)
#   HITCH_BUSY  the number of busy loops instead
#   HITCH_SIZE  window size (default 640x960)
set -euo pipefail
BUILD=${1:?build folder}
OTHER=${2:-}
RUNS=${3:-3}
FRAMES=${4:-600}
LOADS=${HITCH_LOAD:-quiet}
SIZE=${HITCH_SIZE:-640x960}
case "$LOADS" in quiet | loaded) ;; both) LOADS="quiet loaded" ;; *) echo "HITCH_LOAD must be quiet, loaded or both" >&2; exit 2 ;; esac
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null LF_NETWORK=down LF_GAME_SERVICE=off LF_CLOUD_STORE=off
export LF_BENCH_PACE=program LF_BENCH_FRAMES="$FRAMES"
TMP=$(mktemp -d)
BUSY=()
stop_busy() {
  for pid in "${BUSY[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${BUSY[@]}"; do wait "$pid" 2>/dev/null || true; done
  BUSY=()
}
trap 'stop_busy; rm -rf "$TMP"' EXIT
BUILDS=("$BUILD")
[ -n "$OTHER" ] && BUILDS+=("$OTHER")

# run BUILD_INDEX SCENE: one program from fresh data and cache folders.
run() {
  local b=$1 scene=$2
  rm -rf "$TMP/data" "$TMP/cache"
  XDG_DATA_HOME="$TMP/data" XDG_CACHE_HOME="$TMP/cache" LF_BUNDLE_DIR="${BUILDS[$b]}/bundle" LF_BENCH_SCENE="$scene" \
    "${BUILDS[$b]}/bench/bench_game_frames" 600 "$SIZE" 2>/dev/null | tail -1 |
    sed 's/ box-to-game.*//'
}

for load in $LOADS; do
  if [ "$load" = loaded ]; then
    busy=${HITCH_BUSY:-$(awk -v n="$(nproc)" '{ b = 3 * n - int($1 + 0.5); print (b > 0 ? b : 0) }' /proc/loadavg)}
    echo "busy loops: $busy"
    for _ in $(seq "$busy"); do
      (while :; do :; done) &
      BUSY+=($!)
    done
    sleep 20  # the load average catches up
  fi
  echo "$load; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
  for i in $(seq "$RUNS"); do
    for scene in menu game; do
      for b in "${!BUILDS[@]}"; do
        printf '%-28s %s load %s\n' "${BUILDS[$b]}" "$(run "$b" "$scene")" "$(cut -d' ' -f1 /proc/loadavg)"
      done
    done
  done
  stop_busy
done
