# The page's script files as the one script the page loads: in order, inside
# one strict function so that nothing but Module reaches the window, then made
# smaller (cmake -P, with OUT and SOURCES, and FILE, NODE, SHRINKER and
# TERSER as shrink_js.cmake takes them).
set(text "\"use strict\";(() => {\n")
foreach(source IN LISTS SOURCES)
  file(READ ${source} part)
  string(APPEND text "${part}")
endforeach()
string(APPEND text "})();\n")
file(WRITE ${OUT} "${text}")
include(${CMAKE_CURRENT_LIST_DIR}/shrink_js.cmake)
