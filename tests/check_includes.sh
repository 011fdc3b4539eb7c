#!/bin/sh
# The program's folders talk to the machine only through platform/: no SDL,
# no operating-system header may appear in them, nor the platform's headers
# for hosts (boot, run, observers, key posting, the clock) or its private
# ones. SDL belongs to the window host, its tests and the benchmarks' bare
# SDL program alone. Every project header is named from the repository root.
# No source asks which system it is built for: what differs lives in files
# named NAME_posix.cpp and NAME_windows.cpp, of which the build takes one,
# and only a _windows file includes windows.h.
set -eu
root=${1:-$(dirname "$0")/..}
cd "$root"
bad=$(grep -rnE '#include[[:space:]]*[<"](SDL|unistd|fcntl|sys/|windows|pthread|signal|dirent|dos\.h|conio)' \
  game graphics picture services 2>/dev/null || true)
hosts=$(grep -rnE '#include[[:space:]]*"platform/(host|clock|board|([a-z_]+/)?[a-z_]+_internal)\.h"' game graphics picture services 2>/dev/null || true)
sdl=$(grep -rlE '#include[[:space:]]*[<"]SDL' --include='*.h' --include='*.cpp' . 2>/dev/null | grep -v -e '^\./host/sdl/' -e '^\./tests/host/sdl/' -e '^\./bench/full_present\.cpp' | grep -v -e '^\./build' -e '^\./\.cache' || true)
# A host sees the machine through platform/host.h alone, and the program
# through its one probe (host/program).
inside=$(grep -rnE '#include[[:space:]]*"platform/(chips/|firmware/|memory\.h)' host 2>/dev/null || true)
game=$(grep -rnE '#include[[:space:]]*"game/' host 2>/dev/null | grep -v '^host/program/' || true)
bare=$(grep -rnE '#include[[:space:]]*"[^/"]+"' --include='*.h' --include='*.cpp' \
  game graphics picture services platform host formats tools tests bench fuzz 2>/dev/null || true)
systems=$(grep -rnE '_WIN32|__MINGW|__linux__|__APPLE__|__unix__' --include='*.h' --include='*.cpp' \
  game graphics picture services platform host formats tools tests bench fuzz 2>/dev/null || true)
windows=$(grep -rlE '#include[[:space:]]*[<"]windows\.h' --include='*.h' --include='*.cpp' \
  game graphics picture services platform host formats tools tests bench fuzz 2>/dev/null | grep -v '_windows\.cpp$' || true)
if [ -n "$bad$hosts$sdl$inside$game$bare$systems$windows" ]; then
  echo "Headers that do not belong:"
  [ -n "$bad" ] && echo "$bad"
  [ -n "$hosts" ] && echo "For hosts or the platform only: $hosts"
  [ -n "$sdl" ] && echo "SDL outside host/sdl: $sdl"
  [ -n "$inside" ] && echo "A host reaching past platform/host.h: $inside"
  [ -n "$game" ] && echo "A host reading the game past its probe: $game"
  [ -n "$bare" ] && echo "Not named from the repository root: $bare"
  [ -n "$systems" ] && echo "Asks which system it is built for: $systems"
  [ -n "$windows" ] && echo "windows.h outside a _windows.cpp file: $windows"
  exit 1
fi
echo "program folders include only the platform and the standard library"
