#!/usr/bin/env bash
# Builds the parts of the program that run threads under ThreadSanitizer
# and runs their tests: the HTTP loaders (and a program that exits while a
# download runs), the banner feed and the promotion views, the screen size
# manager, the resource manager's loader thread, the preferences and the
# cloud store, the remote configuration, the ad layer's preparation, the
# sound mixer (its device is opened on a thread of its own while sounds load
# on the loader thread), the workers' start and join and the address
# opener's reaper, the picture decoded ahead on a thread of its own, and the
# program's start-up in the test process (the start-up screen's picture
# decoded ahead, the mixer, the loader thread and the managers).
# Not part of CI: the build and the run take long.
# Usage: bash scripts/tsan-check.sh [build-dir]     (default: build-tsan)
# JOBS bounds the build and CTest (default 3: every instrumented test needs
# much memory); a second argument, the older way to give it, still does.
# Every report is kept in <build-dir>/tsan-logs/ and counted at the end; the
# script fails when a test fails or ThreadSanitizer reported anything.
# Races inside system libraries are suppressed in scripts/tsan.supp.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${2:-${JOBS:-3}}
source scripts/lib/common.sh "$@"
BUILD=${1:-build-tsan}
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export ALSOFT_DRIVERS=${ALSOFT_DRIVERS:-null}
# The GL driver (Mesa's software renderer, not instrumented) runs threads of
# its own: rasteriser threads whose fences it signals and frees, and a shader
# disk cache thread. ThreadSanitizer sees only their pthread calls, not the
# driver's atomics, and reports races between two of the driver's own calls.
# Suppressing them by the driver's module would also hide a race of our
# own: a report is suppressed when any frame of either stack matches, so a
# worker of ours writing pixels while the main thread's upload copies them
# in the driver would be hidden. Instead the driver runs none of its threads
# here: it rasterises on the thread that draws (no rasteriser threads, its
# fences are signalled where they are waited for) and keeps no disk cache of
# compiled shaders (nothing in the tests reads it back). Only the main
# thread calls GL, so no thread of ours meets the driver's threads anyway.
export LP_NUM_THREADS=0
export MESA_SHADER_CACHE_DISABLE=true
LOGS="$PWD/$BUILD/tsan-logs"
OPT="-O1 -g -DNDEBUG"
# shellcheck disable=SC2086
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLF_TSAN=ON \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$OPT" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$OPT" ${LF_CMAKE_EXTRA:-} > /dev/null
TARGETS=(lf_foundation_tests lf_net_tests exit_probe lf_banners_tests lf_promo_gl_tests lf_gfx_tests
         lf_texture_gl_tests lf_resources_tests lf_prefs_tests lf_services_tests lf_game_tests lf_media_tests
         lf_program_tests)
cmake --build "$BUILD" -j "$JOBS" --target "${TARGETS[@]}"

rm -rf "$LOGS"
mkdir -p "$LOGS"
export TSAN_OPTIONS="suppressions=$PWD/scripts/tsan.supp log_path=$LOGS/report second_deadlock_stack=1 history_size=4"
TESTS='^((Threads|UrlOpenReal|LoaderTest|MapLoaderTest|Banner[A-Za-z]*Test|CurtainTest|MoreGamesTest|InterstitialTest'
TESTS+='|AdBarsArtTest|AdSystemManagerTest|ScreenSizeMgrTest|ResourceMgrTest|Preferences[A-Za-z]*|CloudStorageTest'
TESTS+='|CloudProgressTest|ConfigManagerTest|Mgr|MixerWithoutDevice|ProgramTest|ProgramSoundTest|StartupBannerSystems)\.'
TESTS+='|Texture2DGLTest\.APictureDecodedAhead)'
status=0
ctest --test-dir "$BUILD" -j "$JOBS" -R "$TESTS" --output-on-failure --timeout 600 || status=1
reports=$(cat "$LOGS"/report.* 2>/dev/null | grep -c '^SUMMARY: ThreadSanitizer' || true)
echo "ThreadSanitizer reports: $reports (in $LOGS)"
if [ "$reports" -gt 0 ]; then
  cat "$LOGS"/report.* | grep '^SUMMARY: ThreadSanitizer' | sort | uniq -c | sort -rn
  status=1
fi
exit $status
