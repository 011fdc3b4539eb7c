#!/usr/bin/env bash
# Builds the libraries that the Windows build links, from Debian's own source
# packages, with Debian's MinGW-w64: SDL2 (as SDL2.dll and SDL2main), zlib,
# libpng, giflib and libdeflate (static), and gives CMake CLI11's and
# Boost.Context's headers from Debian's packages. Everything lands under
# .cache/windows (prefix/ for the libraries), and a library already built
# there is kept: a second run only checks.
#   scripts/windows-deps.sh        (after scripts/setup-debian.sh windows)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${PADDLE13_WINDOWS_CACHE:-$root/.cache/windows}
prefix=$cache/prefix
host=x86_64-w64-mingw32
cc=$host-gcc-posix
jobs=${JOBS:-2}
mkdir -p "$cache/src" "$cache/apt/lists/partial" "$prefix/include" "$prefix/lib/pkgconfig" "$prefix/bin"

# apt-get source needs deb-src lines: the same archives, suites and keys as
# the machine's own deb lines (one-line or deb822 sources), in a private
# apt state, so the machine's own lists stay as they are.
sources_list=$cache/apt/sources.list
python3 - "$sources_list" <<'PY'
import glob, sys
lines = []
def add(uris, suites, components, signed_by):
    option = f"[signed-by={signed_by}] " if signed_by else ""
    for uri in uris:
        for suite in suites:
            lines.append(f"deb-src {option}{uri} {suite} {' '.join(components)}".rstrip())
for path in ["/etc/apt/sources.list"] + sorted(glob.glob("/etc/apt/sources.list.d/*.list")):
    try:
        text = open(path).read()
    except OSError:
        continue
    for line in text.splitlines():
        words = line.split("#", 1)[0].split()
        if not words or words[0] != "deb":
            continue
        words = words[1:]
        signed_by = ""
        if words and words[0].startswith("["):
            options = []
            while words:
                options.append(words.pop(0))
                if options[-1].endswith("]"):
                    break
            for option in " ".join(options).strip("[]").split():
                if option.startswith("signed-by="):
                    signed_by = option.split("=", 1)[1]
        if len(words) >= 2:
            add([words[0]], [words[1]], words[2:], signed_by)
for path in sorted(glob.glob("/etc/apt/sources.list.d/*.sources")):
    for stanza in open(path).read().split("\n\n"):
        fields = {}
        for line in stanza.splitlines():
            if line.startswith("#") or ":" not in line or line[0].isspace():
                continue
            key, value = line.split(":", 1)
            fields[key.strip().lower()] = value.split()
        if "deb" not in fields.get("types", []) or fields.get("enabled", ["yes"])[0] == "no":
            continue
        signed = fields.get("signed-by", [""])
        add(fields.get("uris", []), fields.get("suites", []), fields.get("components", []),
            signed[0] if signed and signed[0].startswith("/") else "")
# Debian's sources only: another archive (a vendor's) has none of these packages.
lines = [l for l in lines if "debian" in l]
if not lines:
    sys.exit("no Debian deb line in the machine's apt sources to take the deb-src lines from")
open(sys.argv[1], "w").write("\n".join(lines) + "\n")
PY
apt_options=(-o "Dir::Etc::SourceList=$sources_list" -o "Dir::Etc::SourceParts=-"
             -o "Dir::State::Lists=$cache/apt/lists" -o "Dir::Cache=$cache/apt" -o "APT::Sandbox::User=root")

# The newest source of a package under the name it unpacks to (NAME-VERSION),
# fetched when there is none yet.
updated=
fetch() {
  local package=$1
  local found
  found=$(find "$cache/src" -maxdepth 1 -type d -name "$2-*" | sort | tail -n1)
  if [ -z "$found" ]; then
    if [ -z "$updated" ]; then
      apt-get "${apt_options[@]}" -q update >&2
      updated=yes
    fi
    (cd "$cache/src" && apt-get "${apt_options[@]}" -q source "$package" >&2)
    found=$(find "$cache/src" -maxdepth 1 -type d -name "$2-*" | sort | tail -n1)
  fi
  echo "$found"
}

built() { [ -e "$prefix/.built-$1" ]; }
mark() { touch "$prefix/.built-$1"; }

toolchain=$root/cmake/windows-toolchain.cmake
cmake_cross=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DPADDLE13_WINDOWS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release
             -DCMAKE_INSTALL_PREFIX="$prefix")

