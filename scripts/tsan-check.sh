#!/usr/bin/env bash
# Builds the parts of the program that run threads under ThreadSanitizer
# and runs their tests: the HTTP loaders (and a program that exits while a
# download runs), the banner feed and the promotion views, the screen size
# manager, the resource manager's loader thread, the preferences and the
# cloud store, the remote configuration, and the sound mixer (its device is
# opened on a thread of its own while sounds load on the loader thread).
# Not part of CI: the build and the run take long.
#   bash scripts/tsan-check.sh [build-dir] [jobs]     (build-tsan, 3)
# Every report is kept in <build-dir>/tsan-logs/ and counted at the end; the
# script fails when a test fails or ThreadSanitizer reported anything.
# Races inside system libraries are suppressed in scripts/tsan.supp.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build-tsan}
JOBS=${2:-3}
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
LOGS="$PWD/$BUILD/tsan-logs"
OPT="-O1 -g -DNDEBUG"
# shellcheck disable=SC2086
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLF_TSAN=ON \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$OPT" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$OPT" ${LF_CMAKE_EXTRA:-} > /dev/null
TARGETS=(lf_net_tests exit_probe lf_banners_tests lf_promo_gl_tests lf_gfx_tests lf_resources_tests
         lf_prefs_tests lf_services_tests lf_game_tests lf_media_tests)
cmake --build "$BUILD" -j "$JOBS" --target "${TARGETS[@]}"

rm -rf "$LOGS"
mkdir -p "$LOGS"
export TSAN_OPTIONS="suppressions=$PWD/scripts/tsan.supp log_path=$LOGS/report second_deadlock_stack=1 history_size=4"
TESTS='^(LoaderTest|MapLoaderTest|Banner[A-Za-z]*Test|CurtainTest|MoreGamesTest|InterstitialTest|AdBarsArtTest'
TESTS+='|ScreenSizeMgrTest|ResourceMgrTest|Preferences[A-Za-z]*|CloudStorageTest|CloudProgressTest|ConfigManagerTest'
TESTS+='|Mgr|MixerWithoutDevice)\.'
status=0
ctest --test-dir "$BUILD" -j "$JOBS" -R "$TESTS" --output-on-failure --timeout 600 || status=1
reports=$(cat "$LOGS"/report.* 2>/dev/null | grep -c '^SUMMARY: ThreadSanitizer' || true)
echo "ThreadSanitizer reports: $reports (in $LOGS)"
if [ "$reports" -gt 0 ]; then
  cat "$LOGS"/report.* | grep '^SUMMARY: ThreadSanitizer' | sort | uniq -c | sort -rn
  status=1
fi
exit $status
