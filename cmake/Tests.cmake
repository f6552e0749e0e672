# os2_add_tests(NAME DIR LIBS...): one test program per source room, made of every
# *_test.cpp under tests/DIR, registered with CTest under NAME.
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)

function(os2_add_tests name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARGN} test_support GTest::gtest GTest::gtest_main Threads::Threads)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600
    ENVIRONMENT "OS2_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR};OS2_TEST_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
endfunction()
