# A step row has no part that can be left out: the same row compiles whole
# and fails without how it is recorded.
set(step_row_compile ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only -I${CMAKE_SOURCE_DIR}/os2/include
    -I${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_LIST_DIR}/new_step.cpp)
add_test(NAME step_rows.AWholeRowCompiles COMMAND ${step_row_compile})
add_test(NAME step_rows.ARowWithoutARecordingDoesNot COMMAND ${step_row_compile} -DLEAVE_OUT_RECORD)
set_tests_properties(step_rows.ARowWithoutARecordingDoesNot PROPERTIES
  PASS_REGULAR_EXPRESSION "StepRow")
