#!/usr/bin/env bash
# Launch to an interactive menu, headless, against the floor of any launch
# (bench/launch/MinimalGles.cpp: open a GLES2 context and present once).
#   bash bench/launch/run.sh BUILD RUNS
# BUILD holds nibblo and its bundle (a Release or -O2 build) and
# bench/launch_floor (configure with -DLF_BUILD_BENCHMARKS=ON). Every game
# launch starts from fresh data folders; the two alternate. Prints wall
# seconds and peak memory (maximum resident set, as /usr/bin/time measures)
# of each run, then the ratios game / floor run by run (min/median/max).
set -euo pipefail
BUILD=${1:?build folder}
RUNS=${2:-5}
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null LF_NETWORK=down LF_GAME_SERVICE=off LF_CLOUD_STORE=off
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for i in $(seq "$RUNS"); do
  rm -rf "$TMP/data" "$TMP/cache"
  XDG_DATA_HOME="$TMP/data" XDG_CACHE_HOME="$TMP/cache" LF_QUIT_AT_MENU=1 \
    /usr/bin/time -f "game  %e s  %M KiB" "$BUILD/nibblo" 2>&1 >/dev/null | grep '^game' | tee -a "$TMP/game"
  /usr/bin/time -f "floor %e s  %M KiB" "$BUILD/bench/launch_floor" 2>&1 >/dev/null | grep '^floor' | tee -a "$TMP/floor"
done
python3 - "$TMP/game" "$TMP/floor" <<'PY'
import statistics, sys
def rows(path):
    return [(float(f[1]), float(f[3])) for f in (line.split() for line in open(path)) if len(f) >= 4]
game, floor = rows(sys.argv[1]), rows(sys.argv[2])
for name, k in (("wall time", 0), ("peak memory", 1)):
    r = sorted(g[k] / f[k] for g, f in zip(game, floor) if f[k] > 0)
    if r:
        print("%s, game / floor (min/median/max): %.2f/%.2f/%.2f (%d runs)" % (name, r[0], statistics.median(r), r[-1], len(r)))
PY
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
