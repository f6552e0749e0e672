# End-to-end tests: the real installer in a temporary prefix, headless, with a
# scripted user. Every case is a CTest test named e2e_<group>.<case>, so
# `ctest -R e2e_Worker` runs one group and the cases run in parallel.
file(GLOB e2e_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_executable(e2e_tests ${e2e_sources})
target_include_directories(e2e_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(e2e_tests PRIVATE test_support os2 GTest::gtest GTest::gtest_main Threads::Threads)
add_dependencies(e2e_tests install_program lzss desktop)
if(TARGET demo_medium)
  add_dependencies(e2e_tests demo_medium)
endif()
os2_discover_tests(e2e_tests TEST_PREFIX e2e_)

# A case that stops its X server to see the display gone must not meet a
# server that another case starts meanwhile on the freed display number.
set(serial_cases ${CMAKE_CURRENT_BINARY_DIR}/e2e_serial_cases.cmake)
file(WRITE ${serial_cases}
  "foreach(name \${e2e_tests_cases})\n"
  "  if(name MATCHES \"ADisplayThatCannotBeOpened\")\n"
  "    set_tests_properties(\${name} PROPERTIES RUN_SERIAL TRUE)\n"
  "  endif()\n"
  "endforeach()\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${serial_cases})
