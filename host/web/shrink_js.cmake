# A script of the site made smaller in place by shrink_js.cjs, or left as it
# is, saying so, where node, acorn or emscripten's terser is missing: it works
# the same, only its download is larger (cmake -P, with FILE, NODE, SHRINKER
# and TERSER defined, and WHOLE as "whole" for the module's script).
set(failed 1)
if(NODE AND EXISTS "${TERSER}")
  execute_process(COMMAND ${NODE} ${SHRINKER} ${TERSER} ${FILE} ${FILE}.small ${WHOLE}
                  ERROR_QUIET RESULT_VARIABLE failed)
endif()
if(failed)
  message(WARNING "${FILE}: not made smaller (node, acorn on NODE_PATH or emscripten's terser missing)")
  file(REMOVE ${FILE}.small)
else()
  file(RENAME ${FILE}.small ${FILE})
endif()