if ! built zlib; then
  src=$(fetch zlib zlib)
  rm -rf "$cache/build/zlib" && mkdir -p "$cache/build/zlib"
  for file in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees \
              trees uncompr zutil; do
    "$cc" -O2 -c "$src/$file.c" -I"$src" -o "$cache/build/zlib/$file.o"
  done
  $host-ar rcs "$prefix/lib/libz.a" "$cache/build/zlib"/*.o
  cp "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
  mark zlib
fi

if ! built libpng; then
  src=$(fetch libpng1.6 libpng1.6)
  rm -rf "$cache/build/libpng"
  cmake -S "$src" -B "$cache/build/libpng" "${cmake_cross[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
        -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON -DZLIB_ROOT="$prefix" >/dev/null
  cmake --build "$cache/build/libpng" -j"$jobs"
  cmake --install "$cache/build/libpng" >/dev/null
  mark libpng
fi

if ! built giflib; then
  src=$(fetch giflib giflib)
  rm -rf "$cache/build/giflib" && mkdir -p "$cache/build/giflib"
  for file in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray quantize; do
    "$cc" -O2 -c "$src/$file.c" -I"$src" -o "$cache/build/giflib/$file.o"
  done
  $host-ar rcs "$prefix/lib/libgif.a" "$cache/build/giflib"/*.o
  cp "$src/gif_lib.h" "$prefix/include/"
  mark giflib
fi

if ! built libdeflate; then
  src=$(fetch libdeflate libdeflate)
  rm -rf "$cache/build/libdeflate" && mkdir -p "$cache/build/libdeflate"
  for file in "$src"/lib/*.c "$src"/lib/x86/*.c; do
    "$cc" -O2 -c "$file" -I"$src" -o "$cache/build/libdeflate/$(basename "$file" .c).o"
  done
  $host-ar rcs "$prefix/lib/libdeflate.a" "$cache/build/libdeflate"/*.o
  cp "$src/libdeflate.h" "$prefix/include/"
  version=$(sed -n 's/^#define LIBDEFLATE_VERSION_STRING[[:space:]]*"\(.*\)"/\1/p' "$src/libdeflate.h")
  cat > "$prefix/lib/pkgconfig/libdeflate.pc" <<PC
prefix=$prefix
Name: libdeflate
Description: Fast implementation of DEFLATE, zlib, and gzip
Version: $version
Libs: -L\${prefix}/lib -ldeflate
Cflags: -I\${prefix}/include
PC
  mark libdeflate
fi

if ! built sdl2; then
  src=$(fetch libsdl2 libsdl2)
  rm -rf "$cache/build/sdl2"
  cmake -S "$src" -B "$cache/build/sdl2" "${cmake_cross[@]}" -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF \
        -DSDL_TESTS=OFF >/dev/null
  cmake --build "$cache/build/sdl2" -j"$jobs"
  cmake --install "$cache/build/sdl2" >/dev/null
  mark sdl2
fi

# The licences of what the Windows programs carry inside them or beside
# them, as Debian states them, for the Windows zip.
licences=$prefix/share/licences
mkdir -p "$licences"
for package in libsdl2:SDL2 zlib:zlib libpng1.6:libpng giflib:giflib libdeflate:libdeflate; do
  src=$(find "$cache/src" -maxdepth 1 -type d -name "${package%%:*}-*" | sort | tail -n1)
  cp "$src/debian/copyright" "$licences/${package#*:}.txt"
done
# The C and C++ run-times that MinGW-w64 links in statically.
cp /usr/share/doc/mingw-w64-common/copyright "$licences/mingw-w64-runtime.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$licences/gcc-runtime.txt"

# Header-only from Debian's packages: CLI11 and Boost (Boost.Context's
# fibers on Windows Fibers need none of its compiled library).
for headers in CLI boost; do
  [ -d "/usr/include/$headers" ] || { echo "no /usr/include/$headers: run scripts/setup-debian.sh windows" >&2; exit 1; }
  ln -sfn "/usr/include/$headers" "$prefix/include/$headers"
done
boost_version=$(sed -n 's/^#define BOOST_LIB_VERSION "\(.*\)"/\1/p' /usr/include/boost/version.hpp | tr _ .)
mkdir -p "$prefix/lib/cmake/CLI11" "$prefix/lib/cmake/Boost"
cat > "$prefix/lib/cmake/CLI11/CLI11Config.cmake" <<'CM'
if(NOT TARGET CLI11::CLI11)
  add_library(CLI11::CLI11 INTERFACE IMPORTED)
  set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${CMAKE_CURRENT_LIST_DIR}/../../../include")
endif()
CM
cat > "$prefix/lib/cmake/Boost/BoostConfig.cmake" <<'CM'
if(NOT TARGET Boost::context)
  add_library(Boost::context INTERFACE IMPORTED)
  set_target_properties(Boost::context PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${CMAKE_CURRENT_LIST_DIR}/../../../include")
endif()
set(Boost_FOUND TRUE)
set(Boost_context_FOUND TRUE)
CM
cat > "$prefix/lib/cmake/Boost/BoostConfigVersion.cmake" <<CM
set(PACKAGE_VERSION $boost_version)
if(PACKAGE_FIND_VERSION VERSION_GREATER PACKAGE_VERSION)
  set(PACKAGE_VERSION_COMPATIBLE FALSE)
else()
  set(PACKAGE_VERSION_COMPATIBLE TRUE)
endif()
CM
echo "Windows libraries ready in $prefix"
