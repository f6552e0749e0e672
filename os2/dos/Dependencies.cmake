# The installation record's SHA-256 comes from nettle (package nettle-dev),
# linked in where its static archive is there, as small as a library gets.
find_library(OS2_NETTLE_ARCHIVE NAMES libnettle.a)
find_library(OS2_NETTLE_LIBRARY NAMES nettle REQUIRED)
find_path(OS2_NETTLE_INCLUDE nettle/sha2.h REQUIRED)
add_library(os2_nettle INTERFACE)
target_include_directories(os2_nettle INTERFACE ${OS2_NETTLE_INCLUDE})
if(OS2_NETTLE_ARCHIVE)
  target_link_libraries(os2_nettle INTERFACE ${OS2_NETTLE_ARCHIVE})
else()
  target_link_libraries(os2_nettle INTERFACE ${OS2_NETTLE_LIBRARY})
endif()
