#!/usr/bin/env bash
# Builds the project and runs the whole test suite.
# Usage: bash scripts/test.sh [build-dir]     (default: build)
# JOBS (default: the number of processors) bounds both the build and CTest;
# a second argument, the older way to give it, still overrides it.
# LF_CMAKE_EXTRA adds CMake options; LF_OPT_FLAGS sets the optimisation and
# debug-info flags (no debug info by default: it only slows the build).
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${2:-${JOBS:-}}
source scripts/lib/common.sh "$@"
BUILD=${1:-build}
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
OPT=${LF_OPT_FLAGS:--O2 -DNDEBUG}
# shellcheck disable=SC2086
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$OPT" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$OPT" ${LF_CMAKE_EXTRA:-}
cmake --build "$BUILD" -j "$JOBS"
ctest --test-dir "$BUILD" -j "$JOBS" --output-on-failure --timeout 300
