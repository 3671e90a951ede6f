#!/usr/bin/env bash
# Launch to an interactive menu, headless, against the floor of any launch
# (bench/launch/MinimalGles.cpp: open a GLES2 context and present once).
#   bash bench/launch/run.sh BUILD [RUNS] [OTHER_BUILD]
# BUILD (and OTHER_BUILD, e.g. an older commit's) holds nibblo and its
# bundle (a Release or -O2 build) and bench/launch_floor (configure with
# -DLF_BUILD_BENCHMARKS=ON). Each round runs the floor, then every build at
# every size, one after the other, so that all share the machine's load.
# Settings (environment):
#   LAUNCH_SIZES  window sizes of the game (default "640x960"; the floor is
#                 always 640x960), e.g. "640x960 1536x2304"
#   LAUNCH_CACHE  "cold" (default): every launch starts from fresh data and
#                 cache folders, so the driver's shader cache is empty, as
#                 on a player's first launch; "warm": fresh data folders,
#                 but the cache folder of each build and size is kept
#                 across rounds (filled by three launches before the
#                 first round, not counted: a launch that ends right
#                 after its first frame leaves some of the driver's
#                 cache writes undone, so one launch fills it only in
#                 part; the driver's cache keys also depend on how many
#                 processors the process may use, so time every build
#                 under the same affinity)
# Prints wall seconds (to the process's end), peak memory (maximum resident
# set, as /usr/bin/time measures) and the seconds to its first interactive
# frame (the menu taking input; the floor's one frame presented; not given
# by builds older than that line) of each run, then the ratios run by run
# (min/median/max): game / floor for each build and size, the other sizes
# against 640x960 for each build, and BUILD / OTHER_BUILD for each size.
set -euo pipefail
BUILD=${1:?build folder}
RUNS=${2:-5}
OTHER=${3:-}
SIZES=${LAUNCH_SIZES:-640x960}
CACHE=${LAUNCH_CACHE:-cold}
case "$CACHE" in cold | warm) ;; *) echo "LAUNCH_CACHE must be cold or warm" >&2; exit 2 ;; esac
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null LF_NETWORK=down LF_GAME_SERVICE=off LF_CLOUD_STORE=off
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
BUILDS=("$BUILD")
[ -n "$OTHER" ] && BUILDS+=("$OTHER")

# timed LABEL FILE COMMAND...: runs COMMAND and prints "LABEL wall KiB
# ready" and adds it to FILE; ready is the seconds from the start to the
# line the program prints on standard error when its first interactive
# frame is up ("menu takes input at T", "presented at T"; - without one).
timed() {
  local label=$1 out=$2
  shift 2
  local start said ready
  start=$(date +%s.%N)
  said=$(/usr/bin/time -f "$label %e %M" "$@" 2>&1 >/dev/null || true)
  ready=$(printf '%s\n' "$said" | sed -n 's/^\(menu takes input\|presented\) at //p' | head -1)
  ready=$(awk -v s="$start" -v r="$ready" 'BEGIN { if (r == "") print "-"; else printf "%.3f", r - s }')
  printf '%s %s\n' "$(printf '%s\n' "$said" | grep "^$label " | tail -1)" "$ready" | tee -a "$out"
}

# launch LABEL BUILD SIZE [FILE]: one launch of the game to its menu.
launch() {
  local label=$1 build=$2 size=$3 out=${4:-$TMP/runs} cache="$TMP/cache-$1"
  rm -rf "$TMP/data"
  [ "$CACHE" = cold ] && rm -rf "$cache"
  timed "$label" "$out" env XDG_DATA_HOME="$TMP/data" XDG_CACHE_HOME="$cache" LF_QUIT_AT_MENU=1 \
    LF_WINDOW_SIZE="$size" LF_BUNDLE_DIR="$build/bundle" "$build/nibblo"
}

echo "cache: $CACHE; sizes: $SIZES; load before: $(cut -d' ' -f1-3 /proc/loadavg)"
if [ "$CACHE" = warm ]; then
  for b in "${!BUILDS[@]}"; do
    for size in $SIZES; do
      for _ in 1 2 3; do launch "build$b@$size" "${BUILDS[$b]}" "$size" "$TMP/priming" >/dev/null; done
    done
  done
fi
for i in $(seq "$RUNS"); do
  timed floor "$TMP/runs" "$BUILD/bench/launch_floor"
  for b in "${!BUILDS[@]}"; do
    for size in $SIZES; do launch "build$b@$size" "${BUILDS[$b]}" "$size"; done
  done
done
echo "build0: $BUILD${OTHER:+; build1: $OTHER}"
python3 - "$TMP/runs" "$SIZES" "${#BUILDS[@]}" <<'PY'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    f = line.split()
    if len(f) == 4:
        ready = float(f[3]) if f[3] != "-" else 0.0
        runs.setdefault(f[0], []).append((float(f[1]), float(f[2]) / 1024.0, ready))
sizes, builds = sys.argv[2].split(), int(sys.argv[3])
def ratios(a, b, title):
    if a not in runs or b not in runs:
        return
    for name, k in (("wall time", 0), ("peak memory", 1), ("to ready", 2)):
        r = sorted(x[k] / y[k] for x, y in zip(runs[a], runs[b]) if y[k] > 0 and x[k] > 0)
        if r:
            print("%-40s %-11s %.2f/%.2f/%.2f (%d runs)" % (title, name, r[0], statistics.median(r), r[-1], len(r)))
for label in sorted(runs):
    walls = [x[0] for x in runs[label]]
    mems = [x[1] for x in runs[label]]
    readies = [x[2] for x in runs[label] if x[2] > 0]
    print("%-24s wall %.2f-%.2f s (median %.2f), peak %.0f-%.0f MiB" % (label, min(walls), max(walls), statistics.median(walls), min(mems), max(mems))
          + (", ready %.3f-%.3f s (median %.3f)" % (min(readies), max(readies), statistics.median(readies)) if readies else ""))
print("ratios, min/median/max:")
for b in range(builds):
    for s in sizes:
        ratios("build%d@%s" % (b, s), "floor", "build%d at %s / floor" % (b, s))
    for s in sizes[1:]:
        ratios("build%d@%s" % (b, s), "build%d@%s" % (b, sizes[0]), "build%d at %s / at %s" % (b, s, sizes[0]))
if builds == 2:
    for s in sizes:
        ratios("build0@%s" % s, "build1@%s" % s, "build0 / build1 at %s" % s)
PY
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
