# Writes the page: index.html.in with the icon inside it as a data: address
# (one request fewer) and the version. Run at build time by
# platform/web/CMakeLists.txt.
#   cmake -DIN=index.html.in -DICON=icon.gif -DVERSION=1.0.0 -DOUT=index.html -P page.cmake
file(READ ${ICON} icon_hex HEX)
string(REGEX REPLACE "(..)" "%\\1" icon_escaped "${icon_hex}")
set(ICON_URL "data:image/gif,${icon_escaped}")
configure_file(${IN} ${OUT} @ONLY)
