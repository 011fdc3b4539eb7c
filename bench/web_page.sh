#!/usr/bin/env bash
# The browser page's figures: what it downloads (gzip -9), navigation to the
# first attract frame, and Chromium's CPU while playing beside a bare page.
# Skipped, saying so, where emscripten, chromium, node or npm is missing. With
# PADDLE13_BENCH_RESULTS naming a file, each goal's figure is added to it as a
# line of the summary (scripts/bench.sh).
#   bench/web_page.sh [seconds] [side]
# seconds: of play for the CPU figure, default 20; side: the page beside the
# bare page alone, from the site as built, for a further round of them.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
mode=${2:-}

for tool in em++ chromium node npm; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (the browser figures need emscripten, chromium, nodejs and npm)"
    exit 0
  fi
done
# The build's output only when it fails: emscripten warns of every Asyncify
# pattern that matches nothing.
if ! built=$(cmake --preset web 2>&1 && cmake --build --preset web -j"$(nproc)" 2>&1); then
  echo "$built"
  exit 1
fi
site=build/web/site
npm_dir=.cache/web-test
if [ "$mode" = side ]; then
  [ -d "$npm_dir/node_modules/puppeteer-core" ] || exit 0  # said in the first round
  NODE_PATH="$npm_dir/node_modules" exec node bench/web_page.cjs "$site" "$seconds" side
fi

total=0
# The files a first visit should fetch to play: the page, the player's build
# of the module, the picture, the two workers (the offline one and the frame
# clock), and the manifest with the icon that Chromium reads at once to see
# whether the page installs. web_page.cjs counts what a visit really fetched,
# by both of the page's addresses, which is the goal's figure. The replay
# build comes only with a replay.
for f in index.html page.js frame_clock.js paddle13.js paddle13.wasm.deflate QUAV.BMP.deflate sw.js manifest.webmanifest icons/paddle13-192.png; do
  size=$(gzip -9nc "$site/$f" | wc -c)
  total=$((total + size))
  printf '  %-22s %7d bytes, %6d with gzip -9\n' "$f" "$(stat -c %s "$site/$f")" "$size"
done
echo "the files a first visit should fetch: $total bytes with gzip -9"
for f in paddle13-replay.js paddle13-replay.wasm; do
  printf '  %-22s %7d bytes, %6d with gzip -9 (a replay loads these too)\n' \
    "$f" "$(stat -c %s "$site/$f")" "$(gzip -9nc "$site/$f" | wc -c)"
done
echo "  (beside: a whole x86 emulator in WebAssembly is about 560 KB for its first game; the usual DOS-emulator bundles several MB)"

# The browser driver the set-up script installed for the tests.
if [ ! -d "$npm_dir/node_modules/puppeteer-core" ]; then
  echo "skipped: no $npm_dir/node_modules/puppeteer-core; ./scripts/setup-debian.sh installs it"
  exit 0
fi
NODE_PATH="$npm_dir/node_modules" node bench/web_page.cjs "$site" "$seconds"
