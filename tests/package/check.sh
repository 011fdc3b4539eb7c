#!/usr/bin/env bash
# Builds the Debian package from a built tree, unpacks it into a scratch root
# and runs what it installed from there: the programs, the desktop entry, the
# icons and the manual pages, and nothing of the tests.
#   check.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package: $*" >&2; exit 1; }

cpack -G DEB -B "$work/out" --config "$build/CPackConfig.cmake" > "$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/out/paddle13_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single paddle13_*.deb in $work/out"
deb=${debs[0]}
root=$work/root
dpkg-deb -x "$deb" "$root"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2-2.0-0 libpng16-16 libgif7 libc6; do
  grep -q "\b$lib\b" <<< "$depends" || fail "Depends lacks $lib: $depends"
done

# Only the game and its two tools are programs of the package.
programs=$(cd "$root" && find . -type f -perm -u+x | sort | tr '\n' ' ')
[ "$programs" = "./usr/games/paddle13 ./usr/games/paddle13-headless ./usr/games/paddle13-picture " ] ||
  fail "unexpected programs: $programs"
bin=$root/usr/games

# A sanitizer's build carries its instrumentation and is never shipped: only
# a plain build's package is judged by its size and by lintian.
shipped=true
grep -q -- "-fsanitize" "$build/CMakeCache.txt" && shipped=false

# Small enough to fetch anywhere: the programs are stripped, the debug
# information stays in the build tree.
size=$(wc -c < "$deb")
dpkg-deb --info "$deb" > /dev/null
ar t "$deb" | grep -qx 'data.tar.xz' || fail "the package's data is not xz-compressed: $(ar t "$deb" | tr '\n' ' ')"
if $shipped; then
  [ "$size" -le 1048576 ] || fail "the package is $size bytes, over 1 MB"
fi
for program in "$bin"/*; do
  file "$program" | grep -q ", stripped" || fail "$program is not stripped: $(file "$program")"
done

# Debian's own checks find no error (warnings are reported, not fatal).
if ! $shipped; then
  echo "a sanitizer's build: the package's size and policy are not checked"
elif command -v lintian > /dev/null; then
  lintian --pedantic --fail-on error "$deb" > "$work/lintian" 2>&1 || { cat "$work/lintian" >&2; fail "lintian found errors"; }
  grep -E '^[WE]:' "$work/lintian" || true
  # Built as Debian builds its own: no hardening left out.
  ! grep -E 'hardening' "$work/lintian" || fail "lintian finds hardening left out"
else
  echo "no lintian: the package's policy is not checked"
fi

"$bin/paddle13-headless" --help > "$work/help" || fail "paddle13-headless --help failed"
grep -q -- "--keys" "$work/help" || fail "paddle13-headless --help names no --keys"
status=0
"$bin/paddle13-picture" > /dev/null 2> "$work/usage" || status=$?
[ "$status" -eq 2 ] && grep -qi usage "$work/usage" || fail "paddle13-picture without arguments: status $status"

# The installed game carries its picture: through the headless host it shows
# the same first frames as the installed headless player, not a blank screen.
mkdir "$work/empty"
: > "$work/bare"  # an executable with no picture behind it
"$bin/paddle13-headless" --until 900 --png 800:"$work/own.png"
"$bin/paddle13-headless" --until 900 --png 800:"$work/game.png" --self "$bin/paddle13"
"$bin/paddle13-headless" --until 900 --png 800:"$work/none.png" --self "$work/bare" --cwd "$work/empty"
cmp -s "$work/own.png" "$work/game.png" || fail "the installed paddle13 does not show the carried picture"
! cmp -s "$work/own.png" "$work/none.png" || fail "the picture is missing from the installed programs"

# paddle13 answers --help and --version without a display.
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
  timeout 20 "$bin/paddle13" --help > "$work/game-help" 2>&1 || fail "paddle13 --help failed: $(cat "$work/game-help")"
grep -q -- "--version" "$work/game-help" || fail "paddle13 --help does not name --version"
version=$(env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 timeout 20 "$bin/paddle13" --version) ||
  fail "paddle13 --version failed"
grep -q "$(dpkg-deb -f "$deb" Version)" <<< "$version" || fail "paddle13 --version says '$version'"

# And it plays from there: under a bare X server it keeps its window open until
# it is stopped.
if command -v xvfb-run > /dev/null; then
  status=0
  SDL_AUDIODRIVER=dummy timeout 3 xvfb-run -a "$bin/paddle13" > "$work/play.log" 2>&1 || status=$?
  [ "$status" -eq 124 ] || fail "the installed paddle13 stopped by itself (status $status): $(cat "$work/play.log")"
else
  echo "no xvfb-run: the installed paddle13 is not started"
fi

# Software centres find the game by its metainfo, named for the reverse-DNS
# id that the desktop entry bears too.
id=org.example.p13.paddle13
metainfo=$root/usr/share/metainfo/$id.metainfo.xml
desktop=$root/usr/share/applications/$id.desktop
[ -f "$metainfo" ] || fail "no metainfo $id.metainfo.xml"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo launches another desktop entry than $id.desktop"
if command -v appstreamcli > /dev/null; then
  appstreamcli validate --pedantic --no-net --explain "$metainfo" > "$work/appstream" 2>&1 ||
    { cat "$work/appstream" >&2; fail "the metainfo does not validate"; }
  ! grep -qE '^[EWIP]:' "$work/appstream" || { cat "$work/appstream" >&2; fail "the metainfo has remarks"; }
else
  echo "no appstreamcli: the metainfo is not validated"
fi
desktop-file-validate "$desktop" || fail "the desktop entry does not validate"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$bin/$exec_name" ] || fail "the desktop entry starts '$exec_name', which the package does not hold"
icon=$(sed -n 's/^Icon=//p' "$desktop")
for size in 16 24 32 48 64 128 256; do
  png=$root/usr/share/icons/hicolor/${size}x$size/apps/$icon.png
  [ -f "$png" ] || fail "no $size x $size icon $icon"
  # The PNG header's width and height, big-endian at bytes 16 and 20.
  [ "$(od -An --endian=big -tu4 -j16 -N8 "$png" | tr -s ' ')" = " $size $size" ] ||
    fail "icon $png is not $size x $size"
done

for page in man6/paddle13-headless.6 man6/paddle13-picture.6 man6/paddle13.6; do
  gz=$root/usr/share/man/$page.gz
  [ -f "$gz" ] || fail "no manual page $page"
  warnings=$(zcat "$gz" | groff -man -Tutf8 -ww -z 2>&1)
  [ -z "$warnings" ] || fail "$page: $warnings"
done
for doc in copyright changelog.gz NOTICE; do
  [ -f "$root/usr/share/doc/paddle13/$doc" ] || fail "no /usr/share/doc/paddle13/$doc"
done

echo "package $(basename "$deb") checked: $(wc -c < "$deb") bytes; Depends: $depends"
