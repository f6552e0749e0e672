# The installer's resources: templates and menu as data, and the icon and the
# bitmaps embedded from their files. The program links INSTALL_RESOURCE_LIBS.
set(resource_dir ${CMAKE_CURRENT_SOURCE_DIR}/resources)
set(embedded)
foreach(pair "vandrel.ico;kAppIcon" "logo.bmp;kLogo" "aboutlogo.bmp;kAboutLogo")
  list(GET pair 0 file)
  list(GET pair 1 name)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/resources/${file}.cpp)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${resource_dir}/${file} -DOUTPUT=${output} -DNAME=${name}
            -P ${resource_dir}/Embed.cmake
    DEPENDS ${resource_dir}/${file} ${resource_dir}/Embed.cmake
    COMMENT "Embedding ${file}")
  list(APPEND embedded ${output})
endforeach()
add_library(install_resources STATIC ${resource_dir}/dialogs.cpp ${resource_dir}/resources.cpp ${embedded})
target_include_directories(install_resources PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(install_resources PUBLIC os2)
set(INSTALL_RESOURCE_LIBS install_resources)
