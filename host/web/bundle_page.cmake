# The page's script files as the one script the page loads: in order, inside
# one strict function so that nothing but Module reaches the window, and with
# emscripten's own minifier when it can run (cmake -P, with OUT, WORK, SOURCES
# and optionally NODE and MINIFIER defined; the minifier needs acorn on
# NODE_PATH). Unminified, the page works the same, only its download is larger.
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
                  OUTPUT_FILE ${WORK}/page.min.js ERROR_QUIET RESULT_VARIABLE failed)
endif()
if(NODE AND MINIFIER AND NOT failed)
  file(RENAME ${WORK}/page.min.js ${OUT})
else()
  message(WARNING "${OUT}: not minified (emscripten's acorn-optimizer.js could not run)")
  file(COPY_FILE ${full} ${OUT})
endif()
