# The demo medium: media/demo/files made into a distribution directory,
# build/media/demo, by the media builder at build time.
set(demo_source ${CMAKE_CURRENT_SOURCE_DIR}/demo/files)
set(demo_medium ${CMAKE_BINARY_DIR}/media/demo)
file(GLOB_RECURSE demo_files CONFIGURE_DEPENDS ${demo_source}/*)
add_custom_command(OUTPUT ${demo_medium}/setup.ini
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${demo_medium}
  COMMAND $<TARGET_FILE:mkmedia> ${demo_source} ${demo_medium}
  DEPENDS mkmedia ${demo_files}
  COMMENT "Making the demo medium in ${demo_medium}")
add_custom_target(demo_medium ALL DEPENDS ${demo_medium}/setup.ini)
