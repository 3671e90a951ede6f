# shellcheck shell=bash
# Shared by the screenshot scripts; sourced from the repository's top
# folder after `set -euo pipefail` and scripts/lib/common.sh, with the
# script's own arguments. Builds the program and its bundle (a build folder
# that is not configured ends the script with a message saying how to make
# it) and sets
#   BUILD  the build folder holding the program ($1; default build, else
#          build-release when only it is configured)
#   OUT    the folder the pictures go to ($2, default $BUILD/screenshots),
#          made when missing
#   TMP    a temporary folder, removed at exit (a script that needs more
#          done at exit sets its own EXIT trap and removes $TMP there)
# and defines
#   run_game SIZE FRAMES INPUTS [VAR=value ...]
#          runs the program headless in a window of SIZE (640x960) for
#          FRAMES frames, driven by the input script INPUTS, with its data
#          and cache folders under $TMP (kept from run to run), offline and
#          without the game service and the cloud store unless the VAR=value
#          words say otherwise; its output is discarded.
BUILD=${1:-}
if [ -z "$BUILD" ]; then
  BUILD=build
  if [ ! -f build/CMakeCache.txt ] && [ -f build-release/CMakeCache.txt ]; then BUILD=build-release; fi
fi
require_build "$BUILD"
cmake --build "$BUILD" -j "$JOBS" --target nibblo
OUT=${2:-$BUILD/screenshots}
mkdir -p "$OUT"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

run_game() {
  local size=$1 frames=$2 inputs=$3
  shift 3
  env SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null LF_NETWORK=down LF_GAME_SERVICE=off LF_CLOUD_STORE=off \
    XDG_DATA_HOME="$TMP/data" XDG_CACHE_HOME="$TMP/cache" LF_WINDOW_SIZE="$size" LF_FRAMES="$frames" \
    LF_INPUT_SCRIPT="$inputs" "$@" "$BUILD/nibblo" > /dev/null
}
