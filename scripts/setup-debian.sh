#!/bin/sh
# Installs what building and playing need on Debian 12, if missing; without
# an argument (or with "test") also what the tests, benchmarks and fuzzers
# need, the browser test's packages from the npm registry included (into
# .cache/web-test, from tests/host/web/package-lock.json); "web" is what the
# browser page's build and a local server need; "bench" is "test" and what
# scripts/bench.sh compares against (DOSBox, and nasm for its DOS program);
# "windows" is what the Windows build (scripts/windows-deps.sh, the windows
# preset, its zip) and its test under Wine beside the Linux build need.
#   setup-debian.sh [play|test|web|bench|windows]
set -eu
play="build-essential cmake pkg-config
  libsdl2-dev libcli11-dev libpng-dev libgif-dev libdeflate-dev zlib1g-dev libboost-context-dev"
test="git libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool imagemagick x11-apps sox python3
  desktop-file-utils groff-base file lintian appstream xdg-user-dirs zip unzip
  emscripten zopfli node-terser chromium"
web="build-essential cmake libpng-dev libdeflate-dev emscripten zopfli node-terser python3 zip"
bench="dosbox nasm"
# MinGW-w64's POSIX-threads compilers; dpkg-dev unpacks the libraries'
# source packages; Boost's and CLI11's headers serve both builds.
windows="g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 dpkg-dev
  wine wine64 xvfb xauth xdotool zip unzip python3"
# ISA-L's fast CRC-32 for the traces is built by Debian only where it has
# assembly for the CPU; elsewhere the build falls back to libdeflate's.
case "$(dpkg --print-architecture)" in
  amd64 | arm64) play="$play libisal-dev" ;;
esac
mode=${1:-test}
case "$mode" in
  play) packages=$play ;;
  test) packages="$play $test" ;;
  web) packages=$web ;;
  bench) packages="$play $test $bench"; mode=test ;;
  windows) packages="$play $windows" ;;
  *) echo "usage: $0 [play|test|web|bench|windows]" >&2; exit 2 ;;
esac
# Debian's npm only where no npm is found: one that came with another Node.js
# would conflict with it.
if [ "$mode" = test ] && ! command -v npm >/dev/null; then packages="$packages npm"; fi
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  echo "Installing:$missing"
  $sudo apt-get update -qq
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
fi
[ "$mode" = test ] || exit 0

# The browser test's driver from the npm registry, as the lock file names it,
# where the test looks for it; the test itself installs nothing.
checkout=$(cd "$(dirname "$0")/.." && pwd)
modules=$checkout/.cache/web-test
lock=$checkout/tests/host/web/package-lock.json
cmp -s "$lock" "$modules/node_modules/.paddle13-lock" && exit 0
echo "Installing the browser test's npm packages into $modules"
mkdir -p "$modules"
cp "$checkout/tests/host/web/package.json" "$lock" "$modules/"
(cd "$modules" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
cp "$lock" "$modules/node_modules/.paddle13-lock"
