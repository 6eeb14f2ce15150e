# Our words in other languages, from po/ (gettext's tools, Debian's gettext):
#   pukonbo_catalogue_table(OUTPUT.cpp LANGUAGES...)  the programs' table
#   pukonbo_page_catalogue(OUTPUT.json LANGUAGE)      one language for the page
#   the target `pot`: po/pukonbo.pot extracted again, and po/*.po merged with
#   it; the same for the manual pages' po/man/ (po4a)
find_program(MSGFMT msgfmt REQUIRED)
find_program(MSGATTRIB msgattrib REQUIRED)
find_program(MSGMERGE msgmerge REQUIRED)
find_program(XGETTEXT xgettext REQUIRED)
find_program(PO4A po4a REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(PUKONBO_PO ${CMAKE_SOURCE_DIR}/po)
file(STRINGS ${PUKONBO_PO}/LINGUAS PUKONBO_LANGUAGES REGEX "^[^#]")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PUKONBO_PO}/LINGUAS)

# The string table of po/LANG.po into file, after msgfmt has checked it (its
# %s against the English ones among the rest); messages no longer in the
# sources (msgmerge keeps them, as #~) are left out.
function(pukonbo_strings language file)
  set(po ${PUKONBO_PO}/${language}.po)
  get_filename_component(dir ${file} DIRECTORY)
  add_custom_command(
    OUTPUT ${file}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${MSGFMT} --check -o ${file}.mo ${po}
    COMMAND ${MSGATTRIB} --no-obsolete --stringtable-output -o ${file} ${po}
    DEPENDS ${po}
    COMMENT "Checking po/${language}.po"
    VERBATIM)
endfunction()

function(pukonbo_catalogue_table output)
  set(tables "")
  foreach(language IN LISTS ARGN)
    set(table ${output}.${language}.strings)
    pukonbo_strings(${language} ${table})
    list(APPEND tables ${table})
  endforeach()
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DFORMAT=cpp -DOUTPUT=${output} "-DLANGUAGES=${ARGN}"
            "-DTABLES=${tables}" -P ${CMAKE_SOURCE_DIR}/cmake/catalogue.cmake
    DEPENDS ${tables} ${CMAKE_SOURCE_DIR}/cmake/catalogue.cmake
    COMMENT "Building the catalogues in: ${ARGN}"
    VERBATIM)
endfunction()

# For the page: one JSON object, {"English": "translated", ...}, of the
# messages of one language that have a translation (msgids exactly as in
# the sources, UTF-8, no header entry).
function(pukonbo_page_catalogue output language)
  # Its steps' files beside the build's, not in the page's folder.
  string(MD5 key "${output}")
  set(table ${CMAKE_CURRENT_BINARY_DIR}/page-catalogue-${key}/${language}.strings)
  pukonbo_strings(${language} ${table})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DFORMAT=json -DOUTPUT=${output} -DLANGUAGES=${language}
            -DTABLES=${table} -P ${CMAKE_SOURCE_DIR}/cmake/catalogue.cmake
    DEPENDS ${table} ${CMAKE_SOURCE_DIR}/cmake/catalogue.cmake
    COMMENT "Building the page's catalogue: ${language}"
    VERBATIM)
endfunction()

# po/pukonbo.pot from the sources named in po/POTFILES, and every po/LANG.po
# brought up to date with it (new messages untranslated, changed ones fuzzy).
file(STRINGS ${PUKONBO_PO}/POTFILES pukonbo_potfiles REGEX "^[^#]")
set(pukonbo_merge "")
foreach(language IN LISTS PUKONBO_LANGUAGES)
  list(APPEND pukonbo_merge COMMAND ${MSGMERGE} --quiet --update --backup=none --no-wrap
       ${PUKONBO_PO}/${language}.po ${PUKONBO_PO}/pukonbo.pot)
endforeach()
# The page's HTML gives its words through po/page-words.py.
set(pukonbo_page_words ${CMAKE_BINARY_DIR}/page-words.pot)
add_custom_target(pot
  COMMAND ${Python3_EXECUTABLE} ${PUKONBO_PO}/page-words.py platform/web/index.html.in ${pukonbo_page_words}
  COMMAND ${XGETTEXT} --from-code=UTF-8 --keyword=Tr:1 --keyword=N_
          --flag=Tr:1:c-format --add-comments=TRANSLATORS: --no-wrap --sort-by-file
          --package-name=pukonbo --package-version=${PROJECT_VERSION}
          --msgid-bugs-address=${PROJECT_HOMEPAGE_URL}/issues
          --files-from=${PUKONBO_PO}/POTFILES ${pukonbo_page_words} -o ${PUKONBO_PO}/pukonbo.pot
  ${pukonbo_merge}
  COMMAND ${PO4A} --no-translations --package-name=pukonbo --package-version=${PROJECT_VERSION}
          ${PUKONBO_PO}/man/po4a.cfg
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  COMMENT "Extracting po/pukonbo.pot and merging po/*.po"
  VERBATIM)
