# Writes the service worker: sw.js.in with every file of the site and its
# SHA-256, and the build's key, a hash of them all and of sw.js.in itself, so
# that any change to the site makes a new sw.js and with it a new cache. Run
# by platform/web/CMakeLists.txt once every other file of the site is written
# (and by tests/web/offline_test.mjs on a changed copy of a site).
#   cmake -DSITE=site -DIN=sw.js.in -P sw.cmake
if(NOT IS_DIRECTORY "${SITE}" OR NOT EXISTS "${IN}")
  message(FATAL_ERROR "usage: cmake -DSITE=site -DIN=sw.js.in -P sw.cmake")
endif()
file(GLOB_RECURSE files RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM files sw.js)
list(SORT files)
file(SHA256 ${IN} all)
set(FILES "")
foreach(file IN LISTS files)
  file(SHA256 ${SITE}/${file} sum)
  string(APPEND all "\n${file} ${sum}")
  string(APPEND FILES "  \"${file}\": \"${sum}\",\n")
endforeach()
string(SHA256 BUILD "${all}")
string(SUBSTRING ${BUILD} 0 16 BUILD)
# Rewritten only when it changes.
configure_file(${IN} ${SITE}/sw.js @ONLY)
