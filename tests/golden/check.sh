#!/bin/sh
# Plays the demo scripts headless and compares every output with the digests
# recorded in digests.txt: play, picture and sound stay byte for byte the same
# unless a change means to alter them (then record again with --record).
set -eu
headless=$1
source_dir=$2
mode=${3:-check}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$headless" --keys "$source_dir/demo/demo.keys" --trace demo.jsonl --gif demo.gif \
  --wav demo.wav --png 5000:demo.png
"$headless" --keys "$source_dir/demo/ten_minutes.keys" --trace ten_minutes.jsonl \
  --wav ten_minutes.wav
if [ "$mode" = --record ]; then
  sha256sum demo.jsonl demo.gif demo.wav demo.png ten_minutes.jsonl ten_minutes.wav \
    > "$source_dir/tests/golden/digests.txt"
  exit 0
fi
sha256sum -c "$source_dir/tests/golden/digests.txt"
