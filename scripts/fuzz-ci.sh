#!/usr/bin/env bash
# Fuzzes every target for a bounded number of runs beyond its seed corpus,
# several targets at once, and fails when any of them finds a crash or a
# sanitizer error (its log and the input that broke it are printed).
# Usage: bash scripts/fuzz-ci.sh <build-dir>
# LF_FUZZ_RUNS     runs per target beyond its seeds (default 3000)
# LF_FUZZ_SECONDS  time cap per target in seconds (default 20, so that
#                  all targets on two cores stay within a few minutes)
# JOBS             targets fuzzed at once (default: the number of cores)
# New inputs go to <build-dir>/fuzz-work/<name>/, never into fuzz/corpus/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/common.sh "$@"
BUILD=${1:?usage: bash scripts/fuzz-ci.sh <build-dir>}
require_build "$BUILD" fuzzers
RUNS=${LF_FUZZ_RUNS:-3000}
SECONDS_CAP=${LF_FUZZ_SECONDS:-20}
WORK="$BUILD/fuzz-work"
rm -rf "$WORK"
mkdir -p "$WORK"

fuzz_one() {
  local name=$1
  local bin="$BUILD/fuzz/fuzz_$name"
  local seeds="fuzz/corpus/$name"
  local out="$WORK/$name"
  mkdir -p "$out"
  if [ ! -x "$bin" ]; then
    echo "missing fuzz target: $bin" > "$WORK/$name.log"
    return 1
  fi
  local count
  count=$(find "$seeds" -type f | wc -l)
  # -runs counts the seeds' own runs too.
  if "$bin" -runs=$((count + RUNS)) -max_total_time="$SECONDS_CAP" -close_fd_mask=3 \
      -print_final_stats=1 -artifact_prefix="$out/" "$out" "$seeds" > "$WORK/$name.log" 2>&1; then
    echo "fuzz_$name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$WORK/$name.log" | grep -o '[0-9]*$') runs"
  else
    echo "fuzz_$name FAILED"
    return 1
  fi
}
export -f fuzz_one
export BUILD RUNS SECONDS_CAP WORK

status=0
names=()
for dir in fuzz/corpus/*/; do names+=("$(basename "$dir")"); done
start=$(date +%s)
printf '%s\n' "${names[@]}" | xargs -P "$JOBS" -I{} bash -c 'fuzz_one "$@"' _ {} || status=1
echo "fuzzed ${#names[@]} targets, $RUNS runs each beyond the seeds, in $(( $(date +%s) - start )) s"
if [ $status -ne 0 ]; then
  for name in "${names[@]}"; do
    if ls "$WORK/$name"/crash-* "$WORK/$name"/leak-* "$WORK/$name"/timeout-* "$WORK/$name"/oom-* >/dev/null 2>&1 ||
        ! grep -q 'Done [0-9]* runs' "$WORK/$name.log"; then
      echo "== fuzz_$name log" >&2
      tail -n 60 "$WORK/$name.log" >&2
    fi
  done
fi
exit $status
