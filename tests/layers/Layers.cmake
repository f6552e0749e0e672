# The layer check on a small tree with deliberately wrong includes: it must
# name both wrong ones and pass over the allowed one.
add_test(NAME layers.WrongIncludesFailTheCheck
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_CURRENT_LIST_DIR}/wrong_includes "-DGRAPH=dos:;gpi:dos;pm:gpi,dos"
          -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake)
set_tests_properties(layers.WrongIncludesFailTheCheck PROPERTIES
  PASS_REGULAR_EXPRESSION "os2/gpi/reaches_up.cpp: \"os2/pm/window.h\" is private to os2/pm.*install/uses_private.cpp: \"os2/dos/errors.h\" is private to os2/dos"
  FAIL_REGULAR_EXPRESSION "allowed.cpp")
add_test(NAME layers.TheTreeKeepsItsLayers
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} "-DGRAPH=${OS2_ROOM_GRAPH}"
          -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayers.cmake)
