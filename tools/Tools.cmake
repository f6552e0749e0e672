# The `lzss` program over the compressed format's library, and the media builder.
add_library(tools_common STATIC ${CMAKE_CURRENT_LIST_DIR}/common/output_file.cpp)
target_link_libraries(tools_common PUBLIC hostio)
target_include_directories(tools_common PUBLIC ${CMAKE_SOURCE_DIR})

add_executable(lzss ${CMAKE_CURRENT_LIST_DIR}/lzss/main.cpp ${CMAKE_CURRENT_LIST_DIR}/lzss/commands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lzss/early_writeback.cpp)
target_link_libraries(lzss PRIVATE lzss_encoder lzss_decoder tools_common)
# A command run once per file: the C++ runtime linked in saves loading it at every start.
target_link_options(lzss PRIVATE -static-libstdc++ -static-libgcc)

file(GLOB mkmedia_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/mkmedia/*.cpp)
add_executable(mkmedia ${mkmedia_sources})
target_link_libraries(mkmedia PRIVATE lzss_encoder tools_common)
