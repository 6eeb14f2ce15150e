# Writes the page: index.html.in with the icon and the town of the first
# paint inside it as data: addresses (requests fewer) and the version. Run
# at build time by platform/web/CMakeLists.txt.
#   cmake -DIN=index.html.in -DICON=icon.gif -DTOWN=town.url -DVERSION=1.0.0
#         -DDOWNLOADS_URL=https://... -DOUT=index.html -P page.cmake
file(READ ${ICON} icon_hex HEX)
string(REGEX REPLACE "(..)" "%\\1" icon_escaped "${icon_hex}")
set(ICON_URL "data:image/gif,${icon_escaped}")
file(READ ${TOWN} TOWN_URL)
configure_file(${IN} ${OUT} @ONLY)
