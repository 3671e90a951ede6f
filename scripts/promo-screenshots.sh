#!/usr/bin/env bash
# Screenshots of the cross-promotion from the real program, headless, with
# the pictures served by the banner server of the tests on 127.0.0.1: the
# after-load promotion interstitial on the first menu, the menu with the
# curtain pulled open, the curtain's next banner and the menu with the
# curtain closed again (the pause screen's curtain is in the tour).
# Usage: bash scripts/promo-screenshots.sh [build-dir] [out-dir]
# Defaults: build (else build-release, the folder scripts/play.sh makes, when
# only it is there), <build-dir>/screenshots. The script builds the game in
# it first (JOBS bounds the build).
# The pictures are drawn from the SVG files in scripts/promo/ (rsvg-convert,
# Debian package librsvg2-bin).
# The inputs follow the layout (fractions of the window): after a change to
# it, update the positions below.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/common.sh "$@"
command -v rsvg-convert > /dev/null || {
  echo "$SCRIPT: rsvg-convert is missing: install the Debian package librsvg2-bin (bash .ci/install-deps)" >&2
  exit 2
}
# shellcheck source=scripts/lib/headless-game.sh
source scripts/lib/headless-game.sh
SERVER_PID=
cleanup() {
  if [ -n "$SERVER_PID" ]; then kill "$SERVER_PID" 2>/dev/null || true; fi
  rm -rf "$TMP"
}
trap cleanup EXIT

# The feed: two curtain banners for the menu and the pause screen, one
# after-load interstitial, two more-games entries.
SRV="$TMP/server"
bash scripts/promo/draw-pictures.sh "$SRV/images"
cat > "$SRV/feed.xml" <<'FEED'
<?xml version="1.0"?>
<feed><response>change</response><hash>promo</hash>
<banner id="1" image_id="11" weight="1" type="curtain" location="main_menu,pause_menu"><url>https://example.org/hoppy</url><text><en>Play now</en></text></banner>
<banner id="2" image_id="12" weight="1" type="curtain" location="main_menu,pause_menu"><url>https://example.org/sunny</url><text><en>Get it free</en></text></banner>
<banner id="3" image_id="21" weight="5" type="interstitial" location="after_load"><url>https://example.org/sunny</url><text><en>Play Sunny Pop</en></text></banner>
<banner id="4" image_id="31" weight="1" type="more_games" location="main_menu"><url>https://example.org/hoppy</url><text><en>Hoppy Garden</en></text></banner>
<banner id="5" image_id="32" weight="2" type="more_games" location="main_menu"><url>https://example.org/sunny</url><text><en>Sunny Pop</en></text></banner>
</feed>
FEED
python3 -u tests/lframework/helpers/Banners/banner_feed_server.py "$SRV" > "$TMP/server.out" &
SERVER_PID=$!
for _ in $(seq 50); do grep -q PORT "$TMP/server.out" 2>/dev/null && break; sleep 0.1; done
PORT=$(sed -n 's/^PORT //p' "$TMP/server.out")
[ -n "$PORT" ] || { echo "the banner server did not start" >&2; exit 1; }

promo_game() {  # size frames input-script: online, with the banner server
  run_game "$1" "$2" "$3" LF_NETWORK=up LF_BANNER_SERVER="http://127.0.0.1:$PORT"
}

for size in 640x960 1536x2304; do
  # A first launch fetches the feed and its pictures while the game loads;
  # its menu comes up before they are there. The after-load promotion is
  # offered in odd sessions only: a short second launch, and the third one
  # has the feed from the start and offers it.
  rm -rf "$TMP/data" "$TMP/cache"
  echo "400 quit" > "$TMP/warmup.txt"
  promo_game "$size" 420 "$TMP/warmup.txt"
  for id in 11 12 21 31 32; do
    [ -s "$TMP/cache/nibblo/bannerimage_$id" ] || { echo "picture $id was not fetched" >&2; exit 1; }
  done
  echo "30 quit" > "$TMP/warmup.txt"
  promo_game "$size" 40 "$TMP/warmup.txt"
  cat > "$TMP/inputs.txt" <<SCRIPT
# the first menu with the after-load promotion over it, once it has grown in
420 shot $OUT/promo_interstitial_$size.png
# its close button (top right), then the curtain's pull tab (top centre)
440 tap 0.91 0.21
500 tap 0.47 0.05
560 shot $OUT/promo_curtain_$size.png
# the next banner, after the arrow (right)
580 tap 0.92 0.52
640 shot $OUT/promo_curtain_next_$size.png
# closed again by the close button
660 tap 0.94 0.04
720 shot $OUT/promo_closed_$size.png
740 quit
SCRIPT
  promo_game "$size" 760 "$TMP/inputs.txt"
done
ls "$OUT"/promo_*
