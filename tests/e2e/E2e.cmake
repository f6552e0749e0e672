# End-to-end tests: the real installer in a temporary prefix, headless, with a
# scripted user. One CTest test per group, so the groups run in parallel.
file(GLOB e2e_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
if(e2e_sources AND TARGET install_program AND TARGET lzss)
  add_executable(e2e_tests ${e2e_sources})
  target_include_directories(e2e_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(e2e_tests PRIVATE test_support os2 GTest::gtest GTest::gtest_main Threads::Threads)
  add_dependencies(e2e_tests install_program lzss desktop)
  if(TARGET demo_medium)
    add_dependencies(e2e_tests demo_medium)
  endif()
  foreach(group HappyPath SourceDialog InstallDialog Worker StatusAbort Startup Mends Desktop)
    add_test(NAME e2e_${group} COMMAND e2e_tests --gtest_filter=${group}*.*)
    set_tests_properties(e2e_${group} PROPERTIES TIMEOUT 300
      ENVIRONMENT "OS2_TEST_SOURCE_DIR=${CMAKE_SOURCE_DIR};OS2_TEST_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
  endforeach()
endif()
