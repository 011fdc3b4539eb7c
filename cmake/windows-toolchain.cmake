# A build for 64-bit Windows with Debian's MinGW-w64 (the POSIX threads
# variant, which std::thread needs), against the libraries that
# scripts/windows-deps.sh builds into .cache/windows/prefix.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(PADDLE13_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PADDLE13_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PADDLE13_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${PADDLE13_MINGW}-windres)
set(CMAKE_STRIP ${PADDLE13_MINGW}-strip CACHE FILEPATH "")

if(NOT PADDLE13_WINDOWS_PREFIX)
  get_filename_component(PADDLE13_WINDOWS_PREFIX ${CMAKE_CURRENT_LIST_DIR}/../.cache/windows/prefix ABSOLUTE)
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${PADDLE13_MINGW} ${PADDLE13_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config looks only at the Windows libraries, never at the build
# machine's own (which would bring, say, its ISA-L).
set(ENV{PKG_CONFIG_LIBDIR} ${PADDLE13_WINDOWS_PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
# The C and C++ run-times inside each executable, so that SDL2.dll is the
# only library shipped beside them; of the run-times' code only what is
# called, so that the zip stays small.
set(CMAKE_C_FLAGS_INIT "-ffunction-sections")
set(CMAKE_CXX_FLAGS_INIT "-ffunction-sections")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -static -Wl,--gc-sections")
