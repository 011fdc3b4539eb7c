# The page as an HTML5 zip, as game sites take a game: every file of the
# site with index.html at the zip's root, playing from any static host and
# inside a page of another origin's (an iframe).
# Without zip the page still builds; only the zip's target says what it lacks.
find_program(PADDLE13_ZIP zip)
set(web_zip ${CMAKE_BINARY_DIR}/paddle13-web.zip)
if(NOT PADDLE13_ZIP)
  add_custom_target(paddle13-web-zip
    COMMAND ${CMAKE_COMMAND} -E echo "paddle13-web-zip needs zip (Debian: zip)"
    COMMAND ${CMAKE_COMMAND} -E false)
  return()
endif()
add_custom_target(paddle13-web-zip
  COMMAND ${CMAKE_COMMAND} -E rm -f ${web_zip}
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/site ${PADDLE13_ZIP} -q -9 -X -r ${web_zip} .
  BYPRODUCTS ${web_zip}
  COMMENT "Packing paddle13-web.zip"
  VERBATIM)
add_dependencies(paddle13-web-zip paddle13-web-worker paddle13-web-page)
