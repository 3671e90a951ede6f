#!/usr/bin/env bash
# Records again the sessions the end-to-end test replays
# (tests/program/sessions/): needed when a change to the game's rules,
# screens or layout is intended and the replay no longer matches.
# Usage: bash scripts/record-session.sh [build-dir]     (default: build)
# The build folder must be configured with the tests; the script builds the
# game and the recording tool nibblo_record_session in it (JOBS bounds the
# build).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/common.sh "$@"
BUILD=${1:-build}
require_build "$BUILD" tests
cmake --build "$BUILD" -j "$JOBS" --target nibblo nibblo_record_session nibblo_bundle
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
SESSIONS=tests/program/sessions

# The environment the replay runs with (tests/program/EndToEndTest.cpp),
# in the data folders under $1, plus the variables given after it.
in_test_env() {
  local home=$1
  shift
  env -i PATH="$PATH" HOME="$home" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
    SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null LF_NETWORK=down LF_GAME_SERVICE=off LF_CLOUD_STORE=off \
    LF_RANDOM_SEED=20261214 LF_BUNDLE_DIR="$PWD/$BUILD/bundle" LANG=C "$@"
}

# box1, then relaunch in the same data folder.
for session in box1 relaunch; do
  in_test_env "$TMP/first" "$BUILD/tests/nibblo_record_session" "$session" "$SESSIONS/$session.session"
done

# Signed in to the local game service, from a fresh data folder.
in_test_env "$TMP/signed-in" LF_GAME_SERVICE=on LF_GAME_SERVICE_PLAYER=alice \
  "$BUILD/tests/nibblo_record_session" achievements "$SESSIONS/achievements.session"

# A second launch whose banner cache holds the feed of
# interstitial.feed.xml with its one picture: a first launch up to the menu
# makes the data folders and draws the picture (its last frame; any picture
# serves), then the cache files are put in place.
HOME2="$TMP/promo"
in_test_env "$HOME2" LF_QUIT_AT_MENU=1 LF_WINDOW_SIZE=320x480 LF_SCREENSHOT="$HOME2/picture.png" "$BUILD/nibblo"
cp "$SESSIONS/interstitial.feed.xml" "$HOME2/cache/nibblo/banner_config.xml"
cp "$HOME2/picture.png" "$HOME2/cache/nibblo/bannerimage_71"
in_test_env "$HOME2" "$BUILD/tests/nibblo_record_session" interstitial "$SESSIONS/interstitial.session"

# The unlock session starts from seeded progress, which the tool writes
# into a fresh data folder.
in_test_env "$TMP/unlock" "$BUILD/tests/nibblo_record_session" unlock "$SESSIONS/unlock.session"
