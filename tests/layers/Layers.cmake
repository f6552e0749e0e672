# The layer check on a small tree with deliberately wrong includes: each case
# runs the check and must find its wrong include, and none may name an
# allowed one.
set(wrong_includes
  "PrivateHeaderOfARoomAbove|os2/gpi/reaches_up.cpp: \"os2/pm/window.h\" is private to os2/pm"
  "PrivateHeaderFromAboveThePlatform|install/uses_private.cpp: \"os2/dos/errors.h\" is private to os2/dos"
  "PublicHeaderOfARoomAbove|os2/gpi/includes_win.cpp: \"os2/win.h\" is os2/pm's, above os2/gpi"
  "PublicHeaderIncludingOneAbove|os2/include/os2/pm_errors.h: \"os2/win.h\" is os2/pm's, above os2/gpi"
  "PlatformIncludingATool|os2/dos/uses_tool.cpp: \"tools/common/command_line.h\" is not below os2"
  "EncoderIncludingThePlatform|lzss/encoder/uses_platform.cpp: \"os2/os2def.h\" is not below lzss/encoder")
foreach(case ${wrong_includes})
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 name)
  list(GET case 1 message)
  add_test(NAME layers.Refuses${name}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_CURRENT_LIST_DIR}/wrong_includes
            "-DGRAPH=dos::dos.h;gpi:dos:gpi.h,pm_errors.h;pm:gpi,dos:win.h"
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake)
  set_tests_properties(layers.Refuses${name} PROPERTIES
    PASS_REGULAR_EXPRESSION "${message}" FAIL_REGULAR_EXPRESSION "allowed.cpp")
endforeach()
add_test(NAME layers.TheTreeKeepsItsLayers
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} "-DGRAPH=${OS2_ROOM_GRAPH}"
          -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake)
