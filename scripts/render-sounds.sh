#!/usr/bin/env bash
# Renders every sound source (assets/sound/*.sfx, *.score) into a WAVE file
# for listening, with the same processing as the game's CAF files.
# Usage: bash scripts/render-sounds.sh [build-dir] [output-dir]
# Defaults: build, <build-dir>/sounds-wav. Builds the sound tool first
# (configuring the build folder when it is not yet; JOBS bounds the build).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/common.sh "$@"
BUILD=${1:-build}
OUT=${2:-$BUILD/sounds-wav}
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DLF_BUILD_TESTS=OFF
fi
cmake --build "$BUILD" -j "$JOBS" --target sndc
mkdir -p "$OUT"
for src in assets/sound/*.sfx assets/sound/*.score; do
  stem=$(basename "${src%.*}")
  "$BUILD/tools/sndc/sndc" --wav --report "$src" "$OUT/$stem.wav"
done
echo "WAVE files in $OUT"
