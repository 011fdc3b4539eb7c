# The page's script files as the one script the page loads: in order, inside
# one strict function so that nothing but Module reaches the window, and with
# emscripten's own minifier when it can run (cmake -P, with OUT, WORK, SOURCES and
# optionally NODE and MINIFIER defined).
set(text "\"use strict\";(() => {\n")
foreach(source IN LISTS SOURCES)
  file(READ ${source} part)
  string(APPEND text "${part}")
endforeach()
string(APPEND text "})();\n")
set(full ${WORK}/page.full.js)
file(WRITE ${full} "${text}")
if(NODE AND MINIFIER)
  execute_process(COMMAND ${NODE} ${MINIFIER} ${full} minifyWhitespace
                  OUTPUT_FILE ${WORK}/page.min.js RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "minifying ${OUT} failed")
  endif()
  file(RENAME ${WORK}/page.min.js ${OUT})
else()
  file(COPY_FILE ${full} ${OUT})
endif()
