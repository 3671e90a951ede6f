#!/usr/bin/env bash
# Builds the game in Release (assets included) and starts it: in a window
# when there is a display, headless otherwise.
# Usage: bash scripts/play.sh [build-dir]        (default: build-release)
# JOBS bounds the build's parallel jobs (default: the number of processors).
# Headless, the game runs LF_FRAMES frames (default 600, ten seconds) and
# writes its last frame to LF_SCREENSHOT (default <build-dir>/headless.png).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/common.sh "$@"
BUILD=${1:-build-release}
GENERATOR=()
if command -v ninja >/dev/null 2>&1; then GENERATOR=(-G Ninja); fi
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD" "${GENERATOR[@]}" -DCMAKE_BUILD_TYPE=Release -DLF_BUILD_TESTS=OFF
fi
cmake --build "$BUILD" -j "$JOBS" --target nibblo
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
  export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
  export LF_FRAMES=${LF_FRAMES:-600}
  export LF_SCREENSHOT=${LF_SCREENSHOT:-$BUILD/headless.png}
  echo "No display: running headless for $LF_FRAMES frames; the last frame goes to $LF_SCREENSHOT"
fi
exec "$BUILD/nibblo"
