# The service worker for the site as built: the list of the files it keeps
# for play and a version that is a digest of them, so that every build that changes a
# file is a new cache (cmake -P, with SITE and WORKER, the worker's source).
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${SITE} ${SITE}/*)
# The icons are for installing, which is done online; play needs none of them.
list(REMOVE_ITEM files sw.js)
list(FILTER files EXCLUDE REGEX "^icons/")
list(SORT files)
set(digests "")
set(quoted "")
foreach(name IN LISTS files)
  file(MD5 ${SITE}/${name} digest)
  string(APPEND digests "${name} ${digest}\n")
  list(APPEND quoted "\"${name}\"")
endforeach()
string(MD5 version "${digests}")
string(SUBSTRING ${version} 0 12 version)
list(JOIN quoted ", " quoted)
file(READ ${WORKER} text)
string(REPLACE "@VERSION@" "${version}" text "${text}")
string(REPLACE "@FILES@" "${quoted}" text "${text}")
file(WRITE ${SITE}/sw.js "${text}")
