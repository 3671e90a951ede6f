#!/usr/bin/env bash
# Runs every fuzz target once over each file of its seed corpus and fails
# when any of them crashes or reports a sanitizer error.
# Usage: bash scripts/replay-fuzz.sh <build-dir>
# Target fuzz_<name> reads the seeds in fuzz/corpus/<name>/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/common.sh "$@"
BUILD=${1:?usage: bash scripts/replay-fuzz.sh <build-dir>}
require_build "$BUILD" fuzzers
status=0
ran=0
for dir in fuzz/corpus/*/; do
  name=$(basename "$dir")
  bin="$BUILD/fuzz/fuzz_$name"
  if [ ! -x "$bin" ]; then
    echo "missing fuzz target: $bin" >&2
    status=1
    continue
  fi
  mapfile -t seeds < <(find "$dir" -type f | sort)
  if [ ${#seeds[@]} -eq 0 ]; then
    echo "no seeds for fuzz_$name" >&2
    status=1
    continue
  fi
  echo "== fuzz_$name: ${#seeds[@]} seeds"
  # Given files, libFuzzer runs each input once; the decoders' own
  # diagnostics on stdout are dropped.
  if ! "$bin" -close_fd_mask=1 "${seeds[@]}" > /dev/null 2> "$BUILD/fuzz_$name.log"; then
    cat "$BUILD/fuzz_$name.log" >&2
    echo "fuzz_$name failed on its seed corpus" >&2
    status=1
  fi
  ran=$((ran + 1))
done
echo "replayed $ran fuzz targets"
exit $status
