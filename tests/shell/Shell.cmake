# Tests written as shell scripts, run against the build's programs.
add_test(NAME installed_layout
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/installed_layout_test.sh ${CMAKE_COMMAND} ${CMAKE_BINARY_DIR})
add_test(NAME readme COMMAND ${CMAKE_CURRENT_LIST_DIR}/readme_test.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
add_test(NAME run_demo COMMAND ${CMAKE_CURRENT_LIST_DIR}/run_demo_test.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
set_tests_properties(installed_layout readme run_demo PROPERTIES TIMEOUT 600)
