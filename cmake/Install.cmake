# Where `cmake --install` and the Debian package put the game: the programs in
# games, as Debian keeps its games; the desktop entry and its icons where
# menus look; the manual pages compressed as Debian keeps them, in section 6
# with the programs; the copyright file (which holds the licences), the
# notice and the changelog beside them. Only the three programs are
# installed; the tests, benchmarks, fuzzers and build-time tools are not.
include(GNUInstallDirs)
set(PADDLE13_INSTALL_GAMESDIR games)

# The installed programs are stripped copies: the debug information stays in
# the build tree, and a program that carries the picture gets it appended
# again behind its stripped image, since strip drops whatever lies past it.
find_program(PADDLE13_STRIP NAMES ${CMAKE_STRIP} strip REQUIRED)
set(stripped_programs)
foreach(program paddle13 paddle13-picture paddle13-headless)
  if(NOT TARGET ${program})
    continue()
  endif()
  set(stripped ${CMAKE_BINARY_DIR}/stripped/${program}${CMAKE_EXECUTABLE_SUFFIX})
  set(append_picture)
  if(NOT program STREQUAL "paddle13-picture")
    set(append_picture COMMAND ${CMAKE_COMMAND} -DTARGET_FILE=${stripped} -DTAIL_FILE=${CMAKE_BINARY_DIR}/background.bmp
                       -P ${PADDLE13_APPEND_FILE_SCRIPT})
  endif()
  add_custom_command(OUTPUT ${stripped}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/stripped
    COMMAND ${PADDLE13_STRIP} --strip-all --remove-section=.comment -o ${stripped} $<TARGET_FILE:${program}>
    ${append_picture}
    DEPENDS ${program} ${CMAKE_BINARY_DIR}/background.bmp
    COMMENT "Stripping ${program} for installing"
    VERBATIM)
  list(APPEND stripped_programs ${stripped})
  install(PROGRAMS ${stripped} DESTINATION ${PADDLE13_INSTALL_GAMESDIR})
endforeach()
add_custom_target(stripped_programs ALL DEPENDS ${stripped_programs})
set(PADDLE13_STRIPPED_PROGRAMS ${stripped_programs})
add_dependencies(stripped_programs background_picture)

# The desktop entry and the AppStream metainfo that software centres list
# the game by, both under the game's reverse-DNS id.
set(PADDLE13_APP_ID org.example.p13.paddle13)
install(FILES ${PROJECT_SOURCE_DIR}/dist/${PADDLE13_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/dist/${PADDLE13_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${PADDLE13_ICON_SIZES})
  install(FILES ${CMAKE_BINARY_DIR}/icons/paddle13-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME paddle13.png)
endforeach()

find_program(PADDLE13_GZIP gzip REQUIRED)
file(GLOB manual_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/*.[1-9])
set(compressed_pages)
foreach(page ${manual_pages})
  get_filename_component(name ${page} NAME)
  string(REGEX REPLACE ".*\\.([1-9])$" "\\1" section ${name})
  if(name STREQUAL "paddle13.6" AND NOT TARGET paddle13)
    continue()
  endif()
  set(compressed ${CMAKE_BINARY_DIR}/man/${name}.gz)
  # -n keeps the name and time out of the file, so every build gives the same bytes.
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${PADDLE13_GZIP} -9nc ${page} > ${compressed}
    DEPENDS ${page}
    COMMENT "Compressing ${name}")
  list(APPEND compressed_pages ${compressed})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(manual_pages ALL DEPENDS ${compressed_pages})

# The changelog compressed as Debian keeps it; -n keeps the bytes the same
# from build to build.
set(compressed_changelog ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_command(OUTPUT ${compressed_changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
  COMMAND ${PADDLE13_GZIP} -9nc ${PROJECT_SOURCE_DIR}/dist/changelog > ${compressed_changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/dist/changelog
  COMMENT "Compressing the changelog")
add_custom_target(changelog ALL DEPENDS ${compressed_changelog})
install(FILES ${PROJECT_SOURCE_DIR}/NOTICE ${PROJECT_SOURCE_DIR}/dist/copyright
              ${compressed_changelog}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/paddle13)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME paddle13)
set(CPACK_PACKAGE_VENDOR "The Paddle13 team")
set(CPACK_PACKAGE_CONTACT "The Paddle13 team <p13team@p13.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "paddle-and-ball arcade game, a DOS program on a small virtual PC")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "A ball bounces off the walls of a picture, a lake at night under an aurora;\n"
    "the paddle along the bottom keeps it in play. Each return scores a point,\n"
    "a miss sets the score back to zero, and the best score stands beside it.\n"
    "The game is written as the DOS program it is, with VGA mode 13h, a 100 Hz\n"
    "timer tick and speaker tones, and runs on a small virtual PC in an SDL2\n"
    "window. paddle13-headless plays it from a key script and records it;\n"
    "paddle13-picture puts a picture of your own behind it.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps finds the libraries the programs link and writes Depends.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Already stripped, and a strip here would cut off the picture behind them.
set(CPACK_STRIP_FILES OFF)
# As Debian compresses its own packages.
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
