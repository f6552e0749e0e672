# Tests written as shell scripts, run against the build's programs.
add_test(NAME installed_layout
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/installed_layout_test.sh ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR})
add_test(NAME readme COMMAND ${CMAKE_CURRENT_LIST_DIR}/readme_test.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
add_test(NAME run_demo COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_demo_test.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
set_tests_properties(installed_layout readme run_demo PROPERTIES TIMEOUT 600)
set(os2_room_libraries)
foreach(entry ${OS2_ROOM_GRAPH})
  string(REGEX REPLACE ":.*" "" room "${entry}")
  list(APPEND os2_room_libraries $<TARGET_FILE:os2_${room}>)
endforeach()
add_test(NAME api_tags COMMAND ${CMAKE_CURRENT_LIST_DIR}/api_tags_test.sh ${CMAKE_SOURCE_DIR} ${os2_room_libraries})
set_tests_properties(api_tags PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
