#!/usr/bin/env bash
# Records again the sessions the end-to-end test replays
# (tests/program/sessions/): needed when a change to the game's rules,
# screens or layout is intended and the replay no longer matches.
#   bash scripts/record-session.sh [build-dir]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
cmake --build "$BUILD" --target nibblo nibblo_record_session
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
# The environment the replay runs with (tests/program/EndToEndTest.cpp).
for session in box1 relaunch; do
  env -i PATH="$PATH" HOME="$TMP" XDG_DATA_HOME="$TMP/data" XDG_CACHE_HOME="$TMP/cache" \
    SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null LF_NETWORK=down LF_GAME_SERVICE=off LF_CLOUD_STORE=off \
    LF_RANDOM_SEED=20261214 LF_BUNDLE_DIR="$PWD/$BUILD/bundle" LANG=C \
    "$BUILD/tests/nibblo_record_session" "$session" "tests/program/sessions/$session.session"
done
