# libFuzzer targets: every tests/fuzz/*_fuzz.cpp is one program. They are built
# only in a configuration made for fuzzing (scripts/fuzz): clang, with the
# whole tree compiled for coverage and ASan+UBSan.
if(NOT OS2_FUZZ)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "OS2_FUZZ needs clang (CXX=clang++)")
endif()

file(GLOB fuzz_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_fuzz.cpp)
foreach(source ${fuzz_sources})
  get_filename_component(name ${source} NAME_WE)
  add_executable(${name} ${source})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE install_core lzss_encoder)
endforeach()
