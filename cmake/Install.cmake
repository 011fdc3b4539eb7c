# Where `cmake --install` and the Debian package put the game: the programs in
# bin, the desktop entry and its icons where menus look, the manual pages
# compressed as Debian keeps them, the licence beside them. Only the three
# programs are installed; the tests, benchmarks, fuzzers and build-time tools
# are not.
include(GNUInstallDirs)

foreach(program paddle13 paddle13-picture paddle13-headless)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()

install(FILES ${PROJECT_SOURCE_DIR}/dist/paddle13.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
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

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/NOTICE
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
set(CPACK_STRIP_FILES OFF)  # strip would cut off the picture behind paddle13
include(CPack)
