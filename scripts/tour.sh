#!/usr/bin/env bash
# The tour: every screen of the game as a player meets it, at the shapes of
# phones and tablets: 2:3 (640 x 960 and 1536 x 2304), 9:16 (720 x 1280),
# about 9:19.5 (600 x 1300) and 3:4 (1536 x 2048), one PNG per screen and
# size (<screen>_<W>x<H>.png): the start-up screen, the menu at its top and
# scrolled, the card states, the settings, the popups and questions,
# achievements (at the list's top and end) and leaderboards, the loading
# screen, the first game's tutorial, the three boxes mid-run with a score
# (box 2 also with a four-digit one), fever time and the new record's
# banner, the pause with its curtain, the revive offer, the result screens
# (first game, new record, under the best), the store's offer and the
# cross-promotion.
# The game's application runs headless through the real platform shell as
# the program runs it, driven by the scripted player of the tour test
# (tests/program_tour), which also checks every screen from its element
# tree: a button the screen offers covered or off the screen, a text
# outside its box, a popup's title in its frame's band or a popup's list
# empty under its last row, a caption off its pill's face (on the outline
# or the lip), captions of one panel's buttons drawn at different sizes,
# the curtain's pull tab off the surface's centre, an open curtain's
# picture or the interstitial short of the surface's sides, or a locked
# card's price across its padlock, fails the tour; so does, from the drawn
# frame, an awning out of step or a closed curtain showing its picture, a
# run's score whose digits do not stand out from what is drawn under them,
# a list view's row text in its title's box, a menu card showing beside the
# menu's title, the settings' version label less than 10 units under the
# cloud button, a head-up display or menu top bar that does not reach the
# surface's top corners (within 80 units of the top, the outermost piece
# within 72 units of its side), or a fever or new record banner's
# darkening that leaves an edge of the surface lighter than its centre.
# Usage: bash scripts/tour.sh [build-dir] [out-dir]   (build, <build-dir>/tour)
# The build folder must be configured with the tests; the script builds the
# tour and the bundle in it (JOBS bounds the build).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/common.sh "$@"
BUILD=${1:-build}
OUT=${2:-$BUILD/tour}
require_build "$BUILD" tests
mkdir -p "$OUT"
cmake --build "$BUILD" -j "$JOBS" --target lf_tour_tests nibblo_bundle
# The promotion's pictures drawn from the SVG files in scripts/promo/, as a
# player would see a feed's, when rsvg-convert is at hand (else the tour
# serves plain colours).
PROMO=""
if command -v rsvg-convert >/dev/null; then
  PROMO=$(mktemp -d)
  trap 'rm -rf "$PROMO"' EXIT
  bash scripts/promo/draw-pictures.sh "$PROMO"
else
  echo "rsvg-convert is missing (Debian package librsvg2-bin, see .ci/install-deps):" \
       "the promotion's pictures are plain colours" >&2
fi
status=0
# One process per tour, as CTest runs them: the game's application is made
# once per process.
for size in 640x960 1536x2304 720x1280 600x1300 1536x2048; do
  for tour in EveryScreenOffersItsButtonsUncoveredOnTheScreenAndKeepsItsTextsInTheirBoxes \
              ThePromotionScreensOfferTheirButtonsUncoveredOnTheScreen; do
    env SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null LF_TOUR_DIR="$OUT" LF_TOUR_PROMO_DIR="$PROMO" \
      "$BUILD/tests/lf_tour_tests" --gtest_filter="*/Tour.$tour/$size" || status=1
  done
done
ls "$OUT"
exit $status
