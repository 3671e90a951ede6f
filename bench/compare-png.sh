#!/usr/bin/env bash
# The program's PNG decoder against libpng on the pictures of
# bench/png_decode_bench.cpp: Google Benchmark repetitions of both,
# randomly interleaved, paired repetition by repetition; prints the
# time ratio ours / libpng (min/median/max) per picture.
#
#   bench/compare-png.sh [build-dir (build-bench)] [repetitions (7)]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build-bench}
REPS=${2:-7}
out=$(mktemp)
trap 'rm -f "$out"' EXIT
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
"$BUILD/bench/bench_png_decode" --benchmark_repetitions="$REPS" --benchmark_enable_random_interleaving=true \
  --benchmark_format=csv 2>/dev/null >"$out"
python3 - "$out" <<'PY'
import csv, collections, statistics, sys
rows = list(csv.reader(open(sys.argv[1])))
head = rows[0]
name, cpu = head.index("name"), head.index("cpu_time")
times = collections.defaultdict(list)
for r in rows[1:]:
    n = r[name]
    if n.endswith(("_mean", "_median", "_stddev", "_cv")):
        continue
    times[n.rsplit("/", 1)[0]].append(float(r[cpu]))
for key in [k for k in times if k.startswith("project/")]:
    pic = key.split("/", 1)[1]
    ours, theirs = times[key], times["libpng/" + pic]
    ratio = sorted(a / b for a, b in zip(ours, theirs))
    print("%-16s time ours / libpng (min/median/max): %.2f/%.2f/%.2f" % (pic, ratio[0], statistics.median(ratio), ratio[-1]))
PY
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
