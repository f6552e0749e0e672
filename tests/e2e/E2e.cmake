# End-to-end tests: the real installer in a temporary prefix, headless, with a
# scripted user. Every case is a CTest test named e2e_<group>.<case>, so
# `ctest -R e2e_Worker` runs one group and the cases run in parallel.
file(GLOB e2e_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
add_executable(e2e_tests ${e2e_sources})
target_include_directories(e2e_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(e2e_tests PRIVATE test_support os2 GTest::gtest GTest::gtest_main Threads::Threads)
# The X11 tests read the pointer's shape through XFixes.
find_package(X11 REQUIRED)
if(NOT TARGET X11::Xfixes)
  message(FATAL_ERROR "the X11 tests need libXfixes (Debian: libxfixes-dev)")
endif()
target_link_libraries(e2e_tests PRIVATE X11::Xfixes)
add_dependencies(e2e_tests install_program lzss desktop installed)
if(TARGET demo_medium)
  add_dependencies(e2e_tests demo_medium)
endif()
os2_discover_tests(e2e_tests TEST_PREFIX e2e_)
