# The layers, as the build links them, checked in the sources: no file
# includes a folder above its own layer.
#   cmake -DROOT=<source tree> -P layers.cmake
#
#   scene/              nothing above it
#   platform/*.h, .cpp  the seam: scene/ only
#   game/               the seam and scene/, never platform/i18n.h: the game's
#                       own texts are the same in every language
#   platform/file/      a recording's file on disk: nothing of the game's
#   replay/             game/, the seam, scene/, platform/file/: no platform folder
#   platform/headless/, platform/sdl/, platform/web/: replay/ and below,
#                       never one another; the desktop library never game/
#                       (its main.cpp, at the top, puts the two together)
cmake_minimum_required(VERSION 3.20)

set(platforms "platform/headless/|platform/sdl/|platform/web/")
# folder, files, what they may not include (a regular expression)
set(rules
  "scene|scene/*|game/|platform/|replay/"
  "seam|platform/*|game/|replay/|platform/file/|${platforms}"
  "game|game/*|replay/|platform/file/|platform/i18n[.]h|platform/catalogue[.]h|${platforms}"
  "file|platform/file/*|scene/|game/|replay/|platform/[^/]+[.]h|${platforms}"
  "replay|replay/*|${platforms}"
  "headless|platform/headless/*|platform/sdl/|platform/web/"
  "sdl|platform/sdl/*|game/|platform/headless/|platform/web/"
  "web|platform/web/*|platform/sdl/|platform/headless/")

set(faults 0)
foreach(rule IN LISTS rules)
  string(REPLACE "|" ";" parts "${rule}")
  list(POP_FRONT parts layer glob)
  list(JOIN parts "|" forbidden)
  file(GLOB files RELATIVE ${ROOT} ${ROOT}/${glob}.h ${ROOT}/${glob}.cpp)
  foreach(file IN LISTS files)
    file(STRINGS ${ROOT}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*" "\\1" included "${line}")
      if(included MATCHES "^(${forbidden})")
        message(SEND_ERROR "${file} (${layer}) includes ${included}, from a layer above it")
        math(EXPR faults "${faults} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()
if(faults EQUAL 0)
  message(STATUS "layers: every include points down")
endif()
