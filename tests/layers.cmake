# The layers, as the build links them, checked in the sources: every
# include of every source file, subfolders and main.cpp too.
#   cmake -DROOT=<source tree> -P layers.cmake
#
#   scene/              nothing above it
#   platform/*.h, .cpp  the seam: scene/ only
#   game/               the seam and scene/, never platform/i18n.h (nor the
#                       catalogue): the game's own texts are the same in every
#                       language
#   replay/             the format: game/, the seam, scene/; no platform folder
#   platform/file/      files on disk: replay/ and below
#   platform/link/      a replay as a link: replay/ and below
#   platform/headless/, platform/sdl/, platform/web/: replay/ and below,
#                       never one another; the desktop and the replay tool
#                       platform/file/ too (the page has no files); the
#                       desktop library never game/ (its main.cpp, at the
#                       top, puts the two together)
#   main.cpp            hands over: the game and the desktop
# An SDL or OS header (<SDL.h>, <unistd.h>, <sys/stat.h>, <windows.h>, ...)
# is included only under platform/, bench/, tests/ and fuzz/.
#
# Before the tree, the check is run on planted includes, good and bad: a
# check that lets a bad one through fails here.
cmake_minimum_required(VERSION 3.20)

set(platforms "platform/headless/|platform/sdl/|platform/web/")
# layer, the files (a regular expression on the path), what they may not include
set(rules
  "scene|^scene/|game/|platform/|replay/|server/"
  "seam|^platform/[^/]+$|game/|replay/|platform/[^/]+/|server/"
  "game|^game/|replay/|platform/[^/]+/|platform/i18n[.]h|platform/catalogue[.]h|server/"
  "replay|^replay/|platform/[^/]+/|server/"
  "file|^platform/file/|${platforms}|platform/link/|server/"
  "link|^platform/link/|${platforms}|platform/file/|server/"
  "headless|^platform/headless/|platform/sdl/|platform/web/|server/"
  "sdl|^platform/sdl/|game/|platform/headless/|platform/web/|server/"
  "web|^platform/web/|platform/sdl/|platform/headless/|platform/file/|platform/link/|server/"
  "server|^server/|platform/sdl/|platform/web/"
  "main|^main[.]cpp$|replay/|platform/file/|platform/headless/|platform/web/|server/")
# Where an SDL or OS header may be included: the platforms, and the score
# server, a Linux program of its own that listens on its own socket.
set(os_allowed "^(platform|bench|tests|fuzz|server)/")
set(os_headers
  "^(SDL[^/]*|SDL2/.*|sys/.*|unistd|fcntl|io|direct|dirent|dlfcn|getopt|poll|pthread|pwd|grp|spawn|termios|syslog|windows|winsock2?|ws2tcpip|shlobj|shellapi|objbase|X11/.*|wayland-.*|linux/.*|emscripten|emscripten/.*)[.]h$")

# The faults of one file's include lines, appended to the list named out.
function(check file lines out)
  set(seen "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\"")
      set(included "${CMAKE_MATCH_1}")
      foreach(rule IN LISTS rules)
        string(REPLACE "|" ";" parts "${rule}")
        list(POP_FRONT parts layer files)
        list(JOIN parts "|" forbidden)
        if(file MATCHES "${files}" AND included MATCHES "^(${forbidden})")
          list(APPEND seen "${file} (${layer}) includes ${included}, from a layer above it")
        endif()
      endforeach()
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]*)>")
      set(included "${CMAKE_MATCH_1}")
      if(included MATCHES "${os_headers}" AND NOT file MATCHES "${os_allowed}")
        list(APPEND seen "${file} includes <${included}>, an SDL or OS header outside platform/")
      endif()
    endif()
  endforeach()
  set(${out} ${${out}} ${seen} PARENT_SCOPE)
endfunction()

# The planted includes: file, line, whether it is a fault.
set(planted
  "replay/script.cpp|#include <sys/stat.h>|1"
  "replay/script.cpp|  #  include <unistd.h>|1"
  "main.cpp|#include <SDL.h>|1"
  "game/deeper/inner.cpp|#include <SDL2/SDL_timer.h>|1"
  "game/deeper/inner.cpp|#include \"platform/sdl/window.h\"|1"
  "scene/x.h|#include <windows.h>|1"
  "replay/record.h|#include \"platform/file/recording_file.h\"|1"
  "platform/file/posix.cpp|#include \"platform/sdl/window.h\"|1"
  "platform/web/replays.cpp|#include \"platform/file/script_file.h\"|1"
  "main.cpp|#include \"replay/script.h\"|1"
  "game/form1.cpp|#include \"platform/i18n.h\"|1"
  "game/deeper/inner.h|#include \"platform/catalogue.h\"|1"
  "platform/sdl/window.cpp|#include <SDL.h>|0"
  "platform/web/x/y.cpp|#include <emscripten/html5.h>|0"
  "tests/x.cpp|#include <unistd.h>|0"
  "platform/file/script_file.h|#include \"replay/script.h\"|0"
  "replay/script.cpp|#include <string>|0"
  "replay/script.cpp|#include \"platform/i18n.h\"|0"
  "game/form1.cpp|#include \"platform/platform.h\"|0"
  "main.cpp|#include \"platform/sdl/window.h\"|0")
foreach(plant IN LISTS planted)
  string(REPLACE "|" ";" parts "${plant}")
  list(GET parts 0 file)
  list(GET parts 1 line)
  list(GET parts 2 fault)
  set(found "")
  check("${file}" "${line}" found)
  list(LENGTH found n)
  if(NOT n EQUAL fault)
    message(FATAL_ERROR "layers: the check is wrong on ${file}: '${line}' gives ${n} faults, not ${fault}")
  endif()
endforeach()

file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/*.h ${ROOT}/*.hpp ${ROOT}/*.c ${ROOT}/*.cpp)
set(faults "")
foreach(file IN LISTS sources)
  # Build folders and hidden ones (.git) hold no sources of ours.
  if(file MATCHES "^(build[^/]*|[.][^/]*)/")
    continue()
  endif()
  file(STRINGS ${ROOT}/${file} includes REGEX "^[ \t]*#[ \t]*include")
  check("${file}" "${includes}" faults)
endforeach()
foreach(fault IN LISTS faults)
  message(SEND_ERROR "${fault}")
endforeach()
list(LENGTH sources count)
if(NOT faults)
  message(STATUS "layers: in ${count} files every include points down, and SDL and OS headers stay under platform/")
endif()
