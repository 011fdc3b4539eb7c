# The service worker for the site as built: the list of the files it keeps
# for play, those it keeps once they are used, and a version that is a digest
# of them all, so that every build that changes a file is a new cache; then
# made smaller (cmake -P, with SITE and WORKER, the worker's source, and FILE,
# NODE, SHRINKER and TERSER as shrink_js.cmake takes them).
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${SITE} ${SITE}/*)
# The icons are for installing, which is done online; play needs none of them.
# The page itself is kept as "./" (sw.js).
list(REMOVE_ITEM files sw.js index.html)
list(FILTER files EXCLUDE REGEX "^icons/")
# A file the page downloads deflated is kept only so.
foreach(name IN LISTS files)
  if(name MATCHES "\\.deflate$")
    string(REGEX REPLACE "\\.deflate$" "" plain "${name}")
    list(REMOVE_ITEM files "${plain}")
  endif()
endforeach()
list(SORT files)
# The replay build is kept when a replay first loads it, not on every
# player's first visit.
set(digests "")
set(quoted "")
set(later "")
foreach(name IN LISTS files)
  file(MD5 ${SITE}/${name} digest)
  string(APPEND digests "${name} ${digest}\n")
  if(name MATCHES "^paddle13-replay\\.")
    list(APPEND later "\"${name}\"")
  else()
    list(APPEND quoted "\"${name}\"")
  endif()
endforeach()
string(MD5 version "${digests}")
string(SUBSTRING ${version} 0 12 version)
list(JOIN quoted ", " quoted)
list(JOIN later ", " later)
file(READ ${WORKER} text)
string(REPLACE "@VERSION@" "${version}" text "${text}")
string(REPLACE "@FILES@" "${quoted}" text "${text}")
string(REPLACE "@LATER@" "${later}" text "${text}")
file(WRITE ${SITE}/sw.js "${text}")
include(${CMAKE_CURRENT_LIST_DIR}/shrink_js.cmake)
