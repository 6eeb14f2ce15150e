# Run by `cpack -G DEB` on the staged files before it packs them, to lay them
# out as Debian's own games are: the programs in /usr/games (on Debian's
# PATH, and man finds the pages beside it), without the compiler's .comment
# notes, and every folder 0755, every program 0755 and every other file 0644,
# whatever the umask of whoever builds the package.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
file(MAKE_DIRECTORY ${root}/games)
foreach(program IN LISTS CPACK_PUKONBO_PROGRAMS)
  set(from ${root}/${CPACK_PUKONBO_BINDIR}/${program})
  if(NOT EXISTS ${from})
    message(FATAL_ERROR "${program} is not in the staged ${CPACK_PUKONBO_BINDIR}/")
  endif()
  execute_process(COMMAND ${CPACK_PUKONBO_OBJCOPY} --remove-section=.comment ${from} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "objcopy could not remove .comment from ${program}")
  endif()
  file(RENAME ${from} ${root}/games/${program})
endforeach()
file(GLOB left ${root}/${CPACK_PUKONBO_BINDIR}/*)
if(NOT left)
  file(REMOVE_RECURSE ${root}/${CPACK_PUKONBO_BINDIR})
endif()

set(rwxr_xr_x OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(GLOB_RECURSE folders LIST_DIRECTORIES true ${root}/*)
file(GLOB_RECURSE files LIST_DIRECTORIES false ${root}/*)
list(REMOVE_ITEM folders ${files})
file(CHMOD ${root} ${folders} PERMISSIONS ${rwxr_xr_x})
file(CHMOD ${files} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(GLOB programs ${root}/games/*)
file(CHMOD ${programs} PERMISSIONS ${rwxr_xr_x})
