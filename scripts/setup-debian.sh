#!/bin/sh
# Installs what building and playing need on Debian 12, if missing; without
# an argument (or with "test") also what the tests, benchmarks and fuzzers
# need; "web" is what the browser page's build and a local server need.
#   setup-debian.sh [play|test|web]
set -eu
play="build-essential cmake pkg-config
  libsdl2-dev libcli11-dev libpng-dev libgif-dev libdeflate-dev zlib1g-dev"
test="git libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool imagemagick x11-apps sox python3
  desktop-file-utils groff-base file lintian"
web="build-essential cmake libpng-dev emscripten python3"
case "${1:-test}" in
  play) packages=$play ;;
  test) packages="$play $test" ;;
  web) packages=$web ;;
  *) echo "usage: $0 [play|test|web]" >&2; exit 2 ;;
esac
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
echo "Installing:$missing"
$sudo apt-get update -qq
# shellcheck disable=SC2086
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
