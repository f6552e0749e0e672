# os2_add_tests(NAME DIR LIBS...): one test program per source room, made of every
# *_test.cpp under tests/DIR. Each GoogleTest case is registered with CTest on
# its own, so a failure names its test and ctest -j spreads the cases.
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)
include(GoogleTest)

# Registers every case of a test program; the arguments after the target are
# passed to gtest_discover_tests (TEST_PREFIX, ...). The environment is set by
# a file of our own that CTest reads after the discovered list: a list value
# would not survive the discovery script's arguments.
function(os2_discover_tests target)
  gtest_discover_tests(${target} ${ARGN}
    TEST_LIST ${target}_cases NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST
    PROPERTIES TIMEOUT 300)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_environment.cmake)
  file(WRITE ${file}
    "set_tests_properties(\${${target}_cases} PROPERTIES ENVIRONMENT\n"
    "  \"OS2_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR};OS2_TEST_BIN_DIR=${CMAKE_BINARY_DIR}/bin\")\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

function(os2_add_tests name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*_test.cpp)
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARGN} test_support GTest::gtest GTest::gtest_main Threads::Threads)
  os2_discover_tests(${name})
endfunction()
